#include "FrameDump.h"
#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include "tarn/Tarn.h"

namespace {
constexpr const char* kDumpFramesVariable = "TARN_DUMP_FRAMES";
}  // namespace

FrameDump::FrameDump() {
    if (const char* value = std::getenv(kDumpFramesVariable)) folder = value;
}

void FrameDump::Capture(int width, int height) {
    if (folder.empty() || width <= 0 || height <= 0) return;
    const size_t row = static_cast<size_t>(width) * 3;
    pixels.resize(row * static_cast<size_t>(height));
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);

    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06lu.ppm", ++frames);
    const std::string path = folder + name, partial = path + ".part";
    FILE* out = std::fopen(partial.c_str(), "wb");
    bool written = out && std::fprintf(out, "P6\n%d %d\n255\n", width, height) > 0;
    // GL's rows run from the bottom up, a picture's from the top down.
    for (int y = height - 1; written && y >= 0; --y)
        written = std::fwrite(pixels.data() + row * static_cast<size_t>(y), 1, row, out) == row;
    if (out && std::fclose(out) != 0) written = false;
    if (!written || std::rename(partial.c_str(), path.c_str()) != 0) {
        // One line, then no more tries: a full disk would otherwise fill the log as well.
        Tarn::GetDebugger()->PrintError("Unable to write frame: %s\n", path.c_str());
        std::remove(partial.c_str());
        folder.clear();
    }
}
