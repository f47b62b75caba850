#include <chrono>
#include "../common/Backend.h"
#include "../common/FrameLimiter.h"
#include "QuitSignals.h"
#include "LinuxBackend.h"
#include "tarn/Tarn.h"

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

bool TarnBackend::RunMessageLoop(TarnApplication* application) {
    LinuxWindow& window = TheLinuxWindow();
    if (!window.IsOpen()) return false;
    FrameLimiter limiter(Now());
    while (true) {
        window.PumpEvents();
        // A quit signal ends the loop as a closed window does, so everything after it runs.
        if (QuitSignalled() || window.CloseRequested() || !window.IsOpen()) break;
        if (!window.Drawable()) {
            // Nothing is drawn and no time passes for the scene until the window is back.
            window.WaitForEvents();
            limiter.Resume();
            continue;
        }

        limiter.BeginFrame(application, Now(), window.FrameRateLimit());
        window.RenderFrame();
        limiter.FrameShown();

        SleepUnlessQuitSignalled(limiter.SecondsLeft(Now()));
    }
    limiter.Finish(Now());
    window.Hide();
    return true;
}
