/*
 * Checks the archive data.zrmf byte by byte, then the pictures and sounds in it, then the tool
 * that builds it. The first test compares the archive's bytes for each row of the Members table
 * with what ReadMember returns, so the picture and sound tests, which go through ReadMember alone,
 * also speak for the archive. Picture tests read the stored bytes through Decode, and the seam
 * test measures joints with LineDifference. The last test runs the generator again and compares
 * its output with the built archive.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include "ArtFiles.h"

namespace {

// Header, directory and members together: 8 + 13 * 80 = 1048 bytes, then 1487402 bytes of members.
// A change to any size in Members has to be carried over here.
constexpr std::size_t ArchiveSize = 1488450;
constexpr std::size_t EntrySize = 80;
// The name takes the first 72 bytes of an entry; the other 8 hold the 32-bit offsets of the
// member's first and last byte.
constexpr std::size_t NameField = 72;

struct MemberRow {
    const char* name;
    std::uint32_t size;
};
// The order matters: row i is compared with directory entry i, and each offset is worked out from
// the sizes before it. An image's size is 18 header bytes, the pixels and a 26-byte footer, so
// particle.tga is 18 + 27 * 26 * 4 + 26 = 2852.
const MemberRow Members[] = {
    {"wall.tga", 49196},   {"cracker.cob", 5630},  {"particle.tga", 2852}, {"banner.tga", 192044},
    {"launch.wav", 12104}, {"explode.wav", 21620}, {"help.tga", 24044},    {"sky.tga", 196652},
    {"floor.tga", 196652}, {"front.tga", 196652},  {"right.tga", 196652},  {"left.tga", 196652},
    {"back.tga", 196652},
};

TEST(GeneratedArchive, DirectoryFollowsTheTableAndMembersLieBackToBack) {
    const Bytes archive = ReadWhole(std::string(KIVA_ART_DIR) + "/data.zrmf");
    ASSERT_EQ(archive.size(), ArchiveSize);
    EXPECT_EQ(Text(archive, 0, 4), "ZRMF");
    ASSERT_EQ(U32(archive, 4), std::size(Members));
    std::uint32_t expectedFirst = 8 + EntrySize * std::size(Members);
    EXPECT_EQ(expectedFirst, 1048u);
    bool anyRemnant = false;
    for (std::size_t i = 0; i < std::size(Members); ++i) {
        SCOPED_TRACE(Members[i].name);
        const std::size_t entry = 8 + EntrySize * i;
        const auto field = archive.begin() + std::ptrdiff_t(entry);
        // Stops at the first zero in the field. The assertion after it is fatal because the later
        // checks start at end + 1, which would lie outside the field if no zero were found.
        const auto end = std::find(field, field + NameField, 0);
        ASSERT_NE(end, field + NameField) << "name not terminated";
        EXPECT_EQ(std::string(field, end), Members[i].name);
        // The reader must stop at the zero: what follows is filler, never zero.
        EXPECT_TRUE(std::all_of(end + 1, field + NameField, [](std::uint8_t b) { return b != 0; }));
        // Gathered over all entries, since a single name may well be followed by 0xCD alone; one
        // other byte anywhere is enough.
        anyRemnant |= std::any_of(end + 1, field + NameField, [](std::uint8_t b) { return b != 0xCD; });
        const std::uint32_t first = U32(archive, entry + 72), last = U32(archive, entry + 76);
        EXPECT_EQ(first, expectedFirst);
        // The last offset is inclusive, hence the + 1. For wall.tga, first is 1048 and last 50243,
        // which gives 49196 bytes, and the next member has to start at 50244.
        EXPECT_EQ(last - first + 1, Members[i].size);
        const Bytes member = ReadMember(Members[i].name);
        ASSERT_EQ(member.size(), Members[i].size);
        EXPECT_TRUE(std::equal(member.begin(), member.end(), archive.begin() + first));
        expectedFirst = last + 1;
    }
    // After the final member the running offset equals the file size, so nothing trails the last
    // member.
    EXPECT_EQ(expectedFirst, ArchiveSize);
    EXPECT_TRUE(anyRemnant) << "the filler should hold remnants of longer names, not only 0xCD";
}

// A decoded picture: 8-bit channels, row 0 at the bottom, as the file stores it.
struct Picture {
    int width = 0, height = 0, channels = 0;
    const std::uint8_t* pixels = nullptr;
    // Rows are packed with no padding between them. In the 27-pixel-wide, 4-channel particle,
    // At(1, 1) is (27 + 1) * 4 = 112 bytes in.
    const std::uint8_t* At(int x, int y) const { return pixels + (std::size_t(y) * width + x) * channels; }
};

// The result points into tga and owns nothing, so the Bytes must outlive the Picture; callers keep
// them in a named variable for that reason. Pixels are taken to start right after the 18-byte
// header, which holds because the header test demands an empty ID field and no colour map.
Picture Decode(const Bytes& tga) { return {int(U16(tga, 12)), int(U16(tga, 14)), tga[16] / 8, tga.data() + 18}; }

struct ImageRow {
    const char* name;
    int width, height, depth;
};
const ImageRow Images[] = {
    {"wall.tga", 128, 128, 24}, {"particle.tga", 27, 26, 32}, {"banner.tga", 800, 60, 32}, {"help.tga", 150, 40, 32},
    {"sky.tga", 256, 256, 24},  {"floor.tga", 256, 256, 24},  {"front.tga", 256, 256, 24}, {"right.tga", 256, 256, 24},
    {"left.tga", 256, 256, 24}, {"back.tga", 256, 256, 24},
};

TEST(GeneratedArchive, ImagesHaveTheAcceptedHeaderAndTheFooter) {
    // Everything before the width: the 2 is the type for uncompressed true colour, and the zeros
    // rule out an ID field, a colour map and an origin offset.
    const std::uint8_t prefix[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The length is given explicitly because the signature's final zero is part of the footer and
    // would be lost when building from a plain literal.
    const std::string signature("TRUEVISION-XFILE.\0", 18);
    for (const ImageRow& row : Images) {
        SCOPED_TRACE(row.name);
        const Bytes tga = ReadMember(row.name);
        const std::size_t pixelBytes = std::size_t(row.width) * row.height * row.depth / 8;
        // Fatal, since the footer reads below index up to the very last byte.
        ASSERT_EQ(tga.size(), 18 + pixelBytes + 26);
        EXPECT_TRUE(std::equal(std::begin(prefix), std::end(prefix), tga.begin()));
        EXPECT_EQ(int(U16(tga, 12)), row.width);
        EXPECT_EQ(int(U16(tga, 14)), row.height);
        EXPECT_EQ(tga[16], row.depth);
        // The low four bits of the descriptor give the number of alpha bits, 8 for the 32-bit
        // pictures. The origin bits stay clear, which puts row 0 at the bottom.
        EXPECT_EQ(tga[17], row.depth == 32 ? 0x08 : 0x00);
        const std::size_t footer = 18 + pixelBytes;
        // Two zero offsets in the footer mean that the file has no extension area and no developer
        // directory.
        EXPECT_EQ(U32(tga, footer), 0u);
        EXPECT_EQ(U32(tga, footer + 4), 0u);
        EXPECT_EQ(Text(tga, footer + 8, 18), signature);
    }
}

// Mean difference of the colours across a pair of pixel lines.
struct Line {
    int x, y, dx, dy;  // start and step
};
double LineDifference(const Picture& a, Line la, const Picture& b, Line lb, int count) {
    double sum = 0;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(a.At(la.x + i * la.dx, la.y + i * la.dy)[c]) -
                            int(b.At(lb.x + i * lb.dx, lb.y + i * lb.dy)[c]));
    // Divided by the pixel count and not by the three channels, so a difference of one level in
    // every channel gives 3.0. Alpha is left out.
    return sum / count;
}

// Where textures meet (themselves when repeated, or their neighbours on the sky
// box) the step across the joint must be no larger than between two columns or
// rows inside the picture.
TEST(GeneratedArchive, RepeatedAndNeighbouringPicturesJoinWithoutASeam) {
    struct Joint {
        const char* left;
        const char* right;  // its first column meets the left one's last
        int rows;           // from the bottom: where a step would show
    };
    // Going round the sky box seen from inside, each face's right edge meets
    // the next one's left edge.
    const Joint joints[] = {{"front.tga", "right.tga", 96},  {"right.tga", "back.tga", 96},
                            {"back.tga", "left.tga", 96},    {"left.tga", "front.tga", 96},
                            {"floor.tga", "floor.tga", 256}, {"wall.tga", "wall.tga", 128}};
    for (const Joint& joint : joints) {
        SCOPED_TRACE(std::string(joint.left) + " | " + joint.right);
        const Bytes leftBytes = ReadMember(joint.left), rightBytes = ReadMember(joint.right);
        const Picture left = Decode(leftBytes), right = Decode(rightBytes);
        const int w = left.width, h = joint.rows;
        // Walks up the last column of the left picture and the first column of the right one,
        // comparing pixels at equal height.
        const double across = LineDifference(left, {w - 1, 0, 0, 1}, right, {0, 0, 0, 1}, h);
        const double inside = LineDifference(left, {w / 2 - 1, 0, 0, 1}, left, {w / 2, 0, 0, 1}, h);
        // The limit follows the picture's own grain, taken from its two middle columns: an inside
        // step of 2.0 allows 4.0 across the joint. The added 1.0 leaves room where the picture is
        // nearly flat and the inside step is close to zero.
        EXPECT_LE(across, inside * 1.5 + 1.0);
    }
    for (const char* name : {"floor.tga", "wall.tga"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadMember(name);
        const Picture p = Decode(bytes);
        // Stacked copies put row 0 directly above the top row, so these two rows are neighbours.
        const double across = LineDifference(p, {0, p.height - 1, 1, 0}, p, {0, 0, 1, 0}, p.width);
        const double inside = LineDifference(p, {0, p.height / 2 - 1, 1, 0}, p, {0, p.height / 2, 1, 0}, p.width);
        EXPECT_LE(across, inside * 1.5 + 1.0);
    }
    // The top row of each side meets an edge of the sky, running the same way
    // or the opposite way across the box.
    const Bytes skyBytes = ReadMember("sky.tga");
    const Picture sky = Decode(skyBytes);
    const int n = sky.width - 1;
    // The four edges go once round the sky picture, each starting at the corner where the one
    // before ended: (0,0) to (255,0), up to (255,255), back to (0,255) and down to (0,0). This
    // needs a square sky as wide as the sides, or the walk would leave the picture.
    const std::pair<const char*, Line> tops[] = {{"front.tga", {0, 0, 1, 0}},
                                                 {"right.tga", {n, 0, 0, 1}},
                                                 {"back.tga", {n, n, -1, 0}},
                                                 {"left.tga", {0, n, 0, -1}}};
    for (const auto& [name, skyEdge] : tops) {
        SCOPED_TRACE(std::string(name) + " | sky.tga");
        const Bytes bytes = ReadMember(name);
        const Picture side = Decode(bytes);
        // Both rows should show the same colours here, so the limit is fixed: on average one level
        // per channel.
        EXPECT_LE(LineDifference(side, {0, side.height - 1, 1, 0}, sky, skyEdge, side.width), 3.0);
    }
}

TEST(GeneratedArchive, ParticleIsWhiteWithAnAlphaFadingToTheEdge) {
    const Bytes bytes = ReadMember("particle.tga");
    const Picture p = Decode(bytes);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            ASSERT_TRUE(p.At(x, y)[0] == 255 && p.At(x, y)[1] == 255 && p.At(x, y)[2] == 255) << x << "," << y;
    // Column 13 is the exact middle of 27; with 26 rows the middle falls between rows 12 and 13.
    EXPECT_GE(p.At(13, 13)[3], 250);
    for (auto [x, y] : {std::pair{0, 0}, {26, 0}, {0, 25}, {26, 25}, {13, 0}, {0, 13}})
        EXPECT_LE(p.At(x, y)[3], 8) << x << "," << y;
}

TEST(GeneratedArchive, TextPicturesHaveInkOnAClearGround) {
    struct Ink {
        const char* name;
        int red, green, blue;
    };
    for (const Ink& ink : {Ink{"help.tga", 255, 255, 255}, Ink{"banner.tga", 235, 26, 20}}) {
        SCOPED_TRACE(ink.name);
        const Bytes bytes = ReadMember(ink.name);
        const Picture p = Decode(bytes);
        int opaque = 0, clear = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t* px = p.At(x, y);  // blue, green, red, alpha
                // Colour is checked on solid pixels only; partly transparent ones are neither
                // compared nor counted.
                if (px[3] == 255) {
                    ++opaque;
                    EXPECT_NEAR(px[2], ink.red, 3);
                    EXPECT_NEAR(px[1], ink.green, 3);
                    EXPECT_NEAR(px[0], ink.blue, 3);
                }
                clear += px[3] == 0;
            }
        // For help.tga, with 6000 pixels, this asks for more than 150 solid ones and more than
        // 2000 fully clear ones.
        EXPECT_GT(opaque, p.width * p.height / 40) << "too little solid ink";
        EXPECT_GT(clear, p.width * p.height / 3) << "the ground should be mostly clear";
        EXPECT_EQ(p.At(0, 0)[3], 0);
    }
}

struct SoundRow {
    const char* name;
    // Equals the length of the data chunk in bytes, at one byte per sample, without the pad byte.
    std::uint32_t samples;
};

TEST(GeneratedArchive, SoundsHaveTheirChunksAndAreQuietAtBothEnds) {
    for (const SoundRow& row : {SoundRow{"launch.wav", 11985}, SoundRow{"explode.wav", 21502}}) {
        SCOPED_TRACE(row.name);
        const Bytes wav = ReadMember(row.name);
        EXPECT_EQ(Text(wav, 0, 4), "RIFF");
        // The RIFF size leaves out its own 8-byte chunk header.
        EXPECT_EQ(U32(wav, 4), wav.size() - 8);
        EXPECT_EQ(Text(wav, 8, 4), "WAVE");
        EXPECT_EQ(Text(wav, 12, 4), "fmt ");
        EXPECT_EQ(U32(wav, 16), 16u);
        EXPECT_EQ(U16(wav, 20), 1u);      // PCM
        EXPECT_EQ(U16(wav, 22), 1u);      // mono
        EXPECT_EQ(U32(wav, 24), 11025u);  // samples per second
        EXPECT_EQ(U32(wav, 28), 11025u);  // bytes per second
        EXPECT_EQ(U16(wav, 32), 1u);      // block alignment
        EXPECT_EQ(U16(wav, 34), 8u);
        EXPECT_EQ(Text(wav, 36, 4), "data");
        ASSERT_EQ(U32(wav, 40), row.samples);
        // Chunks start on even offsets, so an odd sample count is followed by one pad byte. For
        // launch.wav that is 44 + 11985 + 1 = 12030, and 8 + 66 more bytes give the 12104 in
        // Members.
        const std::size_t list = 44 + row.samples + row.samples % 2;
        ASSERT_EQ(wav.size(), list + 8 + 66);
        EXPECT_EQ(Text(wav, list, 4), "LIST");
        EXPECT_EQ(U32(wav, list + 4), 66u);
        EXPECT_EQ(Text(wav, list + 8, 4), "INFO");

        const std::uint8_t* samples = wav.data() + 44;
        // Samples of 8 bits are unsigned, so silence is 128 and not 0.
        EXPECT_EQ(samples[0], 128);
        EXPECT_EQ(samples[row.samples - 1], 128);
        const auto [low, high] = std::minmax_element(samples, samples + row.samples);
        EXPECT_GT(*low, 0) << "clipped";
        EXPECT_LT(*high, 255) << "clipped";
        EXPECT_LT(*low, 64) << "too quiet";
        EXPECT_GT(*high, 192) << "too quiet";
        // No click: the sound rises from silence and dies back to it.
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_NEAR(samples[i], 128, 4) << i;
        // The last 11 samples last about one millisecond at 11025 samples per second.
        for (std::uint32_t i = row.samples - 11; i < row.samples; ++i) EXPECT_NEAR(samples[i], 128, 4) << i;
    }
}

// The build must make the same bytes every time: fixed seeds, no clock.
TEST(GeneratedArchive, TheGeneratorMakesTheSameBytesEveryRun) {
    const Bytes built = ReadWhole(std::string(KIVA_ART_DIR) + "/data.zrmf");
    for (int run = 0; run < 2; ++run) {
        // mkdtemp overwrites the six X's in place, so the string must be writable, and folder then
        // names the new directory.
        std::string folder = (std::filesystem::temp_directory_path() / "kiva_art_XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        const std::string command = std::string("'") + KIVA_ART_TOOL + "' '" + folder + "' '" + KIVA_FONT_FILE + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // Each run is compared with the archive from the build and not with the other run, so a
        // generator that is steady but no longer matches the built file fails too.
        EXPECT_TRUE(ReadWhole(folder + "/data.zrmf") == built) << "run " << run;
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
