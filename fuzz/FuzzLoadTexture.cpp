// LoadTexture over any bytes, as the only member of an in-memory file. The GL
// stub reads the whole pixel buffer the reader hands to the upload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "FuzzSupport.h"
#include "assets/LoadTexture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Pointer<MemoryFile> file(new MemoryFile(data, size));
    LoadTexture(file, "fuzz.tga");
    // The reader keeps no reference to the file it was given.
    if (file->GetRefCount() != 1) std::abort();
    return 0;
}
