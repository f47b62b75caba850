/*
 * Draws a known 3 x 2 picture and checks the PPM files that FrameDump writes from it. The same
 * picture is captured by one object made while TARN_DUMP_FRAMES is unset and by another made while
 * it names a folder. Only the second may write, one numbered file per capture, with the rows
 * turned over from GL's bottom-first order.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "OffscreenGL.h"
#include "framework/common/FrameDump.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A frame of 3 x 2: red along the bottom row, blue along the top but for a white pixel at its
// right end. The file has the picture's rows top first, each left to right.
void DrawFrame() {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The scissor box limits glClear as well, so pixels can be set exactly without drawing any
    // geometry.
    glScissor(0, 0, 3, 1);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(2, 1, 1, 1);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

TEST(FrameDump, WritesEachFrameAsAPictureTopRowFirstAndNothingWhenUnset) {
    OffscreenGL gl{3, 2};
    ASSERT_TRUE(gl.IsValid());
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                         ("frames" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    unsetenv("TARN_DUMP_FRAMES");
    FrameDump off;
    DrawFrame();
    off.Capture(3, 2);
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    setenv("TARN_DUMP_FRAMES", folder.c_str(), 1);
    FrameDump dump;
    // Cleared before the first capture, so the folder must already have been taken when dump was
    // constructed.
    unsetenv("TARN_DUMP_FRAMES");
    GLint alignment = 0;
    // At alignment 8 a row of 9 bytes would be padded to 16, so a capture relying on the caller's
    // setting would give wrong rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    for (int frame = 0; frame < 2; ++frame) {
        DrawFrame();
        dump.Capture(3, 2);
    }
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);  // put back as it was

    // The lengths are explicit because the pixels contain zero bytes, at which a plain string
    // literal would end.
    const std::string expected = std::string("P6\n3 2\n255\n") +
                                 std::string("\x00\x00\xff\x00\x00\xff\xff\xff\xff", 9) +
                                 std::string("\xff\x00\x00\xff\x00\x00\xff\x00\x00", 9);
    EXPECT_EQ(ReadFile(folder / "frame-000001.ppm"), expected);
    EXPECT_EQ(ReadFile(folder / "frame-000002.ppm"), expected);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
    std::filesystem::remove_all(folder);
}

}  // namespace
