// MultiFile::OpenMultiFile over any bytes; every member of an archive that
// opens is then read whole, in items of several sizes, and sought around, with
// each result checked against the bytes the directory points at.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "FuzzSupport.h"
#include "tarn/Files.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// Reads up to count bytes at the file's position and checks them against the
// member's bytes from the position the model expects.
void ReadAndCompare(MultiFile& file, const uint8_t* member, size_t memberSize, size_t& position, size_t itemSize,
                    size_t itemCount) {
    std::vector<unsigned char> buffer(itemSize * itemCount + 1, 0xA5);
    const size_t items = file.Read(buffer.data(), itemSize, itemCount);
    const size_t remaining = position < memberSize ? memberSize - position : 0;
    const size_t copied = std::min(remaining, itemSize * itemCount);
    Check(items == copied / itemSize);
    Check(std::memcmp(buffer.data(), member + std::min(position, memberSize), copied) == 0);
    Check(buffer[itemSize * itemCount] == 0xA5);  // nothing written past the request
    position += copied;
    Check(file.Tell() == static_cast<long>(position));
}

void WalkMember(MultiFile& file, const uint8_t* member, size_t memberSize) {
    Check(file.GetSize() == static_cast<long>(memberSize));
    Check(file.Tell() == 0);
    size_t position = 0;
    static const size_t kItemSizes[] = {1, 3, 4096, 7, 2};
    for (size_t round = 0; position < memberSize && round < 64; ++round)
        ReadAndCompare(file, member, memberSize, position, kItemSizes[round % 5], 5);
    // Seeks driven by the member's own first bytes: every origin, before the
    // start, past the end.
    const size_t steps = std::min<size_t>(memberSize, 24);
    for (size_t i = 0; i < steps; ++i) {
        const int origin = member[i] % 3;
        const int32_t offset = static_cast<int8_t>(member[(i + 1) % memberSize]) * (i % 2 ? 1 : 37);
        const int64_t base = origin == 0   ? 0
                             : origin == 1 ? static_cast<int64_t>(position)
                                           : static_cast<int64_t>(memberSize);
        const int64_t target = base + offset;
        const int result = file.Seek(offset, origin);
        if (target < 0) {
            Check(result != 0);
            Check(file.Tell() == static_cast<long>(position));
        } else {
            Check(result == 0);
            position = static_cast<size_t>(target);
            Check(file.Tell() == static_cast<long>(position));
        }
        ReadAndCompare(file, member, memberSize, position, 1 + i % 4, 1 + i % 3);
    }
    Check(file.Seek(INT32_MAX, 1) == 0);
    size_t far = position + INT32_MAX;
    ReadAndCompare(file, member, memberSize, far, 1, 1);
    Check(file.Seek(INT32_MIN, 0) != 0);
    file.Close();
    unsigned char byte;
    Check(file.Read(&byte, 1, 1) == 0);
    Check(file.GetSize() == -1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Pointer<MemoryFile> source(new MemoryFile(data, size));
    Pointer<MultiFile> archive(new MultiFile);
    if (!archive->OpenMultiFile(source, "fuzz.zrmf")) {
        Check(archive->GetMembers().empty());
        Check(!archive->Open("", "rb"));
        return 0;
    }
    Check(source->GetRefCount() == 1);
    for (const MultiFile::Member& member : archive->GetMembers()) {
        Check(uint64_t{member.first} + member.size <= size);
        Check(archive->Open(member.name, "rb"));
        // The first member of a name is the one that opens.
        const auto& members = archive->GetMembers();
        const auto first = std::find_if(members.begin(), members.end(),
                                        [&](const MultiFile::Member& m) { return m.name == member.name; });
        WalkMember(*archive, data + first->first, first->size);
    }
    return 0;
}
