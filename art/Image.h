#pragma once
#include <algorithm>
#include <string>
#include <vector>
#include "Bytes.h"

namespace art {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

// Linear RGBA in [0, 1], rows top first as one looks at the picture.
struct Image {
    Image(int w, int h, int depthBits) : width(w), height(h), depth(depthBits), pixels(std::size_t(w) * h) {}

    Colour& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    const Colour& At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    // Wrapping access, for pictures that tile.
    Colour& Wrapped(int x, int y) { return At(((x % width) + width) % width, ((y % height) + height) % height); }

    int width, height;
    int depth;  // 24 or 32 bits once written
    std::vector<Colour> pixels;
};

inline Colour Mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Adds light (stars, glows) without going past white.
inline void AddLight(Colour& c, const Colour& light, float amount) {
    c.r = std::min(1.0f, c.r + light.r * amount);
    c.g = std::min(1.0f, c.g + light.g * amount);
    c.b = std::min(1.0f, c.b + light.b * amount);
}

// The uncompressed true-colour TGA: header, BGR(A) rows bottom first, 2.0 footer.
Bytes EncodeTga(const Image& image);
// A PNG of the picture, for people to look at.
bool WritePreview(const Image& image, const std::string& path);

}  // namespace art
