#include <string>
#include "Backend.h"

void* TarnBackend::LoadModule(const char* path) {
    // A plug-in that is not there is an ordinary case: it simply registers nothing.
    if (!ModuleExists(path)) return nullptr;
    std::string reason;
    void* module = OpenModule(path, reason);
    if (!module) Tarn::GetDebugger()->PrintError("Unable to load module %s: %s\n", path, reason.c_str());
    return module;
}
