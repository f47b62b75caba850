#include "audio/PlayingSound.h"
#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

int64_t SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<int64_t (*)()> soundClock{SteadyMilliseconds};

}  // namespace

int64_t SoundClockNow() { return soundClock.load()(); }
void SetSoundClock(int64_t (*clock)()) { soundClock.store(clock ? clock : SteadyMilliseconds); }

PlayingSound::PlayingSound(const unsigned char* samplesIn, int32_t lengthIn)
    : samples(samplesIn), length(lengthIn), cursor(0), queuedAt(kNotQueued) {}

// The samples belong to the clip.
PlayingSound::~PlayingSound() = default;

bool PlayingSound::MixInto(unsigned char* buffer, int32_t n) {
    const int32_t m = std::min(length - cursor, n);
    // Locals, so that the byte stores cannot alias the members.
    const unsigned char* from = samples + cursor;
    for (int32_t k = 0; k < m; ++k) {
        // Halve what the block holds and add half of this sample, rounding down.
        buffer[k] = static_cast<unsigned char>((unsigned(buffer[k]) + unsigned(from[k])) / 2);
    }
    if (m > 0) cursor += m;
    return cursor < length;
}
