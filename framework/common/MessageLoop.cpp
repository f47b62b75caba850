#include "Backend.h"
#include "FrameLimiter.h"

bool TarnBackend::RunMessageLoop(TarnApplication* application) {
    WindowBase* window = DefaultWindow();
    if (window == nullptr || !window->IsOpen()) return false;
    std::unique_ptr<LoopClock> clock = StartLoopClock();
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

        limiter.BeginFrame(application, clock->Now(), window->FrameRateLimit());
        window->RenderFrame();
        limiter.FrameShown();

        clock->Sleep(limiter.SecondsLeft(clock->Now()));
    }
    const double end = clock->Now();
    // The clock's hold on the platform (a finer timer on Windows) ends with the frames.
    clock.reset();
    limiter.Finish(end);
    // Gone from the screen before the application shuts down and the stream drains, so that no
    // frame lingers over the desktop through the clean-up.
    window->Hide();
    return true;
}
