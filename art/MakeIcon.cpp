#include <algorithm>
#include <cmath>
#include <numbers>
#include <stb/stb_image_write.h>
#include "Icon.h"
#include "Random.h"

namespace art {

namespace {

constexpr double kPi = std::numbers::pi;
// Sizes from this one up go into the .ico as PNG, as Windows expects of its largest icons.
constexpr int kPngFrom = 256;
constexpr int kSupersamples = 6;  // per axis, for smooth edges at every size

const Colour kSkyTop = {0.01f, 0.02f, 0.07f, 1.0f};
const Colour kSkyLow = {0.07f, 0.05f, 0.20f, 1.0f};
const Colour kGold = {1.0f, 0.78f, 0.30f, 1.0f};
const Colour kRose = {1.0f, 0.36f, 0.42f, 1.0f};
const Colour kWhite = {1.0f, 1.0f, 1.0f, 1.0f};

std::uint8_t ToByte(float value) { return std::uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

double Clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

// Distance from p to the segment a-b, and how far along it (0 at a, 1 at b) the nearest point is.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by, double& along) {
    const double dx = bx - ax, dy = by - ay;
    along = Clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    const double ex = px - (ax + dx * along), ey = py - (ay + dy * along);
    return std::sqrt(ex * ex + ey * ey);
}

// Inside the rounded square the icon stands on (coordinates in [0, 1]).
bool InTile(double x, double y, double margin, double corner) {
    const double cx = std::clamp(x, margin + corner, 1.0 - margin - corner);
    const double cy = std::clamp(y, margin + corner, 1.0 - margin - corner);
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= corner * corner;
}

struct Ray {
    double angle, length;
    Colour colour;
};

// The colour at one point of the icon, sky and sparks, before the tile's edge is applied.
Colour Shade(double x, double y, int size, const std::vector<Ray>& rays,
             const std::vector<std::pair<double, double>>& stars) {
    Colour c = Mix(kSkyTop, kSkyLow, float(y));
    // Strokes no thinner than a pixel, so 16 pixels still show every ray, and no bolder, so
    // the rays stay apart.
    const double pixel = 1.0 / size;
    const double width = std::max(0.022, 1.2 * pixel);
    const double headRadius = std::max(1.6 * 0.022, 1.3 * pixel);
    const double centreX = 0.5, centreY = 0.46;
    for (const auto& [sx, sy] : stars) {
        const double d = std::hypot(x - sx, y - sy);
        AddLight(c, kWhite, float(0.8 * Clamp01(1.0 - d / std::max(0.012, 0.8 * pixel))));
    }
    for (const Ray& ray : rays) {
        const double dirX = std::cos(ray.angle), dirY = std::sin(ray.angle);
        const double start = 0.07;
        const double tipX = centreX + dirX * ray.length, tipY = centreY + dirY * ray.length;
        double along = 0;
        const double d = SegmentDistance(x, y, centreX + dirX * start, centreY + dirY * start, tipX, tipY, along);
        // A trail that brightens towards the spark at its tip, as a spark flying out leaves it.
        const double trail = Clamp01(1.0 - d / width) * (0.35 + 0.65 * along);
        AddLight(c, ray.colour, float(trail));
        const double head = Clamp01(1.0 - std::hypot(x - tipX, y - tipY) / headRadius);
        AddLight(c, kWhite, float(head));
    }
    // The flash at the burst's heart.
    const double r = std::hypot(x - centreX, y - centreY);
    AddLight(c, kGold, float(std::exp(-r * r / (2 * 0.05 * 0.05))));
    AddLight(c, kWhite, float(Clamp01(1.0 - r / std::max(0.04, pixel))));
    return c;
}

}  // namespace

Image MakeIcon(int size) {
    // Fewer, bolder rays where there are few pixels to share.
    const int rayCount = size < 32 ? 8 : 12;
    std::vector<Ray> rays;
    for (int i = 0; i < rayCount; ++i) {
        const double angle = -kPi / 2 + 2 * kPi * i / rayCount;
        const double length = (i % 2 == 0) ? 0.36 : (size < 32 ? 0.30 : 0.27);
        rays.push_back({angle, length, (i % 3 == 1) ? kRose : kGold});
    }
    std::vector<std::pair<double, double>> stars;
    if (size >= 48) {
        Random random(0x4B495641ull);  // the same sky in every build
        for (int i = 0; i < 24; ++i) {
            const double sx = random.Range(0.1, 0.9), sy = random.Range(0.08, 0.9);
            if (std::hypot(sx - 0.5, sy - 0.46) > 0.42) stars.push_back({sx, sy});
        }
    }
    const double margin = size < 32 ? 0.0 : 0.03;
    const double corner = 0.18;
    Image image(size, size, 32);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            Colour sum = {0, 0, 0, 0};
            for (int sy = 0; sy < kSupersamples; ++sy)
                for (int sx = 0; sx < kSupersamples; ++sx) {
                    const double x = (px + (sx + 0.5) / kSupersamples) / size;
                    const double y = (py + (sy + 0.5) / kSupersamples) / size;
                    if (!InTile(x, y, margin, corner)) continue;
                    const Colour c = Shade(x, y, size, rays, stars);
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    sum.a += 1;
                }
            const float samples = float(kSupersamples * kSupersamples);
            // Colour unpremultiplied, so the tile's soft edge keeps the sky's colour.
            const float coverage = sum.a;
            image.At(px, py) = coverage > 0
                                   ? Colour{sum.r / coverage, sum.g / coverage, sum.b / coverage, coverage / samples}
                                   : Colour{0, 0, 0, 0};
        }
    return image;
}

