// The fault screen as it is drawn: white text on black and nothing else, its first row at the
// top left margin, and the lower-case tails below the row's baseline.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "OffscreenGL.h"
#include "render/BitmapText.h"
#include "render/FaultScreen.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

std::vector<unsigned char> Draw(const std::vector<std::string>& lines) {
    FaultScreen screen(lines);
    screen.InitialiseGL();
    screen.Resize(kWidth, kHeight);
    screen.Render();
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth * kHeight * 4));
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// The rows (from the bottom) holding any lit pixel.
std::vector<int> LitRows(const std::vector<unsigned char>& rgba) {
    std::vector<int> rows;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (rgba[static_cast<size_t>((y * kWidth + x) * 4)] != 0) {
                rows.push_back(y);
                break;
            }
    return rows;
}

TEST(FaultScreenDraw, WhiteTextOnBlackFromTheTopLeftWithTailsBelowTheBaseline) {
    OffscreenGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.IsValid());
    // 320 wide: the smallest scale, one font pixel to a screen pixel.
    const std::vector<unsigned char> capitals = Draw({"KIVA"});
    int white = 0, leftmost = kWidth;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const unsigned char* p = &capitals[static_cast<size_t>((y * kWidth + x) * 4)];
            const bool isWhite = p[0] == 255 && p[1] == 255 && p[2] == 255;
            EXPECT_TRUE(isWhite || (p[0] == 0 && p[1] == 0 && p[2] == 0)) << x << "," << y;
            white += isWhite;
            if (isWhite && x < leftmost) leftmost = x;
        }
    }
    EXPECT_GT(white, 4 * 10);
    EXPECT_EQ(leftmost, kFaultMargin);
    const std::vector<int> rows = LitRows(capitals);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), kHeight - 1 - kFaultMargin) << "the first row's top at the margin";
    EXPECT_EQ(rows.back() - rows.front() + 1, kGlyphHeight);

    // Lower case with tails goes one pixel below the baseline the capitals stand on.
    const std::vector<int> tails = LitRows(Draw({"Kgjpqy"}));
    ASSERT_FALSE(tails.empty());
    EXPECT_EQ(tails.front(), rows.front() - kGlyphDescent);
    EXPECT_EQ(tails.back(), rows.back());
}

}  // namespace
