#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "UndoWindowsMacros.h"
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include "../common/Backend.h"
#include "../common/SystemBase.h"
#include "PreviewMode.h"
#include "Win32Backend.h"
#include "WideText.h"

namespace {

constexpr const wchar_t* kUserFolderVariable = L"LOCALAPPDATA";
constexpr const char* kUserErrorFolder = "\\Kiva";
constexpr const char* kUserErrorFile = "\\errors.txt";
constexpr const wchar_t* kUserSettingsVariable = L"APPDATA";
constexpr const char* kUserSettingsFile = "\\Kiva\\platform.cfg";

// Appends a failure line to errors.txt in the user's own folder, %LOCALAPPDATA%\Kiva (made when
// missing): an installed copy's folder is not its user's to write. False when that fails too.
bool AppendToUserErrorFile(const char* line) {
    wchar_t base[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(kUserFolderVariable, base, MAX_PATH);
    std::string folder;
    if (length == 0 || length >= MAX_PATH || !Utf8FromWide(base, folder)) return false;
    folder += kUserErrorFolder;
    std::wstring wideFolder, wideFile;
    if (!WideFromUtf8(folder.c_str(), wideFolder) || !WideFromUtf8((folder + kUserErrorFile).c_str(), wideFile))
        return false;
    if (!CreateDirectoryW(wideFolder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    // Text mode, as errors.txt beside the program is written.
    std::FILE* file = _wfopen(wideFile.c_str(), L"a");
    if (!file) return false;
    const bool written = std::fputs(line, file) >= 0;
    return std::fclose(file) == 0 && written;
}

class Win32 : public SystemBase {
public:
    bool GetModulePath(std::string& path) override {
        // A path that fills the buffer has been cut (older systems do not say so otherwise).
        std::wstring wide(MAX_PATH, L'\0');
        for (;;) {
            SetLastError(ERROR_SUCCESS);
            const DWORD written = GetModuleFileNameW(nullptr, &wide[0], static_cast<DWORD>(wide.size()));
            if (written == 0) return false;
            if (written < wide.size() && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
                wide.resize(written);
                break;
            }
            if (wide.size() >= kLongestPath) return false;
            wide.resize(wide.size() * 2);
        }
        return Utf8FromWide(wide.c_str(), path);
    }

    const char* GetProcessCommandLine() override {
        if (!commandLineRead) {
            commandLineRead = true;
            if (!Utf8FromWide(GetCommandLineW(), commandLine)) commandLine.clear();
        }
        return commandLine.c_str();
    }

    bool SetCurrentDirectory(const char* path) override {
        std::wstring wide;
        return WideFromUtf8(path, wide) && SetCurrentDirectoryW(wide.c_str());
    }

    void OutputDebugString(const char* text) override {
        if (text) OutputDebugStringA(text);
    }

    bool ShowPlatformErrorBox(const char* text, const char* caption) override {
        // A preview is a picture in someone else's dialog: no box of its own over it.
        if (ThePreviewMode().active) return false;
        return MessageBoxA(nullptr, text ? text : "", caption ? caption : "", MB_OK | MB_ICONERROR) != 0;
    }

    bool ClaimInstance(const char* name) override {
        // A preview is not the running display: a display started beside it must show.
        if (ThePreviewMode().active) return true;
        std::wstring wide;
        // "Local\\": one instance per session, as the window search sees only its own desktop.
        if (!name || !WideFromUtf8((std::string("Local\\") + name).c_str(), wide)) return true;
        // The mutex is never owned: its existence is the claim, held until the process ends.
        HANDLE claim = CreateMutexW(nullptr, FALSE, wide.c_str());
        const DWORD error = GetLastError();
        if (claim && error == ERROR_ALREADY_EXISTS) {
            CloseHandle(claim);
            return false;
        }
        // Made by another user's process in this session, which we may not open.
        if (!claim) return error != ERROR_ACCESS_DENIED;
        return true;
    }

    // A preview draws whether the display runs or not.
    bool FindTopLevelWindow(const char* title) override {
        return !ThePreviewMode().active && title && FindWindowA(nullptr, title) != nullptr;
    }

    // The cursor over the dialog is the dialog's.
    void ShowCursor(bool show) override {
        if (!ThePreviewMode().active) ::ShowCursor(show ? TRUE : FALSE);
    }

    void* GetModuleHandle() override { return GetModuleHandleA(nullptr); }

    void KeepFailureLine(const char* line, bool written) override {
        if (written || !line || AppendToUserErrorFile(line)) return;
        // Nowhere on disk: the error stream is the last place left.
        std::fputs(line, stderr);
    }

    // Windows shows one instance across all monitors.
    unsigned RandomSeedSalt() override { return 0; }

    // The user's roaming folder, where the user's own settings follow them from machine to machine.
    bool GetUserSettingsPath(std::string& path) override {
        wchar_t base[MAX_PATH];
        const DWORD length = GetEnvironmentVariableW(kUserSettingsVariable, base, MAX_PATH);
        if (length == 0 || length >= MAX_PATH || !Utf8FromWide(base, path)) return false;
        path += kUserSettingsFile;
        return true;
    }

    bool ApplyCommandLineSettings(PlatformSettings& settings, std::string&) override {
        if (ThePreviewMode().active) ApplyPreviewSettings(settings);
        return true;
    }

private:
    // The longest path Windows has (in UTF-16 units, with the terminating zero).
    static constexpr size_t kLongestPath = 32768;
    bool commandLineRead = false;
    std::string commandLine;
};

}  // namespace

System* Win32System() {
    static Win32* theSystem = new Win32;
    return theSystem;
}

namespace {

class Win32OpenedFile : public TarnBackend::OpenedFile {
public:
    explicit Win32OpenedFile(int descriptor) : fd(descriptor) {}
    ~Win32OpenedFile() override { _close(fd); }
    bool Regular(unsigned long long& size) override {
        // A name such as CON, or a pipe, opens a device, whose reads would wait for input.
        if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) return false;
        struct _stat64 info;
        if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return false;
        size = static_cast<unsigned long long>(info.st_size);
        return true;
    }
    long Read(char* buffer, size_t size) override { return _read(fd, buffer, static_cast<unsigned>(size)); }

private:
    int fd;
};

}  // namespace

std::unique_ptr<TarnBackend::OpenedFile> TarnBackend::OpenWithoutWaiting(const char* path, std::string& reason) {
    std::wstring wide;
    if (!WideFromUtf8(path, wide)) {
        reason = std::strerror(EINVAL);
        return nullptr;
    }
    const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<Win32OpenedFile>(fd);
}

// Windows has no FIFO or device under a folder's file name, and a folder cannot be opened for
// appending: the text-mode append errors.txt has always had.
bool TarnBackend::AppendWithoutWaiting(const char* path, const char* text) {
    std::FILE* file = std::fopen(path, "a");
    if (!file) return false;
    const bool written = std::fputs(text, file) >= 0;
    return std::fclose(file) == 0 && written;
}
