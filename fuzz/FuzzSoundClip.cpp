// SoundClip::Load over any bytes, twice on the same clip so that a reload over
// earlier samples is walked too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "FuzzSupport.h"
#include "assets/SoundClip.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Pointer<MemoryFile> file(new MemoryFile(data, size));
    SoundClip clip;
    for (int pass = 0; pass < 2; ++pass) {
        const bool loaded = clip.Load(file, "fuzz.wav");
        if (loaded != clip.loaded) std::abort();
        if (loaded) {
            // The samples came out of the file, so they cannot be more than it.
            if (!clip.samples && clip.length > 0) std::abort();
            if (clip.length > size) std::abort();
            fuzz::TouchBytes(clip.samples, clip.length);
        } else if (clip.samples || clip.length) {
            std::abort();  // a refusal keeps nothing
        }
    }
    if (file->GetRefCount() != 1) std::abort();
    return 0;
}
