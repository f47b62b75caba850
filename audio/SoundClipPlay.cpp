#include "app/KivaApp.h"

void SoundClip::Play() {
    KivaApp& app = GetApp();
    std::lock_guard<std::mutex> lock(app.soundLock);
    // Without a streaming device nothing would ever mix and remove it.
    if (app.waveOut == nullptr || app.audioClosing) return;
    Pointer<PlayingSound> fresh(new PlayingSound(samples, static_cast<int32_t>(length)));
    fresh->queuedAt = SoundClockNow();

    PointerList<PlayingSound>& list = app.sounds;
    int32_t oldest = -1;
    int32_t waiting = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        if (!list.items[i]->Waiting()) continue;
        if (oldest < 0) oldest = i;
        ++waiting;
    }
    if (waiting < kMaxWaitingSounds) {
        list.Add(fresh);
        return;
    }
    // No buffer has come back for a while: the oldest waiting playback gives
    // way, the others move up in order, and the new one goes last.
    for (int32_t i = oldest; i < list.count - 1; ++i) list.items[i] = list.items[i + 1];
    list.items[list.count - 1] = fresh;
}
