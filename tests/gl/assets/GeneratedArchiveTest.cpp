// The archive the generator writes, read back through the program's own readers.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "GLChecks.h"
#include "OffscreenGL.h"
#include "app/KivaApp.h"
#include "assets/LoadTexture.h"
#include "tests/unit/assets/AssetFixtures.h"

using namespace fixtures;
using namespace glchecks;

namespace {

// Every test gets its own GL context and a freshly opened archive. A fatal failure or a skip in
// SetUp keeps the test body from running, so the bodies use both without checking them.
class ShippedArchive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid());
        // The probe tells an absent file from one that does not parse. Absent is a failure where
        // the build has the generator and a skip where it has not; both macros return from SetUp,
        // so fclose below never gets a null pointer.
        FILE* probe = std::fopen(KIVA_ARCHIVE_PATH, "rb");
        if (!probe) {
#ifdef KIVA_ARCHIVE_BUILT
            FAIL() << "the generator's archive is missing: " << KIVA_ARCHIVE_PATH;
#else
            GTEST_SKIP() << "no generator in this build";
#endif
        }
        std::fclose(probe);
        archive = new MultiFile;
        ASSERT_TRUE(archive->OpenMultiFile(Pointer<ZRFile>(new DiskFile), KIVA_ARCHIVE_PATH));
    }

    OffscreenGL gl{16, 16};
    Pointer<MultiFile> archive;
};

TEST_F(ShippedArchive, HoldsTheThirteenMembersInDirectoryOrder) {
    const char* const names[] = {"wall.tga",    "cracker.cob", "particle.tga", "banner.tga", "launch.wav",
                                 "explode.wav", "help.tga",    "sky.tga",      "floor.tga",  "front.tga",
                                 "right.tga",   "left.tga",    "back.tga"};
    const auto& members = archive->GetMembers();
    // Fatal, because the loop below indexes thirteen entries whatever the size is.
    ASSERT_EQ(members.size(), 13u);
    for (size_t i = 0; i < 13; ++i) EXPECT_EQ(std::string(members[i].name.GetText()), names[i]);
}

TEST_F(ShippedArchive, EveryImageDecodes) {
    struct Image {
        const char* name;
        int components;
    };
    const Image images[] = {{"wall.tga", 3},  {"particle.tga", 4}, {"banner.tga", 4}, {"help.tga", 4}, {"sky.tga", 3},
                            {"floor.tga", 3}, {"front.tga", 3},    {"right.tga", 3},  {"left.tga", 3}, {"back.tga", 3}};
    for (const Image& image : images) {
        SCOPED_TRACE(image.name);
        LogCapture log;
        const GLuint texture = LoadTexture(archive, image.name);
        ASSERT_NE(texture, 0u);
        // Not even a harmless log line is accepted: a texture that loads with a complaint fails
        // here.
        EXPECT_TRUE(log.All().empty());
        ExpectComponents(texture, image.components);
        ExpectFullMipChain(texture);
        glDeleteTextures(1, &texture);
    }
}

// A spark far off covers a few pixels and is drawn from a small level of the
// particle's chain: every level must keep a solid core, and the two smallest,
// which average the whole square, still more than half of one.
TEST_F(ShippedArchive, EveryLevelOfTheParticleKeepsASolidCore) {
    const GLuint texture = LoadTexture(archive, "particle.tga");
    ASSERT_NE(texture, 0u);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::string alphas;
    for (GLint level = 0;; ++level) {
        // GL reports width 0 for a level that does not exist, which ends the loop one past the 1 x
        // 1 level.
        const GLint w = LevelParameter(level, GL_TEXTURE_WIDTH), h = LevelParameter(level, GL_TEXTURE_HEIGHT);
        if (w == 0) break;
        std::vector<unsigned char> pixels(size_t(w) * h * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The centre lies between texels on even sides: the darkest of the ones around it.
        int centre = 255;
        // Both bounds round down, so a side of 8 gives texels 3 and 4, and a side of 1 gives texel
        // 0 alone. On even sides the minimum is taken over four texels.
        for (GLint y = (h - 1) / 2; y <= h / 2; ++y)
            for (GLint x = (w - 1) / 2; x <= w / 2; ++x)
                centre = std::min<int>(centre, pixels[(size_t(y) * w + x) * 4 + 3]);
        alphas += " " + std::to_string(w) + "x" + std::to_string(h) + ":" + std::to_string(centre);
        SCOPED_TRACE("level " + std::to_string(level));
        // Levels of width 2 and 1 need 140, a little above half of 255; wider ones need 235.
        EXPECT_GE(centre, w > 2 ? 235 : 140);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    RecordProperty("centre_alphas", alphas);
    std::printf("particle centre alpha by level:%s\n", alphas.c_str());
    glDeleteTextures(1, &texture);
}

// The key help names three keys on three lines (keypad +, keypad - and Escape), each clear of
// the next: rows of ink in three bands. Read from the member itself, as drawn one texel a pixel
// (the texture is scaled to a power of two).
TEST_F(ShippedArchive, TheKeyHelpHoldsThreeLines) {
    std::string path = KIVA_ARCHIVE_PATH;
    // The members lie beside the archive: a path of out/a.dat gives out/members/help.tga.
    path = path.substr(0, path.find_last_of('/')) + "/members/help.tga";
    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr) << path;
    Bytes tga;
    unsigned char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) tga.insert(tga.end(), chunk, chunk + n);
    std::fclose(in);
    // The header fields below are read by index, so all 18 bytes of the TGA header must be there
    // first.
    ASSERT_GE(tga.size(), 18u);
    // Sizes are stored low byte first: bytes 44 and 1 give 44 + 256 = 300.
    const int w = tga[12] | tga[13] << 8, h = tga[14] | tga[15] << 8;
    ASSERT_EQ(+tga[2], 2) << "uncompressed true colour";
    ASSERT_EQ(+tga[16], 32);
    // Byte 0 is the length of an identification field between header and pixels. This check bounds
    // every read in the loops below.
    ASSERT_GE(tga.size(), 18u + tga[0] + size_t(w) * h * 4);
    const unsigned char* pixels = tga.data() + 18 + tga[0];
    int bands = 0;
    bool inked = false;
    for (int y = 0; y < h; ++y) {
        bool row = false;
        // The fourth byte of a pixel is its alpha; at 160 or less it does not count as ink, so
        // faint edges cannot join two lines.
        for (int x = 0; x < w; ++x) row = row || pixels[(size_t(y) * w + x) * 4 + 3] > 160;
        // A band is counted at its first inked row, so one that touches the last row still counts.
        // Rows 0 1 1 0 1 0 1 give 3, and the count is the same whether the image is stored top
        // down or bottom up.
        bands += row && !inked;
        inked = row;
    }
    EXPECT_EQ(bands, 3);
}

