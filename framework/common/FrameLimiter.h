#pragma once

// The message loop's frame timing. Times are seconds on the platform's steady
// clock; the loop supplies them and does the sleeping.
class FrameLimiter {
public:
    explicit FrameLimiter(double now);
    // A frame begins at `now`: the seconds the scene is to advance by (the application's
    // frameTime).
    double BeginFrame(double now, int frameRateLimit);
    // After the frame has been rendered.
    void FrameShown();
    // What is left of the frame at `now`, to be slept out so that the loop
    // never spins a core, with or without vsync; 0 or less when none.
    double SecondsLeft(double now) const;
    // The loop waited, drawing nothing: the next frame's step is one frame's, as at the start,
    // not the time it waited.
    void Resume() { firstFrame = true; }
    // At the loop's end: the frame count and the loop's length, for the frame trace.
    void Finish(double now);

private:
    double loopStart;
    double frameStart = 0;
    double period = 0;
    double fixedStep;  // 0 for the clock's own time
    bool firstFrame = true;
    bool traceFrames;
    unsigned long frames = 0;
};
