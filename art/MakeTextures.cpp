#include <cmath>
#include <numbers>
#include "Members.h"
#include "Random.h"

// The pictures: night sky, ground, the four horizon faces, the yard's stone
// wall and the spark sprite.
namespace art {

namespace {

constexpr int kSkySize = 256;
constexpr int kStripWidth = 4 * kSkySize;  // the four horizon faces side by side
const Colour kNightSky{0.006f, 0.008f, 0.024f};
const Colour kHorizonGlow{0.030f, 0.040f, 0.085f};
// The bursts must be the brightest things in the sky, and a spark is lit to
// only about half of its colour: no star may come near that. On the sky box
// a texel spans several pixels and is magnified linearly, so a star is one
// texel with faint neighbours, which shows as a pinpoint, never a disc.
constexpr double kBrightestStar = 0.19;
constexpr double kFaintestStar = 0.07;
constexpr double kNeighbourLight = 0.10;  // of the star's own, in each of its four neighbours
constexpr double kCornerLight = 0.03;     // and in the four texels at its corners

float Smooth(float t) { return t <= 0 ? 0 : t >= 1 ? 1 : t * t * (3 - 2 * t); }

struct Star {
    int x, y;           // its texel
    double brightness;  // 0..1 of kBrightestStar
    Colour tint;
};

// Mostly faint, a few brighter; a hint of blue or warmth, never a colour a
// spark could be mistaken for.
Star RandomStar(Random& random) {
    Star star;
    star.brightness = std::pow(random.Fraction(), 3.0);
    const double hue = std::clamp(random.Bell() * 0.35, -1.0, 1.0);
    star.tint = hue > 0 ? Colour{1.0f, float(1.0 - 0.05 * hue), float(1.0 - 0.12 * hue)}
                        : Colour{float(1.0 + 0.12 * hue), float(1.0 + 0.05 * hue), 1.0f};
    star.x = star.y = 0;
    return star;
}

// A star: one texel with faint neighbours. On a face whose texels are twice
// as wide as tall in the world (`rows` 2) it takes two texels one above the
// other, so the point stays round there.
void DrawStar(Image& image, const Star& star, double dim = 1.0, int rows = 1) {
    const double peak = (kFaintestStar + (kBrightestStar - kFaintestStar) * star.brightness) * dim;
    for (int dy = -1; dy <= rows; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = star.x + dx, y = star.y + dy;
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const bool core = dy >= 0 && dy < rows;
            const double share = core && dx == 0 ? 1.0 : core || dx == 0 ? kNeighbourLight : kCornerLight;
            AddLight(image.At(x, y), star.tint, float(peak * share));
        }
}

// A stretch of periodic hill line: a sum of sines with whole periods over the
// strip, so the line closes on itself where the last face meets the first.
std::vector<double> HillLine(Random& random, double base, double amplitude, int waves, double pinned) {
    std::vector<double> amplitudes, phases;
    for (int k = 1; k <= waves; ++k) {
        amplitudes.push_back(amplitude * random.Range(0.4, 1.0) / std::pow(double(k), 1.15));
        phases.push_back(random.Range(0.0, 2.0 * std::numbers::pi));
    }
    std::vector<double> line(kStripWidth);
    for (int u = 0; u < kStripWidth; ++u) {
        double h = base;
        for (int k = 1; k <= waves; ++k)
            h += amplitudes[k - 1] * std::sin(2.0 * std::numbers::pi * k * (u + 0.5) / kStripWidth + phases[k - 1]);
        // Level at each corner of the box, so a face's two edge columns agree
        // and the texture's wrap-around filtering shows no step there.
        const int fromCorner = std::min(u % kSkySize, kSkySize - 1 - u % kSkySize);
        const float pin = 1.0f - Smooth((fromCorner - 1.0f) / 24.0f);
        line[u] = h + (pinned - h) * pin;
    }
    return line;
}

}  // namespace

Image MakeSky() {
    Image image(kSkySize, kSkySize, 24);
    for (Colour& c : image.pixels) c = kNightSky;
    // A faint milky band across the sky, fading out before the edges so that
    // the edges match the tops of the horizon faces.
    for (int y = 0; y < kSkySize; ++y)
        for (int x = 0; x < kSkySize; ++x) {
            const double across = ((x - 128.0) * 0.8 - (y - 128.0) * 0.6) / 34.0;
            const double edge = Smooth(float(std::min({x, y, kSkySize - 1 - x, kSkySize - 1 - y})) / 56.0f);
            const double cloud = PeriodicFractal(x, y, kSkySize, 6, 5, 7u);
            const double glow = std::exp(-across * across) * std::pow(cloud, 1.5) * edge * 0.05;
            AddLight(image.At(x, y), {0.55f, 0.60f, 0.85f}, float(glow));
        }
    constexpr int kMargin = 3;  // the edges stay plain: they meet the horizon faces
    Random random(0x5C1ull);
    for (int i = 0; i < 320; ++i) {
        Star star = RandomStar(random);
        star.x = kMargin + random.Below(kSkySize - 2 * kMargin);
        star.y = kMargin + random.Below(kSkySize - 2 * kMargin);
        DrawStar(image, star);
    }
    // More, fainter stars crowd along the band.
    for (int i = 0; i < 160; ++i) {
        Star star = RandomStar(random);
        star.brightness *= 0.4;
        const double along = random.Range(-150.0, 150.0), across = random.Bell() * 16.0;
        star.x = int(128.0 + along * 0.6 + across * 0.8);
        star.y = int(128.0 + along * 0.8 - across * 0.6);
        if (star.x < 6 || star.y < 6 || star.x > kSkySize - 6 || star.y > kSkySize - 6) continue;
        DrawStar(image, star);
    }
    return image;
}

std::vector<Image> MakeHorizons() {
    Random random(0x4111ull);
    const std::vector<double> farRidge = HillLine(random, 50.0, 16.0, 24, 44.0);
    const std::vector<double> nearHills = HillLine(random, 30.0, 20.0, 40, 24.0);
    std::vector<Image> faces(4, Image(kSkySize, kSkySize, 24));
    // Texels on these faces are twice as wide as they are tall in the world.
    constexpr double kStretch = 2.0;
    auto strip = [&](int u, int y) -> Colour& { return faces[u / kSkySize].At(u % kSkySize, y); };
    for (int u = 0; u < kStripWidth; ++u)
        for (int y = 0; y < kSkySize; ++y) {
            const double height = kSkySize - 1 - y + 0.5;  // rows above the ground
            const float up = float(y) / (kSkySize - 1);
            Colour c = Mix(kNightSky, kHorizonGlow, std::pow(up, 4.0f));
            const double grain = PeriodicFractal(u, y, kStripWidth, 128, 4, 31u);
            const float farCover = std::clamp(float(farRidge[u] - height + 0.5), 0.0f, 1.0f);
            const float farDepth = std::clamp(float((farRidge[u] - height) / 12.0), 0.0f, 1.0f);
            const Colour farColour{0.040f - 0.012f * farDepth, 0.085f - 0.025f * farDepth, 0.085f - 0.02f * farDepth};
            c = Mix(c, farColour, farCover);
            const float nearCover = std::clamp(float(nearHills[u] - height + 0.5), 0.0f, 1.0f);
            // Lighter along the crest, as if the sky's glow caught it; darker below.
            const float depth = std::clamp(float((nearHills[u] - height) / 26.0), 0.0f, 1.0f);
            const float crest = 1.0f - Smooth(float((nearHills[u] - height) / 3.0));
            const float shade = float(0.65 + 0.55 * grain) * (1.0f - 0.45f * depth) + 0.35f * crest;
            const Colour nearColour{0.036f * shade, 0.150f * shade, 0.048f * shade};
            strip(u, y) = Mix(c, nearColour, nearCover);
        }
    Random starRandom(0x57A25ull);
    for (int i = 0; i < 720; ++i) {
        Star star = RandomStar(starRandom);
        const int face = starRandom.Below(4);
        star.x = 2 + starRandom.Below(kSkySize - 4);
        star.y = 2 + starRandom.Below(kSkySize - 22);
        const int u = face * kSkySize + star.x;
        const double hillTop = kSkySize - farRidge[u];
        // Stars thin out and dim towards the haze above the hills; none on them.
        const double clearance = hillTop - star.y - 3;
        if (clearance <= 0) continue;
        DrawStar(faces[face], star, Smooth(float(clearance / 50.0)), int(kStretch));
    }
    return faces;
}

Image MakeFloor() {
    Image image(kSkySize, kSkySize, 24);
    for (int y = 0; y < kSkySize; ++y)
        for (int x = 0; x < kSkySize; ++x) {
            const double broad = PeriodicFractal(x, y, kSkySize, 4, 4, 11u);
            const double fine = PeriodicFractal(x, y, kSkySize, 32, 3, 12u);
            const float grass = Smooth(float((broad - 0.35) / 0.35));
            const Colour soil{0.050f, 0.046f, 0.026f}, turf{0.036f, 0.105f, 0.034f};
            Colour c = Mix(soil, turf, grass);
            const float shade = float(0.70 + 0.6 * fine);
            image.At(x, y) = {c.r * shade, c.g * shade, c.b * shade};
        }
    // Speckles: blades and tufts catching the light, and dark pits; drawn
    // with wrap-around so the ground tiles.
    Random random(0xF1002ull);
    for (int i = 0; i < 5200; ++i) {
        const double x = random.Range(0, kSkySize), y = random.Range(0, kSkySize);
        const bool bright = random.Fraction() < 0.7;
        const double radius = random.Range(0.45, bright ? 1.1 : 1.4);
        const float level = float(random.Range(0.4, 1.0));
        const Colour speck = bright ? Colour{0.07f + 0.05f * level, 0.16f + 0.14f * level, 0.05f + 0.03f * level}
                                    : Colour{0.012f, 0.016f, 0.008f};
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int px = int(std::floor(x)) + dx, py = int(std::floor(y)) + dy;
                const double ddx = px + 0.5 - x, ddy = py + 0.5 - y;
                const float cover = Smooth(float(radius + 0.5 - std::sqrt(ddx * ddx + ddy * ddy)));
                Colour& c = image.Wrapped(px, py);
                c = Mix(c, speck, cover * 0.85f);
            }
    }
    return image;
}

