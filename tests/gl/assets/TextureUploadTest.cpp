/*
 * Uploads small TGA images built in memory through LoadTexture and asks GL what arrived. The tests
 * cover the kind of texture made, the order of channels and rows, the exact reads made on the
 * file, and loading by path when no file object is given. Each test has its own offscreen context,
 * and LoadTexture must leave the new texture bound and the unpack alignment restored. Pixels are
 * compared only for images with power-of-two sides, whose level 0 can be matched byte for byte.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include "GLChecks.h"
#include "OffscreenGL.h"
#include "assets/LoadTexture.h"
#include "tests/unit/assets/AssetFixtures.h"

using namespace fixtures;
using namespace glchecks;

namespace {

class TextureUpload : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.IsValid()); }
    OffscreenGL gl{16, 16};
};

// An image whose stored pixels are given byte by byte.
Bytes TgaOf(uint32_t width, uint32_t height, uint32_t depth, const Bytes& pixels, unsigned char descriptor = 0) {
    return Concat(TgaHeader(width, height, depth, descriptor), pixels);
}

TEST_F(TextureUpload, MakesAMipMappedTextureOfTheRightKind) {
    struct Case {
        const char* label;
        Bytes file;
        int components;
    };
    const Case cases[] = {
        {"24-bit 128 x 128, as the wall", Tga(128, 128, 24), 3},
        {"32-bit 27 x 26, as the particle", Tga(27, 26, 32, 0x08), 4},
        {"32-bit 150 x 40, as the help", Tga(150, 40, 32, 0x08), 4},
        {"24-bit 3 x 3: rows of 9 bytes", Tga(3, 3, 24), 3},
        {"24-bit 1 x 1", Tga(1, 1, 24), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Captures per case, so that a message is reported under the label of the image that
        // caused it.
        LogCapture log;
        const GLuint texture = LoadTexture(FileOf(c.file), "t.tga");
        ASSERT_NE(texture, 0u);
        EXPECT_TRUE(log.All().empty());
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), texture);  // left bound
        EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
        EXPECT_EQ(Parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
        ExpectComponents(texture, c.components);
        ExpectFullMipChain(texture);
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 4);  // put back as it was
        // glGetError also returns errors raised earlier, so this covers the upload and all the
        // queries above.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glDeleteTextures(1, &texture);
    }
}

TEST_F(TextureUpload, BlueAndRedTradePlaces) {
    const GLuint texture = LoadTexture(FileOf(TgaOf(1, 1, 32, {10, 20, 30, 40})), "px.tga");
    ASSERT_NE(texture, 0u);
    // TGA stores blue, green, red, alpha: the stored 10, 20, 30, 40 must read back as 30, 20, 10,
    // 40.
    EXPECT_EQ(LevelZero(texture, GL_RGBA, 4), (Bytes{30, 20, 10, 40}));
}

TEST_F(TextureUpload, RowsGoInFileOrderWhateverTheDescriptor) {
    // Two rows of two pixels: first stored row becomes t = 0.
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
    const Bytes expected = {3, 2, 1, 4, 7, 6, 5, 8, 13, 12, 11, 14, 17, 16, 15, 18};
    // The two descriptors differ only in bit 0x20, which in TGA marks the top row as stored first.
    // The expected bytes are the same for both, so the bit must have no effect on the upload.
    for (unsigned char descriptor : {0x08, 0x28}) {
        SCOPED_TRACE(descriptor);
        const GLuint texture = LoadTexture(FileOf(TgaOf(2, 2, 32, pixels, descriptor)), "rows.tga");
        ASSERT_NE(texture, 0u);
        EXPECT_EQ(LevelZero(texture, GL_RGBA, 16), expected);
    }
}

TEST_F(TextureUpload, TwentyFourBitRowsArePackedTightly) {
    // Rows of 6 bytes: read with GL's default alignment of 4 the second row
    // would start two bytes late.
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16};
    const GLuint texture = LoadTexture(FileOf(TgaOf(2, 2, 24, pixels)), "rgb.tga");
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(LevelZero(texture, GL_RGB, 12), (Bytes{3, 2, 1, 6, 5, 4, 13, 12, 11, 16, 15, 14}));
}

TEST_F(TextureUpload, ReadsThePixelsOnceAndNeverTheFooter) {
    Pointer<CountingFile> file(new CountingFile(Tga(4, 2, 24)));
    ASSERT_NE(LoadTexture(file, "wall.tga"), 0u);
    using Read = std::pair<size_t, size_t>;
    // The 18-byte header arrives as 12 and 6 bytes, then 4 x 2 pixels of 3 bytes make 24. A fourth
    // read would mean that something after the pixels was touched.
    EXPECT_EQ(file->reads, (std::vector<Read>{{1, 12}, {1, 6}, {1, 24}}));
    EXPECT_EQ(file->closes, 1);
    // Only the test's own reference may remain after loading.
    EXPECT_EQ(file->GetRefCount(), 1);
}

TEST_F(TextureUpload, ReadsFromDiskWithoutAFileObject) {
    // The process id keeps test processes running side by side from sharing a file.
    const std::string path = std::string(::testing::TempDir()) + "tex" + std::to_string(::getpid()) + ".tga";
    const Bytes image = Tga(4, 4, 32);
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(image.data(), 1, image.size(), out);
    std::fclose(out);
    // With a null file pointer the name is taken as a path on disk.
    const GLuint texture = LoadTexture(Pointer<ZRFile>(), path.c_str());
    EXPECT_NE(texture, 0u);
    ExpectComponents(texture, 4);
    std::remove(path.c_str());
}

}  // namespace
