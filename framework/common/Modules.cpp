#include <string>
#include "Backend.h"
#include "RTTIRegistry.h"

void* TarnBackend::LoadModule(const char* path) {
    // A plug-in that is not there is an ordinary case: it simply registers nothing.
    if (!ModuleExists(path)) return nullptr;
    std::string reason;
    RTTIRegistry::BeginModuleLoad();
    void* module = OpenModule(path, reason);
    RTTIRegistry::EndModuleLoad(module);
    if (!module) Tarn::GetDebugger()->PrintError("Unable to load module %s: %s\n", path, reason.c_str());
    return module;
}

void TarnBackend::UnloadModule(void* module) {
    RTTIRegistry::RemoveModuleClasses(module);
    CloseModule(module);
}
