#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "Win32Names.h"
#include "../common/SystemBase.h"
#include "Win32Backend.h"

namespace {

class Win32 : public SystemBase {
public:
    size_t GetModulePath(char* buffer, size_t size) override {
        if (!buffer || size == 0) return 0;
        const DWORD capacity = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
        DWORD written = GetModuleFileNameA(nullptr, buffer, capacity);
        // A path cut to fit is not always terminated (older systems).
        if (written >= capacity) written = capacity - 1;
        buffer[written] = '\0';
        return written;
    }

    const char* GetProcessCommandLine() override { return GetCommandLineA(); }

    bool SetCurrentDirectory(const char* path) override { return path && SetCurrentDirectoryA(path); }

    void OutputDebugString(const char* text) override {
        if (text) OutputDebugStringA(text);
    }

    bool ShowPlatformErrorBox(const char* text, const char* caption) override {
        return MessageBoxA(nullptr, text ? text : "", caption ? caption : "", MB_OK | MB_ICONERROR) != 0;
    }

    bool FindTopLevelWindow(const char* title) override { return title && FindWindowA(nullptr, title) != nullptr; }

    void ShowCursor(bool show) override { ::ShowCursor(show ? TRUE : FALSE); }

    void* GetModuleHandle() override { return GetModuleHandleA(nullptr); }
};

}  // namespace

System* Win32System() {
    static Win32* theSystem = new Win32;
    return theSystem;
}
