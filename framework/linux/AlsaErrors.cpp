#include "AlsaErrors.h"
#include <dlfcn.h>

namespace {

// As asoundlib.h has them; the header is not needed for two declarations.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

const char* const kAlsaLibrary = "libasound.so.2";

void DropAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaLibraryErrors() {
    // Only a library already in the process: loading it here would be a dependency of our own.
    void* library = dlopen(kAlsaLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (!library) return;
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler")))
        set(DropAlsaError);
    // The process's own reference stays: this one only balances the look-up.
    dlclose(library);
}