Bytes EncodeIco(const std::vector<Image>& images) {
    std::vector<Bytes> encoded;
    for (const Image& image : images) {
        Bytes bytes;
        if (image.width >= kPngFrom) {
            std::vector<std::uint8_t> rgba;
            for (const Colour& c : image.pixels)
                for (float v : {c.r, c.g, c.b, c.a}) rgba.push_back(ToByte(v));
            stbi_write_png_to_func(
                [](void* context, void* data, int size) {
                    auto* out = static_cast<Bytes*>(context);
                    const auto* from = static_cast<const std::uint8_t*>(data);
                    out->insert(out->end(), from, from + size);
                },
                &bytes, image.width, image.height, 4, rgba.data(), image.width * 4);
        } else {
            // BITMAPINFOHEADER: the height counts the colour rows and the mask's together.
            PutU32(bytes, 40);
            PutU32(bytes, std::uint32_t(image.width));
            PutU32(bytes, std::uint32_t(image.height * 2));
            PutU16(bytes, 1);                              // planes
            PutU16(bytes, 32);                             // bits per pixel
            for (int i = 0; i < 6; ++i) PutU32(bytes, 0);  // uncompressed; size, resolution and palette unused
            for (int y = image.height - 1; y >= 0; --y)
                for (int x = 0; x < image.width; ++x) {
                    const Colour& c = image.At(x, y);
                    for (float v : {c.b, c.g, c.r, c.a}) PutU8(bytes, ToByte(v));
                }
            // The mask, for the old drawing path: set where the icon is fully transparent.
            const int maskRow = ((image.width + 31) / 32) * 4;
            for (int y = image.height - 1; y >= 0; --y) {
                Bytes row(std::size_t(maskRow), 0);
                for (int x = 0; x < image.width; ++x)
                    if (ToByte(image.At(x, y).a) == 0) row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
                bytes.insert(bytes.end(), row.begin(), row.end());
            }
        }
        encoded.push_back(std::move(bytes));
    }

    // ICONDIR, then one 16-byte entry per image, then the images.
    Bytes out;
    PutU16(out, 0);
    PutU16(out, 1);  // an icon, not a cursor
    PutU16(out, std::uint16_t(images.size()));
    std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        PutU8(out, std::uint8_t(images[i].width >= 256 ? 0 : images[i].width));  // 0 stands for 256
        PutU8(out, std::uint8_t(images[i].height >= 256 ? 0 : images[i].height));
        PutU8(out, 0);  // no palette
        PutU8(out, 0);
        PutU16(out, 1);  // planes
        PutU16(out, 32);
        PutU32(out, std::uint32_t(encoded[i].size()));
        PutU32(out, offset);
        offset += std::uint32_t(encoded[i].size());
    }
    for (const Bytes& bytes : encoded) out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

}  // namespace art
