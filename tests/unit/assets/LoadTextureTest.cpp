// The reader's refusals: each happens before any GL call, so no context is needed.
#include <gtest/gtest.h>
#include <string>
#include "AssetFixtures.h"
#include "assets/LoadTexture.h"

using namespace fixtures;

namespace {

// Takes its bytes by value, so the caller's buffer stays intact and calls can be nested to patch
// two fields, as the colour-mapped row does. The index is not checked: it must lie inside the
// buffer.
Bytes WithByte(Bytes b, size_t at, unsigned char value) {
    b[at] = value;
    return b;
}

// The first n bytes, as a file cut off there. n must not exceed the size, or the end iterator runs
// past the buffer.
Bytes Prefix(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

struct Refusal {
    const char* label;
    Bytes file;
    const char* line;  // the one line written
};

TEST(LoadTexture, RefusesWithItsLineAndDropsTheFile) {
    // 18 header bytes and 2 x 2 x 3 = 12 of pixels, 30 in all. Most rows spoil one thing in it, so
    // the expected line can be put down to that change; 18 + 11 keeps 29 bytes.
    const Bytes good = Tga(2, 2, 24);
    const Bytes header = TgaHeader(2, 2, 24);
    const Refusal cases[] = {
        {"empty", {}, "Unable to read TGA header: img.tga\n"},
        {"11 bytes", Prefix(good, 11), "Unable to read TGA header: img.tga\n"},
        {"12 bytes", Prefix(good, 12), "Unable to read image header: img.tga\n"},
        {"17 bytes", Prefix(good, 17), "Unable to read image header: img.tga\n"},
        {"image ID of 1 byte", WithByte(good, 0, 1), "Invalid file type: img.tga\n"},
        {"image ID of 255 bytes", WithByte(good, 0, 255), "Invalid file type: img.tga\n"},
        {"colour-mapped", WithByte(WithByte(good, 1, 1), 2, 1), "Invalid file type: img.tga\n"},
        {"colour map flag only", WithByte(good, 1, 1), "Invalid file type: img.tga\n"},
        {"RLE true-colour (type 10)", WithByte(good, 2, 10), "Invalid file type: img.tga\n"},
        {"grey-scale (type 3)", WithByte(good, 2, 3), "Invalid file type: img.tga\n"},
        {"colour-map length", WithByte(good, 5, 1), "Invalid file type: img.tga\n"},
        {"colour-map entry size", WithByte(good, 7, 24), "Invalid file type: img.tga\n"},
        {"x origin", WithByte(good, 8, 1), "Invalid file type: img.tga\n"},
        {"y origin", WithByte(good, 11, 1), "Invalid file type: img.tga\n"},
        {"16-bit", Tga(2, 2, 16), "Unsupported TGA pixel depth (not 24 or 32 bits): img.tga\n"},
        {"8-bit", WithByte(good, 16, 8), "Unsupported TGA pixel depth (not 24 or 32 bits): img.tga\n"},
        {"no pixels", header, "Unable to read image data: img.tga\n"},
        {"pixels one byte short", Prefix(good, 18 + 11), "Unable to read image data: img.tga\n"},
        {"32-bit pixels one byte short", Prefix(Tga(1, 1, 32), 18 + 3), "Unable to read image data: img.tga\n"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        // A new file for each row, so the open and close counts start afresh. This Pointer holds
        // the single reference expected after the call.
        Pointer<CountingFile> file(new CountingFile(c.file));
        EXPECT_EQ(LoadTexture(file, "img.tga"), 0u);
        EXPECT_EQ(file->GetRefCount(), 1);  // the reader's own reference is gone
        EXPECT_EQ(file->opens, 1);
        EXPECT_EQ(file->lastMode, "rb");
        EXPECT_EQ(file->closes, 0);  // only the path that succeeds closes
        // Comparing the whole list also fails on a second line, not just on a wrong one.
        EXPECT_EQ(log.All(), std::vector<std::string>{c.line});
    }
}

TEST(LoadTexture, ReadsItsHeaderInTwoParts) {
    LogCapture log;
    // The 16-bit depth is refused once the header is in, so the list of reads holds the header's
    // two and no pixel read.
    Pointer<CountingFile> file(new CountingFile(Tga(2, 2, 16)));
    LoadTexture(file, "img.tga");
    using Read = std::pair<size_t, size_t>;
    EXPECT_EQ(file->reads, (std::vector<Read>{{1, 12}, {1, 6}}));
}

TEST(LoadTexture, MissingFileNamesTheFile) {
    ExpectMissingFileNamed("Unable to open file: ", ".tga",
                           [](Pointer<ZRFile> file, const char* name) { return LoadTexture(file, name) != 0; });
}

TEST(LoadTexture, APercentInANameOfARefusedFileStaysText) {
    LogCapture log;
    // Type 10 forces the refusal whose line carries the name. Used as a format, the name would
    // have its %n taken as a conversion instead of printed.
    EXPECT_EQ(LoadTexture(FileOf(WithByte(Tga(2, 2, 24), 2, 10)), "50%n.tga"), 0u);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Invalid file type: 50%n.tga\n"});
}

TEST(LoadTexture, AnImageTooLargeForItsDataIsRefusedWithItsLineBeforeAnyAllocation) {
    struct Case {
        const char* label;
        uint32_t width, height, depth;
        size_t present;  // pixel bytes after the header
    };
    // The first size is 65535 x 65535 x 4 = 17179344900, which 32 bits would wrap to 4294443012.
    // The last row is the tight bound: 3 x 3 x 3 = 27 bytes wanted, 26 present.
    const Case cases[] = {
        {"65535 x 65535 x 4: the size needs 64 bits", 65535, 65535, 32, 100},
        {"4096 x 4096 x 4 (64 MB) over 100 bytes", 4096, 4096, 32, 100},
        {"one byte short", 3, 3, 24, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        Bytes bytes = TgaHeader(c.width, c.height, c.depth);
        // Grows the 18-byte header by the pixel bytes the row grants; the last row's file is 44
        // bytes long.
        bytes.resize(bytes.size() + c.present, 7);
        Pointer<CountingFile> file(new CountingFile(bytes));
        EXPECT_EQ(LoadTexture(file, "huge.tga"), 0u);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"Unable to read image data: huge.tga\n"});
        // Refused from the header and the file's size: no pixel buffer was
        // allocated, so no read into one was tried (a fuzzer found an 18-byte
        // file making the reader ask for 17 GB).
        using Read = std::pair<size_t, size_t>;
        EXPECT_EQ(file->reads, (std::vector<Read>{{1, 12}, {1, 6}}));
    }
}

}  // namespace
