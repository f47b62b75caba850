/*
 * Turns a float picture into 8-bit bytes in two ways: a TGA built in memory and a PNG written
 * straight to disk. Both pass every channel through ToByte, so they hold the same values for the
 * same picture. The depth, 24 or 32, decides whether alpha is written. The stb writer's
 * implementation is compiled here, so no other source of the program may define its macro too.
 */
#include "Image.h"
#include <cmath>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace art {

namespace {

constexpr int kFooterSize = 26;
constexpr std::uint8_t kDescriptorAlphaBits = 8;

// Clamping first keeps overbright values from wrapping; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t ToByte(float value) { return std::uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

Bytes EncodeTga(const Image& image) {
    const int bytesPerPixel = image.depth / 8;
    Bytes out;
    // 18 header bytes, the pixels, then the footer: 4 + 4 + 17 + 1 = 26.
    out.reserve(18 + std::size_t(image.width) * image.height * bytesPerPixel + kFooterSize);
    PutU8(out, 0);                              // no image id
    PutU8(out, 0);                              // no colour map
    PutU8(out, 2);                              // uncompressed true colour
    for (int i = 0; i < 9; ++i) PutU8(out, 0);  // colour map spec and origin
    PutU16(out, std::uint16_t(image.width));
    PutU16(out, std::uint16_t(image.height));
    PutU8(out, std::uint8_t(image.depth));
    PutU8(out, image.depth == 32 ? kDescriptorAlphaBits : 0);  // bottom-left origin
    // Rows go out last first, to match the bottom-left origin declared in the descriptor.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Colour& c = image.At(x, y);
            PutU8(out, ToByte(c.b));
            PutU8(out, ToByte(c.g));
            PutU8(out, ToByte(c.r));
            if (bytesPerPixel == 4) PutU8(out, ToByte(c.a));
        }
    }
    PutU32(out, 0);  // no extension area
    PutU32(out, 0);  // no developer area
    PutText(out, "TRUEVISION-XFILE.");
    PutU8(out, 0);
    return out;
}

bool WritePreview(const Image& image, const std::string& path) {
    const int channels = image.depth / 8;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(image.pixels.size() * channels);
    for (const Colour& c : image.pixels) {
        rgba.push_back(ToByte(c.r));
        rgba.push_back(ToByte(c.g));
        rgba.push_back(ToByte(c.b));
        if (channels == 4) rgba.push_back(ToByte(c.a));
    }
    return stbi_write_png(path.c_str(), image.width, image.height, channels, rgba.data(), image.width * channels) != 0;
}

}  // namespace art
