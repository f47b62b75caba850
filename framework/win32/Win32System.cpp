#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "Win32Names.h"
#include <cstdio>
#include <string>
#include "Win32Backend.h"

namespace {

constexpr const wchar_t* kUserFolderVariable = L"LOCALAPPDATA";
constexpr const char* kUserErrorFolder = "\\Kiva";
constexpr const char* kUserErrorFile = "\\errors.txt";

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

std::wstring Wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 1) return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], size);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

// Appends a failure line to errors.txt in the user's own folder, %LOCALAPPDATA%\Kiva (made when
// missing): an installed copy's folder is not its user's to write. False when that fails too.
bool AppendToUserErrorFile(const char* line) {
    wchar_t base[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(kUserFolderVariable, base, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    const std::string folder = Utf8(base) + kUserErrorFolder;
    if (!CreateDirectoryW(Wide(folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    // Text mode, as errors.txt beside the program is written.
    std::FILE* file = _wfopen(Wide(folder + kUserErrorFile).c_str(), L"a");
    if (!file) return false;
    const bool written = std::fputs(line, file) >= 0;
    return std::fclose(file) == 0 && written;
}

class Win32 : public System {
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

    void ShowErrorBox(const char* text, const char* caption) override {
        if (MessageBoxA(nullptr, text ? text : "", caption ? caption : "", MB_OK | MB_ICONERROR) != 0) return;
        // No box (no desktop): the report must still reach someone.
        std::fprintf(stderr, "%s\n%s\n", caption ? caption : "", text ? text : "");
        std::fflush(stderr);
    }

    bool FindTopLevelWindow(const char* title) override { return title && FindWindowA(nullptr, title) != nullptr; }

    void ShowCursor(bool show) override { ::ShowCursor(show ? TRUE : FALSE); }

    void* GetModuleHandle() override { return GetModuleHandleA(nullptr); }

    void KeepFailureLine(const char* line, bool written) override {
        if (written || !line || AppendToUserErrorFile(line)) return;
        // Nowhere on disk: the error stream is the last place left.
        std::fputs(line, stderr);
    }

    // Windows shows one instance across all monitors.
    unsigned RandomSeedSalt() override { return 0; }
};

}  // namespace

System* Win32System() {
    static Win32* theSystem = new Win32;
    return theSystem;
}
