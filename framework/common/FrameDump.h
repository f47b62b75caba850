#pragma once
#include <string>
#include <vector>

// A tool for making pictures of the real program: with TARN_DUMP_FRAMES naming
// a folder, every frame is read back before it is shown and written there as
// a binary PPM (frame-000001.ppm, frame-000002.ppm, ...). Each file appears
// whole, under its final name, once it is complete. Unset, it does nothing.
class FrameDump {
public:
    FrameDump();
    // The frame is rendered into the current context's back buffer and not yet shown.
    void Capture(int width, int height);

private:
    std::string folder;
    unsigned long frames = 0;
    std::vector<unsigned char> pixels;
};
