#pragma once
#include <string>
#include "tarn/Tarn.h"
#include "../common/InputBase.h"
#include "../common/SystemBase.h"
#include "../common/WindowBase.h"

// Shared inside the Linux backend only. SDL types are forward-declared so that
// no SDL header spreads beyond the .cpp files.
struct SDL_Window;
union SDL_Event;

// The program's own window: SDL's, with its GL context (LinuxWindow.cpp).
class LinuxWindow : public WindowBase {
public:
    bool Create(const String& title) override;
    void Show() override;
    void Activate() override;

    bool IsOpen() const override { return window != nullptr; }
    void PumpEvents() override;
    void HandleEvent(const SDL_Event& event);
    void Hide() override;

protected:
    bool MakeContextCurrent() override;
    bool DrawableSize(int& width, int& height) override;
    void PresentFrame() override;
    bool TakeExposure() override;
    void ReleaseInput() override;
    void DestroyContextAndWindow() override;

private:
    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
    bool exposed = false;
};

// The keys and the pointer of the program's own window, from SDL's events (LinuxInput.cpp).
class LinuxInput : public InputBase {
public:
    void HandleEvent(const SDL_Event& event);
    // Relative pointer motion for the shown window, so turning never stops at the screen's edge.
    void Capture();
    void Uncapture();
    void Reset() override;

private:
    static constexpr int kScancodes = 512;  // SDL_NUM_SCANCODES
    // Both Shift keys are one virtual key: the base's table counts the scancodes holding each.
    bool scancodeDown[kScancodes] = {};
    unsigned char scancodeKey[kScancodes] = {};  // the virtual key each held scancode went down as
    bool relative = false;
};

// The operating-system services of the program on its own (LinuxSystem.cpp): an error box, one
// instance per display, the window search and the cursor are SDL's and X's. A hack's services
// (HackParts.cpp) are these but for what the saver does instead.
class LinuxSystem : public SystemBase {
public:
    bool GetModulePath(std::string& path) override;
    const char* GetProcessCommandLine() override;
    bool SetCurrentDirectory(const char* path) override;
    void OutputDebugString(const char* text) override;
    bool ClaimInstance(const char* name) override;
    bool FindTopLevelWindow(const char* title) override;
    void ShowCursor(bool show) override;
    void* GetModuleHandle() override;
    void KeepFailureLine(const char* line, bool written) override;
    bool FolderTakesFailureLines() override;
    unsigned RandomSeedSalt() override;
    bool GetUserSettingsPath(std::string& path) override;
    std::string MissingPlatformHint() override;

protected:
    bool ShowPlatformErrorBox(const char* text, const char* caption) override;

private:
    std::string BuildCommandLine();

    std::string commandLine;
};

// The hint for a missing platform.cfg of the program at that path: how the Debian package's
// deleted conffile comes back when it is the package's program, else "".
std::string PackagedPlatformHint(const std::string& program);

LinuxWindow& TheLinuxWindow();
LinuxInput& TheLinuxInput();
LinuxSystem& TheLinuxSystem();
// The screen saver's window, drawn into as a hack (HackWindow.cpp).
WindowBase& TheHackWindow();

// What one mode of the backend is made of, chosen once at start-up as a driver is: the window,
// the input and the services that TarnBackend's defaults give for the rest of the run.
struct BackendParts {
    WindowBase* window;
    InputBase* input;
    System* system;
};
// The program on its own: its SDL window, keys and pointer (LinuxBackend.cpp).
BackendParts LinuxParts();
// A screen saver's hack: the saver's window, no keys, the saver's rules (HackParts.cpp).
BackendParts HackParts();
// Puts parts in force (EnterHackMode does, for the mode it finds); LinuxParts until then.
void ChooseParts(const BackendParts& parts);

// A lost X display ends the process at once, after a line (Xlib would exit() under the audio worker).
void WatchForDisplayLoss();

// The Windows virtual-key code of an SDL key (scancode, keycode); 0 when none.
int VirtualKeyFromSdl(int scancode, int keycode);

// The system's own tree (/usr): a program whose folder lies in it (a package's /usr/lib/kiva)
// keeps no failure lines there, whoever runs it. Tests put a scratch folder in its place.
std::string& SystemFolder();
