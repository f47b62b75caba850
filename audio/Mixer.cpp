#include <cstring>
#include "app/KivaApp.h"

namespace {
const unsigned char kSilence = 128;
}

void KivaApp::MixBlock(unsigned char* buffer, int32_t n) {
    std::memset(buffer, kSilence, static_cast<size_t>(n));
    std::lock_guard<std::mutex> lock(soundLock);
    int32_t i = 0;
    while (i < sounds.count) {
        if (sounds.items[i]->MixInto(buffer, n)) {
            ++i;
        } else {
            // The returned reference is the last one: the playback dies here,
            // and the entry that moved down into slot i is mixed next.
            sounds.RemoveAt(i);
        }
    }
}
