/*
 * Supplies the loop's clock: seconds read from the performance counter, and sleeps at a timer
 * resolution held for as long as the clock object lives.
 */
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "UndoWindowsMacros.h"
#include <mmsystem.h>
#include "../common/Backend.h"
#include "Win32Backend.h"

namespace {

// The timer resolution the frame limiter's sleeps need, in milliseconds.
constexpr UINT kTimerResolution = 1;

class Win32Clock : public TarnBackend::LoopClock {
public:
    Win32Clock() {
        QueryPerformanceFrequency(&frequency);
        timeBeginPeriod(kTimerResolution);
    }
    // Must pass the same value as the constructor's timeBeginPeriod.
    ~Win32Clock() override { timeEndPeriod(kTimerResolution); }

    double Now() override {
        LARGE_INTEGER ticks;
        QueryPerformanceCounter(&ticks);
        return static_cast<double>(ticks.QuadPart) / static_cast<double>(frequency.QuadPart);
    }
    void Sleep(double seconds) override {
        // The cast drops fractions of a millisecond: 0.0169 s sleeps 16, and 0.0004 s becomes
        // Sleep(0), which only yields.
        if (seconds > 0) ::Sleep(static_cast<DWORD>(seconds * 1000.0));
    }

private:
    LARGE_INTEGER frequency;
};

}  // namespace

std::unique_ptr<TarnBackend::LoopClock> TarnBackend::StartLoopClock() { return std::make_unique<Win32Clock>(); }
