#pragma once

// The frame rate for the corner display: frames over their time, taken anew
// each whole second (until the first one is in, over the frames so far), so
// the figure holds still long enough to be read.
class FrameRate {
public:
    void Add(float dt) {
        ++frames;
        seconds += dt;
        if (seconds <= 0.0f) return;
        if (seconds >= 1.0f || !settled) shown = static_cast<float>(frames) / seconds;
        if (seconds >= 1.0f) {
            settled = true;
            frames = 0;
            seconds = 0.0f;
        }
    }
    float PerSecond() const { return shown; }

private:
    int frames = 0;
    float seconds = 0.0f;
    float shown = 0.0f;
    bool settled = false;
};
