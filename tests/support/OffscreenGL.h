#pragma once

// An offscreen OpenGL context on Mesa's software renderer through EGL's
// surfaceless platform: a compatibility context with immediate mode and GLU,
// no X server. Current on the calling thread while it lives.
class OffscreenGL {
public:
    OffscreenGL(int width = 800, int height = 600);
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    bool IsValid() const { return valid; }
    int Width() const { return width; }
    int Height() const { return height; }
    // RGBA of the pixel at (x, y), origin at the lower left.
    void ReadPixel(int x, int y, unsigned char rgba[4]) const;

private:
    void* display = nullptr;
    void* surface = nullptr;
    void* context = nullptr;
    int width, height;
    bool valid = false;
};
