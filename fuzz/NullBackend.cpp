// A backend with no platform behind it: the readers under fuzzing need only
// the framework's files and log, never a window, a device or a module.
#include "Backend.h"

namespace TarnBackend {
WindowBase* DefaultWindow() { return nullptr; }
InputBase* DefaultInput() { return nullptr; }
System* DefaultSystem() { return nullptr; }
WaveOutDriver* DefaultWaveOut() { return nullptr; }
const char* ModuleSuffix() { return ".so"; }
bool ModuleExists(const char*) { return false; }
void* OpenModule(const char*, std::string&) { return nullptr; }
void CloseModule(void*) {}
bool FindModuleResource(void*, const char*, const char*, const void**, size_t*) { return false; }
std::unique_ptr<OpenedFile> OpenWithoutWaiting(const char*, std::string& reason) {
    reason = "no files outside the input";
    return nullptr;
}
std::unique_ptr<LoopClock> StartLoopClock() { return nullptr; }
void ReleaseDevices() {}
}  // namespace TarnBackend
