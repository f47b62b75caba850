#pragma once
#include <cmath>
#include <cstdint>

namespace art {

// Our own generator (splitmix64), so every build makes the same bytes.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double Fraction() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double low, double high) { return low + (high - low) * Fraction(); }
    int Below(int count) { return int(Next() % std::uint64_t(count)); }

    // Sum of uniforms: a cheap bell curve around 0 with unit-ish spread.
    double Bell() { return (Fraction() + Fraction() + Fraction() + Fraction() - 2.0) * 1.7320508; }

private:
    std::uint64_t state;
};

// A stateless hash to a fraction in [0, 1), for lattice noise.
inline double HashFraction(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return double(h) * (1.0 / 4294967296.0);
}

// Value noise over a lattice that wraps every `period` cells in both
// directions, so a texture built from it tiles without a seam.
inline double PeriodicNoise(double x, double y, int period, std::uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    auto wrap = [period](int v) { return std::uint32_t(((v % period) + period) % period); };
    const double tx = x - fx, ty = y - fy;
    const double sx = tx * tx * (3.0 - 2.0 * tx), sy = ty * ty * (3.0 - 2.0 * ty);
    const double a = HashFraction(wrap(ix), wrap(iy), seed);
    const double b = HashFraction(wrap(ix + 1), wrap(iy), seed);
    const double c = HashFraction(wrap(ix), wrap(iy + 1), seed);
    const double d = HashFraction(wrap(ix + 1), wrap(iy + 1), seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Fractal sum of periodic noise over a square of `size` pixels; u, v in
// pixels. The base lattice has `cells` cells across; each octave doubles it.
inline double PeriodicFractal(double u, double v, double size, int cells, int octaves, std::uint32_t seed) {
    double sum = 0.0, weight = 1.0, total = 0.0;
    for (int octave = 0; octave < octaves; ++octave) {
        const double scale = cells / size;
        sum += weight * PeriodicNoise(u * scale, v * scale, cells, seed + 101u * std::uint32_t(octave));
        total += weight;
        weight *= 0.5;
        cells *= 2;
    }
    return sum / total;
}

}  // namespace art
