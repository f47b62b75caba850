#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "Win32Names.h"
#include <string>
#include "../common/Backend.h"

const char* TarnBackend::ModuleSuffix() { return ".dll"; }

bool TarnBackend::ModuleExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

void* TarnBackend::OpenModule(const char* path, std::string& reason) {
    // A broken plug-in is reported in the log, not in a box that stops a screen saver.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode);
    HMODULE module = LoadLibraryA(path);
    const DWORD error = module ? 0 : GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (!module) reason = "error " + std::to_string(error);
    return reinterpret_cast<void*>(module);
}

void TarnBackend::UnloadModule(void* module) {
    if (module) FreeLibrary(static_cast<HMODULE>(module));
}

// The module's real resources, as the resource compiler linked them in.
bool TarnBackend::FindModuleResource(void* module, const char* name, const char* type, const void** data,
                                     size_t* size) {
    HMODULE handle = module ? static_cast<HMODULE>(module) : GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(handle, name, type);
    if (!found) return false;
    HGLOBAL loaded = LoadResource(handle, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return false;
    *data = bytes;
    *size = SizeofResource(handle, found);
    return true;
}
