// Temporary link stubs while the Linux backend is being written; deleted as the real code lands.
#include "../common/Backend.h"
namespace TarnBackend {
Window* DefaultWindow() { return nullptr; }
Input* DefaultInput() { return nullptr; }
System* DefaultSystem() { return nullptr; }
WaveOutDriver* DefaultWaveOut() { return nullptr; }
const char* ModuleSuffix() { return ".so"; }
void* LoadModule(const char*) { return nullptr; }
void UnloadModule(void*) {}
bool FindModuleResource(void*, const char*, const char*, const void**, size_t*) { return false; }
void CleanUp() {}
}
