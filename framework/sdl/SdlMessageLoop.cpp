/*
 * Runs the application's frames on the calling thread until the window is closed or gone: each
 * pass drains SDL's event queue, draws one frame, then sleeps for whatever time the limiter
 * leaves.
 */
#include <SDL.h>
#include <chrono>
#include <thread>
#include "../common/Backend.h"
#include "../common/FrameLimiter.h"
#include "SdlBackend.h"
#include "tarn/Tarn.h"

namespace {

// Monotonic, so a change of the system time cannot upset the frame timing.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void Dispatch(const SDL_Event& event) {
    SdlWindow& window = TheSdlWindow();
    window.HandleEvent(event);
    TheSdlInput().HandleEvent(event);
    // A screen saver needs a way out that no listener can swallow.
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) window.Close();
}

}  // namespace

bool TarnBackend::RunMessageLoop(TarnApplication* application) {
    SdlWindow& window = TheSdlWindow();
    if (!window.IsOpen()) return false;
    FrameLimiter limiter(Now());
    while (true) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) Dispatch(event);
        // Tested between events and drawing, so no frame is rendered once an event has closed the
        // window.
        if (window.CloseRequested() || !window.IsOpen()) break;

        limiter.BeginFrame(application, Now(), window.FrameRateLimit());
        window.RenderFrame();
        limiter.FrameShown();

        // Reads the clock afresh, so drawing time counts: 0.004 left sleeps at least 4 ms, zero or
        // less goes straight back to the events.
        const double left = limiter.SecondsLeft(Now());
        if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
    limiter.Finish(Now());
    window.Hide();
    return true;
}
