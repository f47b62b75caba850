// Temporary link stubs while the file classes are being written; deleted as their real code lands.
#include "tarn/Files.h"
DiskFile::DiskFile() : stream(nullptr) {}
DiskFile::~DiskFile() {}
bool DiskFile::Open(const String&, const String&) { return false; }
void DiskFile::Close() {}
size_t DiskFile::Read(void*, size_t, size_t) { return 0; }
int DiskFile::Seek(int32_t, int) { return -1; }
long DiskFile::GetSize() { return -1; }
long DiskFile::Tell() { return -1; }
void* DiskFile::FindInterface(const char*) { return nullptr; }
