/*
 * Loads and unloads shared libraries for the backend through the dynamic loader, reporting a
 * failed load as text.
 */
#include <dlfcn.h>
#include <unistd.h>
#include "../common/Backend.h"

const char* TarnBackend::ModuleSuffix() { return ".so"; }

bool TarnBackend::ModuleExists(const char* path) { return access(path, F_OK) == 0; }

void* TarnBackend::OpenModule(const char* path, std::string& reason) {
    // RTLD_NOW makes a missing function fail here, not at its first call; RTLD_LOCAL keeps the
    // module's symbols from later ones.
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* fault = dlerror();
        // dlerror may return null, which a std::string cannot take.
        reason = fault ? fault : "unknown fault";
    }
    return module;
}

void TarnBackend::CloseModule(void* module) {
    if (module) dlclose(module);
}

// The executable's own blobs are in Tarn's table; Linux modules carry no others.
bool TarnBackend::FindModuleResource(void*, const char*, const char*, const void**, size_t*) { return false; }
