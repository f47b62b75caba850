#include <algorithm>
#include <cmath>
#include <numbers>
#include "Members.h"
#include "Random.h"

// The two clips, synthesised: unsigned 8-bit mono at 11025 Hz, 128 is silence.
namespace art {

namespace {

constexpr double kRate = 11025.0;
constexpr std::size_t kLaunchLength = 11985;
constexpr std::size_t kExplodeLength = 21502;
constexpr double kHeadroom = 0.92;  // peak level, of full scale
constexpr double kFadeIn = 0.003;   // seconds: short, to keep the bang sharp, but no click
constexpr double kFadeOut = 0.012;
constexpr std::size_t kInfoBody = 66;  // the LIST chunk after the data
constexpr double kPi = std::numbers::pi;

// Chamberlin state-variable filter; band-pass output.
struct BandPass {
    double low = 0, band = 0;
    double Step(double input, double centre, double damping) {
        const double f = 2.0 * std::sin(kPi * std::min(centre, kRate / 6.0) / kRate);
        const double high = input - low - damping * band;
        band += f * high;
        low += f * band;
        return band;
    }
};

struct OnePole {
    double state = 0;
    double LowPass(double input, double cutoff) {
        const double k = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
        state += k * (input - state);
        return state;
    }
};

double Smooth(double t) { return t <= 0 ? 0 : t >= 1 ? 1 : t * t * (3 - 2 * t); }

// Scales to the headroom, fades both ends and quantises around 128.
Bytes Quantise(std::vector<double> wave) {
    double peak = 1e-9;
    for (double v : wave) peak = std::max(peak, std::abs(v));
    const double fadeIn = kFadeIn * kRate, fadeOut = kFadeOut * kRate;
    Bytes samples(wave.size());
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double edge = Smooth(i / fadeIn) * Smooth((wave.size() - 1 - i) / fadeOut);
        const double v = wave[i] / peak * kHeadroom * edge;
        samples[i] = std::uint8_t(std::clamp(std::lround(128.0 + 127.0 * v), 1L, 255L));
    }
    return samples;
}

void PutInfoText(Bytes& out, std::string_view id, std::string_view text, std::size_t size) {
    PutText(out, id);
    PutU32(out, std::uint32_t(size));
    const std::size_t start = out.size();
    PutText(out, text);
    out.resize(start + size, 0);
}

Bytes EncodeWav(const Bytes& samples, std::string_view comment) {
    Bytes out;
    PutText(out, "RIFF");
    PutU32(out, 0);  // filled in below
    PutText(out, "WAVE");
    PutText(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, 1);
    PutU32(out, std::uint32_t(kRate));
    PutU32(out, std::uint32_t(kRate));
    PutU16(out, 1);
    PutU16(out, 8);
    PutText(out, "data");
    PutU32(out, std::uint32_t(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    if (samples.size() % 2) PutU8(out, 0);  // pad byte
    // A LIST of exactly kInfoBody bytes: "INFO", the program, the comment.
    PutText(out, "LIST");
    PutU32(out, kInfoBody);
    PutText(out, "INFO");
    constexpr std::size_t kSoftware = 20;
    PutInfoText(out, "ISFT", "Kiva art generator", kSoftware);
    PutInfoText(out, "ICMT", comment, kInfoBody - 4 - 8 - kSoftware - 8);
    SetU32(out, 4, std::uint32_t(out.size() - 8));
    return out;
}

}  // namespace

// A rising whoosh: noise through a band-pass whose centre sweeps up, swelling
// and then dying away as the rocket leaves.
Bytes MakeLaunchSound() {
    Random random(0x1A0C4ull);
    std::vector<double> wave(kLaunchLength);
    BandPass sweep, sweepAgain, upper;
    OnePole rumble;
    const double duration = kLaunchLength / kRate;
    for (std::size_t i = 0; i < kLaunchLength; ++i) {
        const double t = i / kRate, x = t / duration;
        const double noise = random.Fraction() * 2.0 - 1.0;
        const double centre = 320.0 * std::pow(3400.0 / 320.0, std::pow(x, 0.8));
        // Two passes steepen the band's skirts, so the rise is heard as a rise.
        const double band = sweepAgain.Step(sweep.Step(noise, centre, 0.3), centre, 0.3) * 0.35;
        const double hiss = band + 0.12 * upper.Step(noise, centre * 2.2, 0.7);
        const double low = rumble.LowPass(noise, 180.0) * 3.0 * (1.0 - x);
        const double swell = Smooth(t / 0.18) * std::pow(1.0 - x, 1.4) * (0.75 + 0.25 * std::sin(kPi * x));
        wave[i] = (hiss + low) * swell;
    }
    return EncodeWav(Quantise(std::move(wave)), "launch: a rising whoosh");
}

// A sharp bang (a thump and a burst of noise), then crackle: sparks popping
// ever more rarely and quietly, over a fading hiss.
Bytes MakeExplodeSound() {
    Random random(0xB0Bull);
    std::vector<double> wave(kExplodeLength, 0.0);
    OnePole burstFilter, tailFilter;
    double phase = 0;
    for (std::size_t i = 0; i < kExplodeLength; ++i) {
        const double t = i / kRate;
        const double noise = random.Fraction() * 2.0 - 1.0;
        const double attack = Smooth(t / 0.002);
        const double burst = burstFilter.LowPass(noise, 300.0 + 4200.0 * std::exp(-t / 0.05)) * 2.2 *
                             std::exp(-t / 0.07);
        phase += 2.0 * kPi * (42.0 + 60.0 * std::exp(-t / 0.04)) / kRate;
        const double thump = std::sin(phase) * 0.9 * std::exp(-t / 0.13);
        const double tail = tailFilter.LowPass(noise, 1400.0) * 0.55 * std::exp(-t / 0.45);
        wave[i] = attack * (burst + thump) + tail * Smooth(t / 0.03);
    }
    // Crackle: short decaying pops, sparser and softer as time goes on.
    double t = 0.09;
    while (t < kExplodeLength / kRate - 0.08) {
        const double level = 1.2 * std::exp(-(t - 0.09) / 0.8) * random.Range(0.35, 1.0);
        const double length = random.Range(0.002, 0.009);
        const double tone = random.Range(900.0, 3200.0);
        const std::size_t start = std::size_t(t * kRate);
        BandPass pop;
        for (std::size_t j = 0; j < std::size_t(length * kRate * 3) && start + j < kExplodeLength; ++j) {
            const double local = j / kRate;
            const double noise = random.Fraction() * 2.0 - 1.0;
            wave[start + j] += pop.Step(noise, tone, 0.5) * 2.5 * level * std::exp(-local / length);
        }
        const double rate = 70.0 * std::exp(-(t - 0.09) / 0.7) + 6.0;  // pops per second
        t += -std::log(1.0 - random.Fraction()) / rate;
    }
    return EncodeWav(Quantise(std::move(wave)), "explode: bang and crackle");
}

}  // namespace art
