#pragma once
#include "tarn/Tarn.h"
#include "../common/InputBase.h"
#include "../common/WindowBase.h"

// Shared inside the Linux backend only. SDL types are forward-declared so that
// no SDL header spreads beyond the .cpp files.
struct SDL_Window;
union SDL_Event;

// What the Linux message loop drives: the program's own SDL window, or in hack mode the
// screen saver's window.
class LinuxWindow : public WindowBase {
public:
    virtual bool IsOpen() const = 0;
    // Takes the window system's events: input for the listeners, close requests, size changes.
    virtual void PumpEvents() = 0;
    // Resize when the client size changed, Render, then the buffer swap.
    virtual void RenderFrame() = 0;
    // Is there anything to draw into? Not while a saver's window is unmapped.
    virtual bool Drawable() const { return true; }
    // While it is not: sleeps until the window system sends something or a quit signal comes.
    virtual void WaitForEvents() {}
    virtual void Hide() = 0;
    // ReleaseGL, then the context (and a window of our own) go. Listeners stay.
    virtual void Destroy() = 0;
};

class SdlWindow : public LinuxWindow {
public:
    bool Create(const String& title) override;
    void Show() override;
    void Activate() override;

    bool IsOpen() const override { return window != nullptr; }
    void PumpEvents() override;
    void HandleEvent(const SDL_Event& event);
    void RenderFrame() override;
    void Hide() override;
    void Destroy() override;

protected:
    bool MakeContextCurrent() override;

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
    // Drops listeners and all key, button and pointer state.
    void Reset();

private:
    static constexpr int kScancodes = 512;  // SDL_NUM_SCANCODES
    // Both Shift keys are one virtual key: the base's table counts the scancodes holding each.
    bool scancodeDown[kScancodes] = {};
    unsigned char scancodeKey[kScancodes] = {};  // the virtual key each held scancode went down as
    bool relative = false;
};

SdlWindow& TheSdlWindow();
LinuxInput& TheLinuxInput();
// The window in force: the saver's in hack mode, else the SDL one.
LinuxWindow& TheLinuxWindow();

// A lost X display ends the process at once, after a line (Xlib would exit() under the audio worker).
void WatchForDisplayLoss();

// The Windows virtual-key code of an SDL key (scancode, keycode); 0 when none.
int VirtualKeyFromSdl(int scancode, int keycode);

// The operating-system services on Linux.
System* LinuxSystem();
