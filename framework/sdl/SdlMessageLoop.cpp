#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <thread>
#include "../common/Backend.h"
#include "SdlBackend.h"
#include "tarn/Tarn.h"

namespace {

using Clock = std::chrono::steady_clock;

// Set to log the first frame shown and the frame count at the end (start-up and speed figures).
constexpr const char* kTraceFramesVariable = "TARN_TRACE_FRAMES";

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
    const bool traceFrames = std::getenv(kTraceFramesVariable) != nullptr;
    const Clock::time_point loopStart = previous;
    unsigned long frames = 0;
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
        if (traceFrames && ++frames == 1) Tarn::GetDebugger()->Print("frames: first shown\n");

        // Sleep out the rest of the frame: the loop never spins a core, with or without vsync.
        Clock::time_point due = frameStart + std::chrono::duration_cast<Clock::duration>(period);
        if (Clock::now() < due) std::this_thread::sleep_until(due);
    }
    if (traceFrames) {
        const std::chrono::duration<double> loopTime = Clock::now() - loopStart;
        Tarn::GetDebugger()->Print("frames: %lu in %.3f s\n", frames, loopTime.count());
    }
    window.Hide();
    return true;
}
