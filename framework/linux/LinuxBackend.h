#pragma once
#include <string>
#include "tarn/Tarn.h"
#include "../common/InputBase.h"
#include "../common/WindowBase.h"

// Shared inside the Linux backend only. SDL types are forward-declared so that
// no SDL header spreads beyond the .cpp files.
struct SDL_Window;
union SDL_Event;

// What the Linux message loop drives: the program's own SDL window, or in hack mode the
// screen saver's window.
using LinuxWindow = WindowBase;

class SdlWindow : public LinuxWindow {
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
    void ReleaseInput() override;
    void DestroyContextAndWindow() override;

private:
    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
};

class LinuxInput : public InputBase {
public:
    void HandleEvent(const SDL_Event& event);
    // Not in hack mode: the saver holds the keyboard.
    bool KeysReachListeners() override;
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

SdlWindow& TheSdlWindow();
// The screen saver's window, drawn into as a hack (HackWindow.cpp).
LinuxWindow& TheHackWindow();
LinuxInput& TheLinuxInput();
// The window in force: the saver's in hack mode, else the SDL one.
LinuxWindow& TheLinuxWindow();

// A lost X display ends the process at once, after a line (Xlib would exit() under the audio worker).
void WatchForDisplayLoss();

// The Windows virtual-key code of an SDL key (scancode, keycode); 0 when none.
int VirtualKeyFromSdl(int scancode, int keycode);

// The operating-system services on Linux.
System* LinuxSystem();
// The system's own tree (/usr): a program whose folder lies in it (a package's /usr/lib/kiva)
// keeps no failure lines there, whoever runs it. Tests put a scratch folder in its place.
std::string& SystemFolder();
