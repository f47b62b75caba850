#include "Backend.h"
#include "FrameLimiter.h"

namespace {
// A test's clock in place of the platform's (TarnBackend::SetLoopClock); not owned.
TarnBackend::LoopClock* clockInPlace = nullptr;
}  // namespace

void TarnBackend::SetLoopClock(LoopClock* clock) { clockInPlace = clock; }

bool TarnBackend::RunMessageLoop(TarnApplication* application) {
    // The window in force, a test's own included: the one the application added its listeners to.
    WindowBase* window = dynamic_cast<WindowBase*>(Tarn::GetWindow());
    if (window == nullptr || !window->IsOpen()) return false;
    std::unique_ptr<LoopClock> platformClock = clockInPlace ? nullptr : StartLoopClock();
    LoopClock* clock = clockInPlace ? clockInPlace : platformClock.get();
    FrameLimiter limiter(clock->Now());
    while (true) {
        window->PumpEvents();
        // A quit signal ends the loop as a closed window does, so everything after it runs.
        if (clock->QuitRequested() || window->CloseRequested() || !window->IsOpen()) break;
        if (!window->Drawable()) {
            // Nothing is drawn and no time passes for the scene until the window is back.
            window->WaitForEvents();
            limiter.Resume();
            continue;
        }

        const double step = limiter.BeginFrame(clock->Now(), window->FrameRateLimit());
        if (application) {
            application->frameTime = static_cast<float>(step);
            application->Update();
        }
        window->RenderFrame();
        limiter.FrameShown();

        clock->Sleep(limiter.SecondsLeft(clock->Now()));
    }
    const double end = clock->Now();
    // The clock's hold on the platform (a finer timer on Windows) ends with the frames.
    platformClock.reset();
    limiter.Finish(end);
    // Gone from the screen before the application shuts down and the stream drains, so that no
    // frame lingers over the desktop through the clean-up.
    window->Hide();
    return true;
}

bool TarnBackend::RunStillLoop() {
    WindowBase* window = dynamic_cast<WindowBase*>(Tarn::GetWindow());
    if (window == nullptr || !window->IsOpen()) return false;
    std::unique_ptr<LoopClock> platformClock = clockInPlace ? nullptr : StartLoopClock();
    LoopClock* clock = clockInPlace ? clockInPlace : platformClock.get();
    bool shown = false;  // is the picture on the screen?
    while (true) {
        window->PumpEvents();
        if (clock->QuitRequested() || window->CloseRequested() || !window->IsOpen()) break;
        if (!window->Drawable()) {
            shown = false;
            window->WaitForEvents();
            continue;
        }
        if (!shown || window->PictureLost()) {
            window->RenderFrame();
            shown = true;
            // The events that came meanwhile are taken before the wait.
            continue;
        }
        // A window that cannot wait for its events is looked at again a frame's time later.
        window->WaitForEvents();
        clock->Sleep(1.0 / window->FrameRateLimit());
    }
    platformClock.reset();
    window->Hide();
    return true;
}
