#include <cstring>
#include "app/KivaApp.h"
#include "app/KivaOptions.h"
#include "audio/AudioStream.h"

namespace {

const int kSilence = kStreamSilence;
const int kFullVolume = 100;

// Every sample's distance from silence at volume percent, cut towards silence,
// so that 50 % halves each distance and no sample ever grows.
void ScaleVolume(unsigned char* buffer, int32_t n, int volume) {
    for (int32_t k = 0; k < n; ++k)
        buffer[k] = static_cast<unsigned char>(kSilence + (int(buffer[k]) - kSilence) * volume / kFullVolume);
}

}  // namespace

void KivaApp::MixBlock(unsigned char* buffer, int32_t n) {
    std::memset(buffer, kSilence, static_cast<size_t>(n));
    {
        std::lock_guard<std::mutex> lock(soundLock);
        const int64_t now = SoundClockNow();
        bool anyEnded = false;
        for (int32_t i = 0; i < sounds.count; ++i) {
            PlayingSound* sound = sounds.items[i].Get();
            // An empty slot is an ended playback whose removal failed for want of memory (the
            // list is then left as it was): it goes with this pass's ended ones.
            if (sound == nullptr || sound->WaitedLongerThan(now, kWaitLimitMs) || !sound->MixInto(buffer, n)) {
                // The list holds the last reference: the playback dies here.
                sounds.items[i].Reset();
                anyEnded = true;
            }
        }
        // All the ended ones in one pass: removing each on its own would shift
        // the rest of the list every time.
        if (anyEnded) sounds.RemoveAll(Pointer<PlayingSound>());
    }

    // Over the finished mix: the mixer averages, so the mix never leaves the
    // byte's range and needs no clip, and at full volume the block is the mix
    // itself, byte for byte.
    const int volume = Tarn::GetPlatform().Get(KivaOptions::kVolume);
    if (volume != kFullVolume) ScaleVolume(buffer, n, volume);
}
