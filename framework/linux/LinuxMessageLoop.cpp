/*
 * Gives the backend's message loop its clock: the time in seconds, plus sleeping and a quit check
 * that both heed the quit signals.
 */
#include <chrono>
#include "../common/Backend.h"
#include "QuitSignals.h"

namespace {

class LinuxClock : public TarnBackend::LoopClock {
public:
    // Steady time never jumps when the system clock is set; only differences between two readings
    // mean anything.
    double Now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void Sleep(double seconds) override { SleepUnlessQuitSignalled(seconds); }
    bool QuitRequested() override { return QuitSignalled(); }
};

}  // namespace

std::unique_ptr<TarnBackend::LoopClock> TarnBackend::StartLoopClock() { return std::make_unique<LinuxClock>(); }
