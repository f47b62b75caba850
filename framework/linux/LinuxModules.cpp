#include <dlfcn.h>
#include <unistd.h>
#include "../common/Backend.h"

const char* TarnBackend::ModuleSuffix() { return ".so"; }

void* TarnBackend::LoadModule(const char* path) {
    // A plug-in that is not there is an ordinary case: it simply registers nothing.
    if (access(path, F_OK) != 0) return nullptr;
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = dlerror();
        Tarn::GetDebugger()->PrintError("Unable to load module %s: %s\n", path, reason ? reason : "unknown fault");
    }
    return module;
}

void TarnBackend::UnloadModule(void* module) {
    if (module) dlclose(module);
}

// The executable's own blobs are in Tarn's table; Linux modules carry no others.
bool TarnBackend::FindModuleResource(void*, const char*, const char*, const void**, size_t*) { return false; }
