#pragma once
#include <cstdint>
#include "tarn/BaseObject.h"

// A stalled output (a hung sound server) hands no buffer back while sounds go
// on starting: at most this many playbacks wait for their first block, the
// oldest waiting one giving way to a new one.
const int32_t kMaxWaitingSounds = 32;
// A playback that has waited longer than this for its first block was started
// during a stall, and is dropped unheard: after the stall only the last
// moment's sounds are heard. Three blocks in flight make 240 ms at most.
const int64_t kWaitLimitMs = 500;

// The clock that stamps and ages waiting playbacks: milliseconds of a steady
// clock. Tests put their own in its place (nullptr restores it).
int64_t SoundClockNow();
void SetSoundClock(int64_t (*clock)());

// One playback of a clip; borrows the clip's samples.
class PlayingSound : public BaseObject {
public:
    static const int64_t kNotQueued = INT64_MIN;

    PlayingSound(const unsigned char* samples, int32_t length);
    ~PlayingSound() override;
    // Mixes into buffer; true while samples remain.
    bool MixInto(unsigned char* buffer, int32_t n);
    // Started by Play and not mixed yet.
    bool Waiting() const { return queuedAt != kNotQueued && cursor == 0; }
    bool WaitedLongerThan(int64_t now, int64_t limitMs) const { return Waiting() && now - queuedAt > limitMs; }

    const unsigned char* samples;
    int32_t length;
    int32_t cursor;
    int64_t queuedAt;  // when Play started it, on the sound clock; kNotQueued otherwise
};
