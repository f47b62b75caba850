/*
 * Reads a whole archive into memory and then serves its members by name as in-memory files.
 * OpenMultiFile checks the table of entries and stores each member's offset and size; Open points
 * the inherited view at those bytes. One object has one member open at a time, and opening another
 * replaces it.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include "tarn/Files.h"

namespace {

constexpr size_t kHeaderSize = 8;  // magic and count
constexpr size_t kEntrySize = 80;
constexpr size_t kNameFieldSize = 72;  // name and its terminating zero, then filler
constexpr size_t kReadChunk = 64 * 1024;

// Assembles the bytes lowest first, so the result does not depend on the machine's byte order or
// on alignment.
uint32_t ReadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

MultiFile::MultiFile() = default;

bool MultiFile::OpenMultiFile(Pointer<ZRFile> source, const String& designation) {
    // The open view points into archive, so it is dropped before the bytes are cleared.
    Close();
    archive.clear();
    members.clear();
    if (!source || !source->Open(designation, "rb")) return false;

    // Read to the end rather than trusting a size the source may not know.
    std::vector<unsigned char> bytes;
    // Used only to reserve space; the loop below decides how much is read.
    const long declared = source->GetSize();
    if (declared > 0) bytes.reserve(static_cast<size_t>(declared));
    unsigned char chunk[kReadChunk];
    for (size_t n; (n = source->Read(chunk, 1, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    source->Close();

    const uint64_t total = bytes.size();
    if (total < kHeaderSize || std::memcmp(bytes.data(), "ZRMF", 4) != 0) return false;
    const uint64_t count = ReadU32(bytes.data() + 4);
    // A count of 2 needs 8 + 2 * 80 = 168 bytes. The 64-bit product cannot wrap for a 32-bit
    // count, so this also bounds the reserve below.
    if (kHeaderSize + count * kEntrySize > total) return false;

    std::vector<Member> found;
    found.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char* entry = bytes.data() + kHeaderSize + i * kEntrySize;
        // Only the text before the first zero is the name; what follows it is left-over filler.
        const void* end = std::memchr(entry, 0, kNameFieldSize);
        if (!end) return false;
        const uint64_t first = ReadU32(entry + kNameFieldSize);
        const uint64_t last = ReadU32(entry + kNameFieldSize + 4);
        // Both offsets count from the start of the archive and last is inclusive: 168 to 171 is 4
        // bytes, and a member has at least one.
        if (first > last || last >= total || last - first + 1 > UINT32_MAX) return false;
        const size_t nameLength = static_cast<const unsigned char*>(end) - entry;
        const std::string name(reinterpret_cast<const char*>(entry), nameLength);
        found.push_back(
            Member{String(name.c_str()), static_cast<uint32_t>(first), static_cast<uint32_t>(last - first + 1)});
    }
    // Stored only after the last entry has passed, so a refused archive leaves no members behind.
    archive = std::move(bytes);
    members = std::move(found);
    return true;
}

bool MultiFile::Open(const String& name, const String&) {
    Close();
    for (const Member& member : members) {
        // The first match wins when a name occurs twice.
        if (member.name == name) {
            SetView(archive.data() + member.first, member.size);
            return true;
        }
    }
    return false;
}

void* MultiFile::FindInterface(const char* name) {
    if (name && std::strcmp(name, "MultiFile") == 0) return this;
    return MemoryFile::FindInterface(name);
}
