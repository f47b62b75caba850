#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "Win32Names.h"
#include <mmsystem.h>
#include <cstdlib>
#include "../common/Backend.h"
#include "Win32Backend.h"

namespace {

// The timer resolution the frame limiter's sleeps need, in milliseconds.
constexpr UINT kTimerResolution = 1;
// Set to log the first frame shown and the frame count at the end (start-up and speed figures).
constexpr const char* kTraceFramesVariable = "TARN_TRACE_FRAMES";

double Seconds(const LARGE_INTEGER& ticks, const LARGE_INTEGER& frequency) {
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
    LARGE_INTEGER previous;
    QueryPerformanceCounter(&previous);
    bool firstFrame = true;
    const bool traceFrames = std::getenv(kTraceFramesVariable) != nullptr;
    const LARGE_INTEGER loopStart = previous;
    unsigned long frames = 0;
    while (true) {
        PumpMessages();
        if (window.CloseRequested() || !window.IsOpen()) break;

        LARGE_INTEGER frameStart;
        QueryPerformanceCounter(&frameStart);
        const double period = 1.0 / window.FrameRateLimit();
        // The first frame has no predecessor; it counts as one frame of the limiter.
        const double seconds = firstFrame ? period : Seconds(frameStart, frequency) - Seconds(previous, frequency);
        previous = frameStart;
        firstFrame = false;
        if (application) {
            application->frameTime = static_cast<float>(seconds);
            application->Update();
        }
        window.RenderFrame();
        if (traceFrames && ++frames == 1) Tarn::GetDebugger()->Print("frames: first shown\n");

        // Sleep out the rest of the frame: the loop never spins a core, with or without vsync.
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        const double left = period - (Seconds(now, frequency) - Seconds(frameStart, frequency));
        if (left > 0) Sleep(static_cast<DWORD>(left * 1000.0));
    }
    timeEndPeriod(kTimerResolution);
    if (traceFrames) {
        LARGE_INTEGER end;
        QueryPerformanceCounter(&end);
        Tarn::GetDebugger()->Print("frames: %lu in %.3f s\n", frames,
                                   Seconds(end, frequency) - Seconds(loopStart, frequency));
    }
    // The window stays up until clean-up destroys it: hiding first would only add a wait (under
    // Wine without a window manager, two seconds for a state change that never comes).
    TheWin32Input().Uncapture();
    return true;
}
