// A backend with no platform behind it: the readers under fuzzing need only
// the framework's files and log, never a window, a device or a module.
#include "Backend.h"

namespace TarnBackend {
Window* DefaultWindow() { return nullptr; }
Input* DefaultInput() { return nullptr; }
System* DefaultSystem() { return nullptr; }
WaveOutDriver* DefaultWaveOut() { return nullptr; }
const char* ModuleSuffix() { return ".so"; }
void* LoadModule(const char*) { return nullptr; }
void UnloadModule(void*) {}
bool FindModuleResource(void*, const char*, const char*, const void**, size_t*) { return false; }
bool RunMessageLoop(TarnApplication*) { return false; }
void CleanUp() {}
}  // namespace TarnBackend