TEST_F(ShippedArchive, BothClipsLoadWithTheirLengthAndFormat) {
    struct Clip {
        const char* name;
        uint32_t length;
    };
    // At one byte a sample and 11025 samples a second these last about 1.09 s and 1.95 s.
    for (const Clip& c : {Clip{"launch.wav", 11985}, Clip{"explode.wav", 21502}}) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        SoundClip clip;
        ASSERT_TRUE(clip.Load(archive, c.name));
        EXPECT_EQ(clip.length, c.length);
        // The unary plus gives EXPECT_EQ a promoted copy instead of a reference to the field
        // itself.
        EXPECT_EQ(+clip.format.wFormatTag, 1);
        EXPECT_EQ(+clip.format.nChannels, 1);
        EXPECT_EQ(+clip.format.nSamplesPerSec, 11025u);
        EXPECT_EQ(+clip.format.nAvgBytesPerSec, 11025u);
        EXPECT_EQ(+clip.format.nBlockAlign, 1);
        EXPECT_EQ(+clip.format.wBitsPerSample, 8);
        EXPECT_TRUE(log.All().empty());
    }
}

TEST_F(ShippedArchive, LoadsWholeAsTheProgramsResource) {
    FILE* in = std::fopen(KIVA_ARCHIVE_PATH, "rb");
    ASSERT_NE(in, nullptr);
    static Bytes image;  // the resource table keeps the pointer
    // The static buffer keeps its bytes when the test is repeated in one process; without this the
    // second run would append a second archive.
    image.clear();
    unsigned char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) image.insert(image.end(), chunk, chunk + n);
    std::fclose(in);
    EXPECT_EQ(image.size(), 1488450u);
    // Registered after the last insert, since a growing vector may move its bytes and leave the
    // table with a stale pointer.
    Tarn::AddResource("IDR_DATA", "DAT", image.data(), image.size());

    KivaApp& app = GetApp();
    uint32_t* textures[] = {&app.wallTexture, &app.particleTexture, &app.helpTexture,
                            &app.skyTexture,  &app.floorTexture,    &app.rightTexture,
                            &app.leftTexture, &app.frontTexture,    &app.backTexture};
    for (uint32_t* t : textures) *t = 0;
    // LoadAssets keeps a clip that is already loaded, so both are emptied first; otherwise the
    // lengths checked below could come from an earlier test.
    for (SoundClip* clip : {&app.launchClip, &app.explodeClip}) {
        clip->FreeSamples();
        clip->loaded = false;
    }
    {
        LogCapture log;
        app.LoadAssets();
        EXPECT_TRUE(log.Errors().empty());
    }
    for (uint32_t* t : textures) EXPECT_NE(*t, 0u);
    EXPECT_EQ(app.launchClip.length, 11985u);
    EXPECT_EQ(app.explodeClip.length, 21502u);
    for (SoundClip* clip : {&app.launchClip, &app.explodeClip}) {
        clip->FreeSamples();
        clip->loaded = false;
    }
    // The app outlives this test, but the texture names mean nothing in another test's GL context,
    // so none is left behind.
    for (uint32_t* t : textures) *t = 0;
    app.model.Reset();
}

}  // namespace
