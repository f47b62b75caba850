#include "FrameLimiter.h"
#include <cstdlib>
#include "tarn/Tarn.h"

namespace {
// Set to log the first frame shown and the frame count at the end (start-up and speed figures).
constexpr const char* kTraceFramesVariable = "TARN_TRACE_FRAMES";
// Set to a number of seconds to advance every frame by exactly that much, however long it
// really took: with TARN_DUMP_FRAMES, frames at a steady rate from a machine too slow for it.
constexpr const char* kFrameStepVariable = "TARN_FRAME_STEP";

double FixedStep() {
    const char* value = std::getenv(kFrameStepVariable);
    if (!value) return 0.0;
    char* end = nullptr;
    const double step = std::strtod(value, &end);
    if (end == value || *end != '\0' || !(step > 0.0 && step <= 1.0)) {
        Tarn::GetDebugger()->PrintError("Ignoring %s=%s: not a number of seconds from 0 to 1\n", kFrameStepVariable,
                                        value);
        return 0.0;
    }
    return step;
}
}  // namespace

FrameLimiter::FrameLimiter(double now)
    : loopStart(now), frameStart(now), fixedStep(FixedStep()),
      traceFrames(std::getenv(kTraceFramesVariable) != nullptr) {}

double FrameLimiter::BeginFrame(double now, int frameRateLimit) {
    period = 1.0 / frameRateLimit;
    // The first frame has no predecessor; it counts as one frame of the limiter.
    const double seconds = fixedStep > 0.0 ? fixedStep : firstFrame ? period : now - frameStart;
    frameStart = now;
    firstFrame = false;
    return seconds;
}

void FrameLimiter::FrameShown() {
    if (traceFrames && ++frames == 1) Tarn::GetDebugger()->Print("frames: first shown\n");
}

double FrameLimiter::SecondsLeft(double now) const { return period - (now - frameStart); }

void FrameLimiter::Finish(double now) {
    if (traceFrames) Tarn::GetDebugger()->Print("frames: %lu in %.3f s\n", frames, now - loopStart);
}
