#include <gtest/gtest.h>
#include "ArtFiles.h"

namespace {

constexpr std::size_t DirectorySize = 6;
constexpr std::size_t EntrySize = 16;
constexpr std::size_t BitmapHeaderSize = 40;
const int Sizes[] = {16, 32, 48, 256};

Bytes Icon() { return ReadWhole(std::string(KIVA_ART_DIR) + "/Kiva.ico"); }

TEST(Icon, FourImagesBackToBackPngForTheLargest) {
    const Bytes icon = Icon();
    ASSERT_GT(icon.size(), DirectorySize + 4 * EntrySize);
    EXPECT_EQ(U16(icon, 0), 0u);
    EXPECT_EQ(U16(icon, 2), 1u);  // an icon
    ASSERT_EQ(U16(icon, 4), 4u);
    std::size_t next = DirectorySize + 4 * EntrySize;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(Sizes[i]);
        const std::size_t entry = DirectorySize + EntrySize * i;
        const int size = Sizes[i];
        EXPECT_EQ(icon[entry], size % 256);  // 0 stands for 256
        EXPECT_EQ(icon[entry + 1], size % 256);
        EXPECT_EQ(U16(icon, entry + 6), 32u);
        const std::uint32_t bytes = U32(icon, entry + 8), offset = U32(icon, entry + 12);
        ASSERT_EQ(offset, next);
        ASSERT_LE(std::size_t(offset) + bytes, icon.size());
        next = offset + bytes;
        if (size >= 256) {
            EXPECT_EQ(Text(icon, offset + 1, 3), "PNG");
        } else {
            // Colour rows, then the mask's rows padded to four bytes; the height counts both.
            EXPECT_EQ(U32(icon, offset), BitmapHeaderSize);
            EXPECT_EQ(U32(icon, offset + 4), std::uint32_t(size));
            EXPECT_EQ(U32(icon, offset + 8), std::uint32_t(2 * size));
            EXPECT_EQ(U16(icon, offset + 14), 32u);
            EXPECT_EQ(bytes, BitmapHeaderSize + size * size * 4 + size * ((size + 31) / 32 * 4));
        }
    }
    EXPECT_EQ(next, icon.size());
}

// The burst stays legible at 16 pixels: bright sparks over a dark sky, and no pixel left blank.
TEST(Icon, SmallestShowsBrightSparksOnADarkSky) {
    const Bytes icon = Icon();
    ASSERT_GT(icon.size(), DirectorySize + EntrySize);
    const std::size_t pixels = U32(icon, DirectorySize + 12) + BitmapHeaderSize;
    int bright = 0, dark = 0, opaque = 0;
    for (int i = 0; i < 16 * 16; ++i) {
        const std::uint8_t* p = &icon[pixels + 4 * std::size_t(i)];  // blue, green, red, alpha
        const int level = (p[0] + p[1] + p[2]) / 3;
        bright += level > 170;
        dark += level < 60;
        opaque += p[3] == 255;
    }
    EXPECT_GE(bright, 12);
    EXPECT_GE(dark, 80);
    EXPECT_GE(opaque, 16 * 16 - 4 * 6);  // only the rounded corners soften
}

}  // namespace