Image MakeWall() {
    constexpr int kSize = 128;
    constexpr double kMortar = 1.7;  // half the joint's width, pixels
    constexpr double kCorner = 4.0;  // rounding of each stone's corners
    // Courses of unequal height and stones of unequal length, each course a
    // full turn of the picture, so the wall repeats without a seam.
    const int courseHeights[] = {42, 40, 46};
    const std::vector<std::vector<int>> lengths = {{58, 36, 34}, {46, 44, 38}, {40, 52, 36}};
    const int offsets[] = {0, 27, 11};
    Random random(0x3A11ull);
    struct Stone {
        Colour colour;
        double tiltX, tiltY;  // uneven faces catch the light differently
    };
    std::vector<std::vector<Stone>> stones(std::size(courseHeights));
    for (std::size_t course = 0; course < stones.size(); ++course)
        for (std::size_t s = 0; s < lengths[course].size(); ++s) {
            const float light = float(random.Range(0.78, 1.10)), warm = float(random.Range(-0.05, 0.05));
            stones[course].push_back(
                {{(0.43f + warm) * light, (0.29f + warm * 0.3f) * light, (0.18f - warm * 0.3f) * light},
                 random.Range(-0.12, 0.12),
                 random.Range(-0.12, 0.12)});
        }
    Image image(kSize, kSize, 24);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            std::size_t course = 0;
            double courseTop = 0;
            while (y >= courseTop + courseHeights[course]) courseTop += courseHeights[course++];
            const double height = courseHeights[course];
            const double inY = y + 0.5 - courseTop;
            // Which stone of the course this pixel lies in, with wrap-around.
            double along = std::fmod(x + 0.5 - offsets[course] + kSize, kSize);
            std::size_t index = 0;
            while (along >= lengths[course][index]) along -= lengths[course][index++];
            const double length = lengths[course][index];
            // Distance inside the stone's rounded outline.
            const double qx = std::abs(along - length / 2) - (length / 2 - kCorner);
            const double qy = std::abs(inY - height / 2) - (height / 2 - kCorner);
            const double outside = std::min(std::max(qx, qy), 0.0) + std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
            const double toEdge = kCorner - outside;
            const double grain = PeriodicFractal(x, y, kSize, 8, 4, 21u);
            const double mottle = PeriodicFractal(x, y, kSize, 4, 3, 24u);
            const double pits = PeriodicFractal(x, y, kSize, 32, 2, 22u);
            const Colour mortar{float(0.28 + 0.10 * grain), float(0.26 + 0.09 * grain), float(0.23 + 0.08 * grain)};
            const Stone& stone = stones[course][index];
            const double tilt = 1.0 + stone.tiltX * (along / length - 0.5) * 2 + stone.tiltY * (inY / height - 0.5) * 2;
            // Worn, rounded edges; light from above.
            const float bevel = 0.70f + 0.30f * Smooth(float((toEdge - kMortar) / 5.0));
            const float top = inY < kMortar + 5 ? 1.05f : (height - inY < kMortar + 5 ? 0.88f : 1.0f);
            const float texture = float((0.80 + 0.36 * grain + 0.22 * (mottle - 0.5)) * tilt -
                                        0.20 * Smooth(float((pits - 0.62) / 0.16)));
            const float shade = bevel * top * texture;
            const Colour face{stone.colour.r * shade, stone.colour.g * shade, stone.colour.b * shade};
            const double ragged = kMortar + 1.0 * (PeriodicFractal(x, y, kSize, 16, 2, 23u) - 0.5);
            image.At(x, y) = Mix(mortar, face, Smooth(float(toEdge - ragged + 0.5)));
        }
    return image;
}

Image MakeParticle() {
    constexpr int kWidth = 27, kHeight = 26;
    constexpr double kRadius = 12.5;  // the rim reaches the middle of each edge
    // Solid out to here, then eased to nothing at the rim. A spark far off is
    // drawn from a small level of the mip chain, which averages the picture:
    // only a disc that is solid over most of its area keeps a bright core there.
    constexpr double kSolidTo = 0.85;
    Image image(kWidth, kHeight, 32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double dx = x + 0.5 - kWidth / 2.0, dy = y + 0.5 - kHeight / 2.0;
            const double r = std::min(1.0, std::sqrt(dx * dx + dy * dy) / kRadius);
            const double falloff = 1.0 - Smooth(float((r - kSolidTo) / (1.0 - kSolidTo)));
            // White throughout: only the alpha fades, so blending leaves no dark rim.
            image.At(x, y) = {1.0f, 1.0f, 1.0f, float(falloff)};
        }
    return image;
}

}  // namespace art
