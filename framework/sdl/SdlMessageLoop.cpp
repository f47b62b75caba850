#include <SDL.h>
#include <chrono>
#include <thread>
#include "../common/Backend.h"
#include "SdlBackend.h"

namespace {

using Clock = std::chrono::steady_clock;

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
    Clock::time_point previous = Clock::now();
    bool firstFrame = true;
    while (true) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) Dispatch(event);
        if (window.CloseRequested() || !window.IsOpen()) break;

        Clock::time_point frameStart = Clock::now();
        const std::chrono::duration<double> period(1.0 / window.FrameRateLimit());
        // The first frame has no predecessor; it counts as one frame of the limiter.
        double seconds = firstFrame ? period.count() : std::chrono::duration<double>(frameStart - previous).count();
        previous = frameStart;
        firstFrame = false;
        if (application) {
            application->frameTime = static_cast<float>(seconds);
            application->Update();
        }
        window.RenderFrame();

        // Sleep out the rest of the frame: the loop never spins a core, with or without vsync.
        Clock::time_point due = frameStart + std::chrono::duration_cast<Clock::duration>(period);
        if (Clock::now() < due) std::this_thread::sleep_until(due);
    }
    window.Hide();
    return true;
}
