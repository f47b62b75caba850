#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "Win32Names.h"
#include <mmsystem.h>
#include "../common/Backend.h"
#include "../common/FrameLimiter.h"
#include "Win32Backend.h"

namespace {

// The timer resolution the frame limiter's sleeps need, in milliseconds.
constexpr UINT kTimerResolution = 1;
double Now(const LARGE_INTEGER& frequency) {
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    return static_cast<double>(ticks.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) TheWin32Window().Close();
        DispatchMessageA(&message);
    }
}

}  // namespace

bool TarnBackend::RunMessageLoop(TarnApplication* application) {
    Win32Window& window = TheWin32Window();
    if (!window.IsOpen()) return false;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    timeBeginPeriod(kTimerResolution);
    FrameLimiter limiter(Now(frequency));
    while (true) {
        PumpMessages();
        if (window.CloseRequested() || !window.IsOpen()) break;

        limiter.BeginFrame(application, Now(frequency), window.FrameRateLimit());
        window.RenderFrame();
        limiter.FrameShown();

        const double left = limiter.SecondsLeft(Now(frequency));
        if (left > 0) Sleep(static_cast<DWORD>(left * 1000.0));
    }
    timeEndPeriod(kTimerResolution);
    limiter.Finish(Now(frequency));
    // Gone from the screen before the application shuts down and the stream drains, so that no
    // frame lingers over the desktop through the clean-up.
    window.Hide();
    return true;
}
