/*
 * Serves reads from a block of memory through the file interface. The bytes are either a copy
 * taken by the constructor or a view that a derived class sets, and position counts from the start
 * of that view. Close drops the view but keeps the copy, so it can be opened again.
 */
#include <cstdint>
#include <cstring>
#include "tarn/Files.h"

MemoryFile::MemoryFile() : viewData(nullptr), viewSize(0), position(0), isOpen(false), servesAnyName(false) {}

MemoryFile::MemoryFile(const void* data, size_t size)
    : viewData(nullptr), viewSize(0), position(0), isOpen(false), servesAnyName(true) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (bytes && size > 0) owned.assign(bytes, bytes + size);
}

bool MemoryFile::Open(const String&, const String&) {
    // A default-constructed file has no bytes of its own to serve, so it refuses each name.
    if (!servesAnyName) return false;
    SetView(owned.data(), owned.size());
    return true;
}

// Only the pointer is kept: the bytes must stay in place until Close or the next SetView.
void MemoryFile::SetView(const unsigned char* data, size_t size) {
    viewData = data;
    viewSize = size;
    position = 0;
    isOpen = true;
}

void MemoryFile::Close() {
    viewData = nullptr;
    viewSize = 0;
    position = 0;
    isOpen = false;
}

size_t MemoryFile::Read(void* buffer, size_t itemSize, size_t itemCount) {
    if (!isOpen || !buffer || itemSize == 0 || itemCount == 0) return 0;
    // Seek may leave the position past the end; the subtraction would then wrap, so nothing
    // remains instead.
    const size_t remaining = position < viewSize ? viewSize - position : 0;
    // The request cannot be larger than what remains anyway; capping it keeps the product from wrapping.
    const size_t requested = itemCount > remaining / itemSize ? remaining : itemSize * itemCount;
    if (requested > 0) std::memcpy(buffer, viewData + position, requested);
    // Like fread: the bytes of a partial last item are copied and passed, but not counted.
    position += requested;
    // With 10 bytes left, 3 items of 4 bytes copy all 10 and return 2.
    return requested / itemSize;
}

int MemoryFile::Seek(int32_t offset, int origin) {
    if (!isOpen) return -1;
    int64_t base;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = static_cast<int64_t>(position); break;
    case 2: base = static_cast<int64_t>(viewSize); break;
    default: return -1;
    }
    // Worked out in 64 bits and signed, so a negative offset shows up as a negative target.
    const int64_t target = base + offset;
    if (target < 0) return -1;  // the position never goes before the first byte
    position = static_cast<size_t>(target);
    return 0;
}

long MemoryFile::GetSize() { return isOpen ? static_cast<long>(viewSize) : -1; }

long MemoryFile::Tell() { return isOpen ? static_cast<long>(position) : -1; }

void* MemoryFile::FindInterface(const char* name) {
    if (name && std::strcmp(name, "ZRFile") == 0) return static_cast<ZRFile*>(this);
    if (name && std::strcmp(name, "MemoryFile") == 0) return this;
    return BaseObject::FindInterface(name);
}
