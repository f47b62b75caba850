#include "FrameLimiter.h"
#include <cstdlib>

namespace {
// Set to log the first frame shown and the frame count at the end (start-up and speed figures).
constexpr const char* kTraceFramesVariable = "TARN_TRACE_FRAMES";
}  // namespace

FrameLimiter::FrameLimiter(double now)
    : loopStart(now), frameStart(now), traceFrames(std::getenv(kTraceFramesVariable) != nullptr) {}

void FrameLimiter::BeginFrame(TarnApplication* application, double now, int frameRateLimit) {
    period = 1.0 / frameRateLimit;
    // The first frame has no predecessor; it counts as one frame of the limiter.
    const double seconds = firstFrame ? period : now - frameStart;
    frameStart = now;
    firstFrame = false;
    if (application) {
        application->frameTime = static_cast<float>(seconds);
        application->Update();
    }
}

void FrameLimiter::FrameShown() {
    if (traceFrames && ++frames == 1) Tarn::GetDebugger()->Print("frames: first shown\n");
}

double FrameLimiter::SecondsLeft(double now) const { return period - (now - frameStart); }

void FrameLimiter::Finish(double now) {
    if (traceFrames) Tarn::GetDebugger()->Print("frames: %lu in %.3f s\n", frames, now - loopStart);
}
