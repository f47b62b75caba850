/*
 * Turns two fixed pieces of text into 32-bit pictures with transparent surroundings. Each maker
 * opens the font, draws its lines into a Coverage, which holds only how much of each pixel the
 * letters fill, and passes that to Compose, which adds colour and shadow. A font that cannot be
 * opened gives a picture of 0 by 0 pixels instead. The pixel size is state kept in the FreeType
 * face, so measuring and drawing depend on the order of calls.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include "Members.h"

// The two text pictures, set in a real font with FreeType's antialiasing.
namespace art {

namespace {

constexpr int kHelpWidth = 150, kHelpHeight = 40;
constexpr int kBannerWidth = 800, kBannerHeight = 60;
// The keys a viewer needs first: one firecracker more or fewer, and the one that ends the display.
const std::u32string kHelpLines[] = {U"Keypad + : add a firecracker", U"Keypad \u2212 : remove one", U"Esc: exit"};
// Each line's baseline, and the tallest size that keeps three lines apart in the picture.
constexpr int kHelpBaselines[] = {12, 25, 38};
constexpr int kHelpLargest = 12;
const std::u32string kGreeting = U"Season\u2019s greetings from Kiva";

// Text coverage over a picture, 0..1 per pixel.
struct Coverage {
    Coverage(int w, int h) : width(w), height(h), value(std::size_t(w) * h, 0.0f) {}
    // Unchecked, so Draw clips to the picture first; Get accepts positions outside it and reads
    // them as empty, which Compose's blur needs at the edges.
    float& At(int x, int y) { return value[std::size_t(y) * width + x]; }
    float Get(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : value[std::size_t(y) * width + x];
    }
    int width, height;
    std::vector<float> value;
};

// Owns the FreeType library and one face. Check Usable before Measure or Draw, as both go through
// the face pointer.
class Font {
public:
    explicit Font(const std::string& path) {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return;
        }
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) face = nullptr;
    }
    ~Font() {
        // The face belongs to the library, so it has to go first.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool Usable() const { return face != nullptr; }

    // Loads and renders one glyph; `embolden` thickens strokes, in pixels.
    FT_GlyphSlot Glyph(char32_t code, double embolden) {
        // Embedded bitmaps are refused because only an outline can be emboldened.
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return nullptr;
        // FreeType measures outlines in 1/64 pixel: 0.6 becomes 38 units. The glyph's advance
        // stays as it was.
        if (embolden > 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Embolden(&face->glyph->outline, FT_Pos(embolden * 64));
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
        // The face has a single glyph slot, so the next load overwrites this result.
        return face->glyph;
    }

    // Width of a line in pixels, kerning and advances included.
    double Measure(const std::u32string& text, int size, double embolden) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        double width = 0;
        FT_UInt previous = 0;
        for (char32_t code : text) {
            const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
            width += Kerning(previous, index);
            // A glyph that fails adds no width here and is skipped without an advance in Draw, so
            // the two agree on the line's length.
            if (FT_GlyphSlot glyph = Glyph(code, embolden)) width += glyph->advance.x / 64.0;
            previous = index;
        }
        return width;
    }

    // Draws a line centred on centreX with its baseline at row `baseline`.
    void Draw(Coverage& into, const std::u32string& text, int size, double embolden, double centreX, int baseline) {
        // Measure also sets the face's pixel size, which the glyphs loaded below rely on. The line
        // starts on a whole pixel; later fractions add up in the pen and are rounded per glyph.
        double pen = std::round(centreX - Measure(text, size, embolden) / 2.0);
        FT_UInt previous = 0;
        for (char32_t code : text) {
            const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
            pen += Kerning(previous, index);
            previous = index;
            FT_GlyphSlot glyph = Glyph(code, embolden);
            if (!glyph) continue;
            const FT_Bitmap& bitmap = glyph->bitmap;
            // bitmap_top counts upwards from the baseline while rows count downwards, hence the
            // subtraction.
            const int left = int(std::lround(pen)) + glyph->bitmap_left, top = baseline - glyph->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    const int x = left + int(column), y = top + int(row);
                    if (x < 0 || y < 0 || x >= into.width || y >= into.height) continue;
                    const float value = bitmap.buffer[row * bitmap.pitch + column] / 255.0f;
                    // Neighbouring glyphs may overlap, so their coverage adds up, capped at full.
                    into.At(x, y) = std::min(1.0f, into.At(x, y) + value);
                }
            pen += glyph->advance.x / 64.0;
        }
    }

private:
    double Kerning(FT_UInt previous, FT_UInt index) {
        // Index 0 means the start of the line or a character the font lacks; neither is kerned.
        if (!previous || !FT_HAS_KERNING(face)) return 0;
        FT_Vector delta;
        FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
        return delta.x / 64.0;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Text over a soft shadow on a clear ground: the shadow keeps light text
// readable over a bright scene.
Image Compose(const Coverage& text, const Colour& ink, float shadowStrength, int shadowOffset, double blur) {
    Image image(text.width, text.height, 32);
    // The kernel is cut off at 2.5 times the blur: a blur of 1 reaches 3 pixels each way, a blur
    // of 2 reaches 5.
    const int reach = int(std::ceil(blur * 2.5));
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x) {
            double shadow = 0, total = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const double w = std::exp(-0.5 * (dx * dx + dy * dy) / (blur * blur));
                    // Reading up and to the left moves the shadow down and to the right.
                    shadow += w * text.Get(x + dx - shadowOffset, y + dy - shadowOffset);
                    total += w;
                }
            // The gain of 1.6 firms up the blurred shadow before the cap: a mean of 0.5 gives 0.8,
            // which a strength of 0.55 brings to 0.44.
            const float s = float(std::min(1.0, 1.6 * shadow / total)) * shadowStrength;
            const float t = text.Get(x, y);
            // Text laid over shadow: t = 0.5 and s = 0.4 give 0.7.
            const float alpha = t + s * (1 - t);
            Colour c{0, 0, 0, alpha};
            // The colour is stored unpremultiplied, hence the division, which a clear pixel must
            // avoid. The shadow is black and adds only alpha.
            if (alpha > 0) {
                c.r = ink.r * t / alpha;
                c.g = ink.g * t / alpha;
                c.b = ink.b * t / alpha;
            }
            image.At(x, y) = c;
        }
    return image;
}

}  // namespace

Image MakeHelp(const std::string& fontPath) {
    Font font(fontPath);
    if (!font.Usable()) return Image(0, 0, 32);
    constexpr double kEmbolden = 0.6;
    // The largest size at which the longest line fits with a little margin.
    auto widest = [&](int size) {
        double width = 0;
        for (const std::u32string& line : kHelpLines) width = std::max(width, font.Measure(line, size, kEmbolden));
        return width;
    };
    // Stops at 8 even if the longest line is still wider than 144 pixels; Draw then clips it.
    int size = kHelpLargest;
    while (size > 8 && widest(size) > kHelpWidth - 6) --size;
    Coverage text(kHelpWidth, kHelpHeight);
    for (size_t i = 0; i < std::size(kHelpLines); ++i)
        font.Draw(text, kHelpLines[i], size, kEmbolden, kHelpWidth / 2.0, kHelpBaselines[i]);
    return Compose(text, {1, 1, 1}, 0.55f, 1, 1.0);
}

Image MakeBanner(const std::string& fontPath) {
    Font font(fontPath);
    if (!font.Usable()) return Image(0, 0, 32);
    constexpr int kSize = 42;
    constexpr double kEmbolden = 1.0;
    Coverage text(kBannerWidth, kBannerHeight);
    // The size is fixed, with no fitting as in MakeHelp, so a longer greeting could be cut off at
    // both ends.
    font.Draw(text, kGreeting, kSize, kEmbolden, kBannerWidth / 2.0, 44);
    return Compose(text, {0.92f, 0.10f, 0.08f}, 0.5f, 2, 2.0);
}

}  // namespace art
