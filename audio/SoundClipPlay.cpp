#include "app/KivaApp.h"

void SoundClip::Play() {
    KivaApp& app = GetApp();
    std::lock_guard<std::mutex> lock(app.soundLock);
    // Without a streaming device nothing would ever mix and remove it.
    if (app.waveOut == nullptr || app.audioClosing) return;
    app.sounds.Add(Pointer<PlayingSound>(new PlayingSound(samples, static_cast<int32_t>(length))));
}
