/*
 * Tests the file classes behind the ZRFile interface. FileContract runs the same reading, seeking
 * and closing checks on memory, disk, archive member and resource files, each made by a factory
 * that opens the same ten bytes. The remaining tests cover what differs between the classes: which
 * names they open, which interfaces they offer and which archives MultiFile refuses. Archives are
 * built in memory with the fixtures and then damaged at known offsets.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include "AssetFixtures.h"
#include "tarn/Tarn.h"

using namespace fixtures;

namespace {

// The ten bytes every file kind below serves as its open member.
const Bytes kTen = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

// The process id keeps test processes running at the same time from writing to each other's file.
std::string TempPath(const char* stem) { return std::string(::testing::TempDir()) + stem + std::to_string(::getpid()); }

struct FileKind {
    const char* label;
    // A factory and not a file, so every test starts with a freshly opened file at position 0.
    std::function<Pointer<ZRFile>()> make;  // returns a file with the ten bytes open
};
// Found by GoogleTest through the parameter's type; failures then show the label and not the raw
// bytes of the struct.
void PrintTo(const FileKind& row, std::ostream* out) { *out << row.label; }

Pointer<ZRFile> OpenMemory() {
    Pointer<ZRFile> f = FileOf(kTen);
    f->Open("anything", "rb");
    return f;
}

Pointer<ZRFile> OpenDisk() {
    const std::string path = TempPath("ten.bin");
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(kTen.data(), 1, kTen.size(), out);
    // Must come before Open: until the stream is closed, the ten bytes may still sit in its buffer
    // and the file would look empty.
    std::fclose(out);
    Pointer<ZRFile> f(new DiskFile);
    f->Open(path.c_str(), "rb");
    return f;
}

// The middle member of three: a read past its end would show its neighbours.
Pointer<ZRFile> OpenMember() {
    // The image is gone once this function returns. That works because the archive reads from its
    // own copy, which ReadsAnArchiveResourceAndClosesTheSource checks.
    Bytes image = Archive({{"before", Bytes(5, 'B')}, {"ten", kTen}, {"after", Bytes(5, 'A')}});
    Pointer<MultiFile> archive(new MultiFile);
    archive->OpenMultiFile(FileOf(image), "x");
    archive->Open("ten", "rb");
    return archive;
}

Pointer<ZRFile> OpenResource() {
    // Static, so that the bytes handed to AddResource stay valid after the return. Each test using
    // this factory registers the same name with the same bytes again.
    static const Bytes data = kTen;
    Tarn::AddResource("IDR_TEN", "BIN", data.data(), data.size());
    Pointer<ResourceFile> f(new ResourceFile);
    f->SetModule(nullptr);
    // A designation is the resource's name, a newline and its type.
    f->Open("IDR_TEN\nBIN", "rb");
    return f;
}

class FileContract : public ::testing::TestWithParam<FileKind> {};

TEST_P(FileContract, ReadsWholeItemsAndNeverPastTheEnd) {
    Pointer<ZRFile> f = GetParam().make();
    ASSERT_EQ(f->GetSize(), 10);
    char buffer[16] = {};
    // Counts are in items, as with fread: each call here moves four bytes and returns 1.
    EXPECT_EQ(f->Read(buffer, 4, 1), 1u);
    EXPECT_EQ(f->Read(buffer, 4, 1), 1u);
    EXPECT_EQ(std::string(buffer, 4), "4567");
    EXPECT_EQ(f->Tell(), 8);
    // Two bytes remain: one item of 4 yields nothing, and the position stands at the end.
    std::memset(buffer, 0, sizeof buffer);
    // The short item still uses up the two bytes that are left, moving the position from 8 to 10.
    // A caller can't go back to smaller items without seeking first.
    EXPECT_EQ(f->Read(buffer, 4, 1), 0u);
    EXPECT_EQ(f->Tell(), 10);
    EXPECT_EQ(f->Read(buffer, 1, 1), 0u);
}

TEST_P(FileContract, ByteReadsReturnWhatWasCopied) {
    Pointer<ZRFile> f = GetParam().make();
    char buffer[16] = {};
    EXPECT_EQ(f->Read(buffer, 1, 3), 3u);
    // Seven of the ten bytes remain after the first three, and with one-byte items a short read
    // reports exactly those.
    EXPECT_EQ(f->Read(buffer, 1, 16), 7u);
    EXPECT_EQ(std::string(buffer, 7), "3456789");
    EXPECT_EQ(f->Read(buffer, 1, 16), 0u);
    // An item count or item size of zero reads nothing and returns 0; an implementation that
    // divides by the item size has to deal with zero first.
    EXPECT_EQ(f->Read(buffer, 3, 0), 0u);
    EXPECT_EQ(f->Read(buffer, 0, 3), 0u);
}

TEST_P(FileContract, SeeksFromEachOriginAndPastTheEnd) {
    Pointer<ZRFile> f = GetParam().make();
    char c = 0;
    // Origins are numbered as in fseek: 0 is the start, 1 the current position and 2 the end. Here
    // 3 and then 2 more lead to byte 5.
    EXPECT_EQ(f->Seek(3, 0), 0);
    EXPECT_EQ(f->Seek(2, 1), 0);
    ASSERT_EQ(f->Read(&c, 1, 1), 1u);
    EXPECT_EQ(c, '5');
    EXPECT_EQ(f->Seek(-1, 2), 0);
    ASSERT_EQ(f->Read(&c, 1, 1), 1u);
    EXPECT_EQ(c, '9');
    // Never before the first byte: the position stays where it was.
    EXPECT_NE(f->Seek(-20, 1), 0);
    EXPECT_EQ(f->Tell(), 10);
    EXPECT_EQ(f->Seek(0, 0), 0);
    // Going past the end is allowed, as on disk. At 11 of 10 bytes, the bytes remaining must not
    // be worked out as an unsigned 10 - 11, which would wrap to a huge count.
    EXPECT_EQ(f->Seek(11, 1), 0);
    EXPECT_EQ(f->Read(&c, 1, 1), 0u);
    EXPECT_EQ(f->Read(&c, 1, 1), 0u);
    // The position is already above zero, so the sum no longer fits a signed 32-bit number; it
    // must not turn negative and lead to a read before the data.
    EXPECT_EQ(f->Seek(0x7FFFFFFF, 1), 0);
    EXPECT_EQ(f->Read(&c, 1, 1), 0u);
}

TEST_P(FileContract, NothingIsReadOnceClosed) {
    Pointer<ZRFile> f = GetParam().make();
    f->Close();
    char c = 0;
    EXPECT_EQ(f->Read(&c, 1, 1), 0u);
    // A closed file answers -1 for both size and position, which sets it apart from an open empty
    // file at 0.
    EXPECT_EQ(f->GetSize(), -1);
    EXPECT_EQ(f->Tell(), -1);
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Files, FileContract,
                         ::testing::Values(FileKind{"Memory", OpenMemory}, FileKind{"Disk", OpenDisk},
                                           FileKind{"ArchiveMember", OpenMember}, FileKind{"Resource", OpenResource}),
                         [](const ::testing::TestParamInfo<FileKind>& kind) { return std::string(kind.param.label); });

TEST(DiskFile, MissingFileDoesNotOpen) {
    DiskFile f;
    EXPECT_FALSE(f.Open("/nonexistent/kiva/none.tga", "rb"));
    char c;
    EXPECT_EQ(f.Read(&c, 1, 1), 0u);
}

TEST(DiskFile, OffersItsInterfaces) {
    Pointer<DiskFile> f(new DiskFile);
    // The cast to ZRFile comes before the one to void because a base part may have another address
    // than the whole object, and a void pointer can no longer be adjusted.
    EXPECT_EQ(f->FindInterface("ZRFile"), static_cast<void*>(static_cast<ZRFile*>(f.Get())));
    EXPECT_NE(f->FindInterface("BaseObject"), nullptr);
    EXPECT_EQ(f->FindInterface("MultiFile"), nullptr);
}

TEST(ResourceFile, OpensOnlyAFullDesignationOfARegisteredResource) {
    static const Bytes data = {'a', 'b', 'c'};
    Tarn::AddResource("IDR_ABC", "DAT", data.data(), data.size());
    ResourceFile f;
    f.SetModule(nullptr);
    EXPECT_TRUE(f.Open("IDR_ABC\nDAT", "rb"));
    EXPECT_EQ(f.GetSize(), 3);
    // Name and type must both be given and both match. The refused designations lack the newline
    // and type, have the wrong type, have an unknown name, or are empty.
    EXPECT_FALSE(f.Open("IDR_ABC", "rb"));
    EXPECT_FALSE(f.Open("IDR_ABC\nTXT", "rb"));
    EXPECT_FALSE(f.Open("IDR_NONE\nDAT", "rb"));
    EXPECT_FALSE(f.Open("", "rb"));
}

TEST(MultiFile, FindsMembersByTheirExactNameBeforeTheFiller) {
    // The name and its zero take bytes 0 to 8 of the field, so the copy starts at byte 9.
    Bytes image = Archive({{"wall.tga", Bytes(3, 'w')}, {"cracker.cob", Bytes(7, 'c')}, {"a", Bytes(1, 'a')}});
    // The filler after the zero may itself look like a longer name.
    std::memcpy(&image[EntryAt(0) + 9], "longname.tga", 12);
    MultiFile archive;
    ASSERT_TRUE(archive.OpenMultiFile(FileOf(image), "IDR_DATA\nDAT"));
    ASSERT_EQ(archive.GetMembers().size(), 3u);
    // The header, three directory entries of 80 bytes and the 3 bytes of wall.tga put the second
    // member at 251.
    EXPECT_EQ(archive.GetMembers()[1].first, 8u + 240u + 3u);
    EXPECT_EQ(archive.GetMembers()[1].size, 7u);

    struct Lookup {
        const char* name;
        bool found;
        long size;
    };
    // The refused names catch a comparison that ignores case, accepts a prefix, or runs on over
    // the zero into the filler. Found names come first, so a member is open when the refusals
    // start.
    const Lookup lookups[] = {
        {"wall.tga", true, 3},  {"cracker.cob", true, 7},
        {"a", true, 1},         {"WALL.TGA", false, -1},  // letter case counts
        {"wall.tg", false, -1}, {"wall.tgalongname.tga", false, -1},
        {"", false, -1},        {"missing.wav", false, -1},
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(archive.Open(l.name, "rb"), l.found);
        // A failed lookup also closes the member opened before it: the size becomes -1 and doesn't
        // stay at the old member's.
        EXPECT_EQ(archive.GetSize(), l.size);
    }
    ASSERT_TRUE(archive.Open("cracker.cob", "rb"));
    char member[8] = {};
    // Asks for one byte more than the member holds. The eighth byte of the buffer stays zero and
    // ends the string for the next check.
    EXPECT_EQ(archive.Read(member, 1, 8), 7u);
    EXPECT_EQ(std::string(member), "ccccccc");
}

TEST(MultiFile, AnEmptyDirectoryIsAnArchiveWithoutMembers) {
    MultiFile archive;
    EXPECT_TRUE(archive.OpenMultiFile(FileOf(Archive({})), "x"));
    EXPECT_FALSE(archive.Open("wall.tga", "rb"));
}

TEST(MultiFile, RefusesWhatIsNotAnIntactArchive) {
    // This archive is 178 bytes long: the directory ends at 168, "one" fills 168 to 171 and "two"
    // fills 172 to 177. The offsets in the cases below are chosen against these numbers.
    const Bytes good = Archive({{"one", Bytes(4, '1')}, {"two", Bytes(6, '2')}});
    const uint32_t size = static_cast<uint32_t>(good.size());
    struct Case {
        const char* label;
        std::function<void(Bytes&)> damage;
    };
    // Offsets are inclusive, so a last offset equal to the size, 178, is already one byte too far.
    // A count of 3 would need a directory of 248 bytes, more than the whole file.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"seven bytes", [](Bytes& b) { b.resize(7); }},
        {"bad magic", [](Bytes& b) { b[3] = 'X'; }},
        {"lower-case magic", [](Bytes& b) { b[0] = 'z'; }},
        {"count one too large", [](Bytes& b) { Set32(b, 4, 3); }},
        {"count huge", [](Bytes& b) { Set32(b, 4, 0xFFFFFFFF); }},
        {"directory cut short", [](Bytes& b) { b.resize(8 + 80 + 40); }},
        {"last at the resource end", [size](Bytes& b) { Set32(b, EntryAt(1) + 76, size); }},
        {"last far outside", [](Bytes& b) { Set32(b, EntryAt(0) + 76, 0xFFFFFFFF); }},
        {"first and last outside",
         [size](Bytes& b) {
             // The pair is in order and describes 11 bytes, so only a comparison with the
             // archive's size can refuse it.
             Set32(b, EntryAt(0) + 72, size + 10);
             Set32(b, EntryAt(0) + 76, size + 20);
         }},
        {"last before first",
         [](Bytes& b) {
             Set32(b, EntryAt(1) + 72, 200);
             Set32(b, EntryAt(1) + 76, 199);
         }},
        {"data cut short", [](Bytes& b) { b.pop_back(); }},
        {"name without its zero", [](Bytes& b) { std::memset(&b[EntryAt(0)], 'n', 72); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes damaged = good;
        c.damage(damaged);
        MultiFile archive;
        EXPECT_FALSE(archive.OpenMultiFile(FileOf(damaged), "x"));
        // One bad entry refuses the whole archive: the intact member can't be opened either.
        EXPECT_FALSE(archive.Open("one", "rb"));
        EXPECT_FALSE(archive.Open("two", "rb"));
    }
}

TEST(MultiFile, AMemberMayEndAtTheLastByte) {
    // The member fills bytes 88 to 91 of 92, so its last offset is the highest one accepted.
    const Bytes image = Archive({{"one", Bytes(4, '1')}});
    MultiFile archive;
    ASSERT_TRUE(archive.OpenMultiFile(FileOf(image), "x"));
    ASSERT_TRUE(archive.Open("one", "rb"));
    char c[4];
    EXPECT_EQ(archive.Read(c, 4, 1), 1u);
}

TEST(MultiFile, NeedsASourceThatOpens) {
    MultiFile archive;
    // Three sources fail in turn: no file object, a file that won't open, and a resource that
    // isn't registered. The same archive object is used throughout and still has no members at the
    // end.
    EXPECT_FALSE(archive.OpenMultiFile(Pointer<ZRFile>(), "IDR_DATA\nDAT"));
    EXPECT_FALSE(archive.OpenMultiFile(NoFile(), "IDR_DATA\nDAT"));
    ResourceFile* resource = new ResourceFile;
    resource->SetModule(nullptr);
    EXPECT_FALSE(archive.OpenMultiFile(Pointer<ZRFile>(resource), "IDR_NOT_THERE\nDAT"));
    EXPECT_FALSE(archive.Open("wall.tga", "rb"));
}

TEST(MultiFile, ReadsAnArchiveResourceAndClosesTheSource) {
    static const Bytes image = Archive({{"help.tga", Bytes(9, 'h')}});
    Tarn::AddResource("IDR_SMALL", "DAT", image.data(), image.size());
    Pointer<ResourceFile> resource(new ResourceFile);
    resource->SetModule(nullptr);
    Pointer<MultiFile> archive(new MultiFile);
    ASSERT_TRUE(archive->OpenMultiFile(resource, "IDR_SMALL\nDAT"));
    // A position of -1 shows that the source has been closed. Dropping the test's own reference
    // next makes sure that later reads can't depend on it.
    EXPECT_EQ(resource->Tell(), -1);  // the archive keeps its own copy
    resource.Reset();
    ASSERT_TRUE(archive->Open("help.tga", "rb"));
    EXPECT_EQ(archive->GetSize(), 9);
    EXPECT_EQ(archive->FindInterface("ZRFile"), static_cast<void*>(static_cast<ZRFile*>(archive.Get())));
    EXPECT_EQ(archive->FindInterface("MultiFile"), static_cast<void*>(archive.Get()));
}

}  // namespace
