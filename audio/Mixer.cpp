#include <cstring>
#include "app/KivaApp.h"

namespace {
const unsigned char kSilence = 128;
}

void KivaApp::MixBlock(unsigned char* buffer, int32_t n) {
    std::memset(buffer, kSilence, static_cast<size_t>(n));
    std::lock_guard<std::mutex> lock(soundLock);
    const int64_t now = SoundClockNow();
    bool anyEnded = false;
    for (int32_t i = 0; i < sounds.count; ++i) {
        PlayingSound* sound = sounds.items[i].Get();
        if (sound->WaitedLongerThan(now, kWaitLimitMs) || !sound->MixInto(buffer, n)) {
            // The list holds the last reference: the playback dies here.
            sounds.items[i].Reset();
            anyEnded = true;
        }
    }
    // All the ended ones in one pass: removing each on its own would shift
    // the rest of the list every time.
    if (anyEnded) sounds.RemoveAll(Pointer<PlayingSound>());
}
