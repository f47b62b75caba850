/*
 * Wraps a C stdio stream that this object owns from a successful Open until Close, another Open or
 * destruction. Without a stream, Read gives 0 and the size and position calls give -1.
 */
#include <cstdio>
#include <cstring>
#include "tarn/Files.h"

DiskFile::DiskFile() : stream(nullptr) {}

DiskFile::~DiskFile() { Close(); }

bool DiskFile::Open(const String& name, const String& mode) {
    // Closing first keeps a second Open from leaking the earlier stream, and means a failed Open
    // leaves nothing open.
    Close();
    stream = std::fopen(name.GetText(), mode.GetText());
    return stream != nullptr;
}

void DiskFile::Close() {
    if (stream) std::fclose(static_cast<FILE*>(stream));
    stream = nullptr;
}

size_t DiskFile::Read(void* buffer, size_t itemSize, size_t itemCount) {
    if (!stream || !buffer || itemSize == 0 || itemCount == 0) return 0;
    return std::fread(buffer, itemSize, itemCount, static_cast<FILE*>(stream));
}

int DiskFile::Seek(int32_t offset, int origin) {
    if (!stream) return -1;
    int whence;
    switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return -1;
    }
    return std::fseek(static_cast<FILE*>(stream), offset, whence) == 0 ? 0 : -1;
}

long DiskFile::GetSize() {
    if (!stream) return -1;
    FILE* f = static_cast<FILE*>(stream);
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(f);
    // Measuring moved the stream to its end, so the caller's position is put back before the size
    // is returned.
    std::fseek(f, here, SEEK_SET);
    return size;
}

long DiskFile::Tell() { return stream ? std::ftell(static_cast<FILE*>(stream)) : -1; }

void* DiskFile::FindInterface(const char* name) {
    if (name && std::strcmp(name, "ZRFile") == 0) return static_cast<ZRFile*>(this);
    if (name && std::strcmp(name, "DiskFile") == 0) return this;
    return BaseObject::FindInterface(name);
}
