#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "Win32Names.h"
#include "../common/Backend.h"
#include "Win32Text.h"

const char* TarnBackend::ModuleSuffix() { return ".dll"; }

void* TarnBackend::LoadModule(const char* path) {
    std::wstring widePath;
    if (!WideFromUtf8(path, widePath)) {
        Tarn::GetDebugger()->PrintError("Unable to load module %s: its path is not valid UTF-8\n", path);
        return nullptr;
    }
    // A plug-in that is not there is an ordinary case: it simply registers nothing.
    if (GetFileAttributesW(widePath.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    // A broken plug-in is reported in the log, not in a box that stops a screen saver.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode);
    HMODULE module = LoadLibraryW(widePath.c_str());
    const DWORD error = module ? 0 : GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (!module) Tarn::GetDebugger()->PrintError("Unable to load module %s: error %lu\n", path, error);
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
