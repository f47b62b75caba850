#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "UndoWindowsMacros.h"
#include <string>
#include "../common/Backend.h"
#include "WideText.h"

const char* TarnBackend::ModuleSuffix() { return ".dll"; }

// A path that is not UTF-8 cannot be looked for: the open reports it.
bool TarnBackend::ModuleExists(const char* path) {
    std::wstring widePath;
    return !WideFromUtf8(path, widePath) || GetFileAttributesW(widePath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void* TarnBackend::OpenModule(const char* path, std::string& reason) {
    std::wstring widePath;
    if (!WideFromUtf8(path, widePath)) {
        reason = "its path is not valid UTF-8";
        return nullptr;
    }
    // A broken plug-in is reported in the log, not in a box that stops a screen saver.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode);
    HMODULE module = LoadLibraryW(widePath.c_str());
    const DWORD error = module ? 0 : GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (!module) reason = "error " + std::to_string(error);
    return reinterpret_cast<void*>(module);
}

void TarnBackend::CloseModule(void* module) {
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
