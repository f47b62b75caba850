#pragma once
#include "tarn/Tarn.h"
#include "../common/InputBase.h"
#include "../common/WindowBase.h"

// Shared inside the Linux backend only. SDL types are forward-declared so that
// no SDL header spreads beyond the .cpp files.
struct SDL_Window;
union SDL_Event;

class SdlWindow : public WindowBase {
public:
    bool Create(const String& title) override;
    void Show() override;
    void Activate() override;

    bool IsOpen() const { return window != nullptr; }
    void HandleEvent(const SDL_Event& event);
    // Resize when the client size changed, Render, then the buffer swap.
    void RenderFrame();
    void Hide();
    // ReleaseGL, then the context and the window go. Listeners stay.
    void Destroy();
    SDL_Window* GetSdlWindow() const { return window; }

protected:
    bool MakeContextCurrent() override;

private:
    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
};

class SdlInput : public InputBase {
public:
    void HandleEvent(const SDL_Event& event);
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
SdlInput& TheSdlInput();

// The Windows virtual-key code of an SDL key (scancode, keycode); 0 when none.
int VirtualKeyFromSdl(int scancode, int keycode);

// The operating-system services on Linux.
System* LinuxSystem();
