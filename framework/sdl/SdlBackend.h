#pragma once
#include <vector>
#include "tarn/Tarn.h"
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

class SdlInput : public Input {
public:
    bool IsKeyDown(int keyCode) override;
    bool IsFirstButtonDown() override { return firstButton; }
    bool IsSecondButtonDown() override { return secondButton; }
    void AddListener(Pointer<InputListener> listener) override;
    void GetPointerPosition(int& x, int& y) override;

    void HandleEvent(const SDL_Event& event);
    // Relative pointer motion for the shown window, so turning never stops at the screen's edge.
    void Capture();
    void Uncapture();
    // Drops listeners and all key, button and pointer state.
    void Reset();

private:
    static constexpr int kScancodes = 512;  // SDL_NUM_SCANCODES
    static constexpr int kVirtualKeys = 256;
    std::vector<Pointer<InputListener>> listeners;
    bool scancodeDown[kScancodes] = {};
    unsigned char scancodeKey[kScancodes] = {};  // the virtual key each held scancode went down as
    int keyDownCount[kVirtualKeys] = {};         // both Shift keys are one virtual key
    bool firstButton = false;
    bool secondButton = false;
    bool relative = false;
    bool trace = false;
    int pointerX = 0;
    int pointerY = 0;
};

SdlWindow& TheSdlWindow();
SdlInput& TheSdlInput();

// The Windows virtual-key code of an SDL key (scancode, keycode); 0 when none.
int VirtualKeyFromSdl(int scancode, int keycode);

// The operating-system services on Linux.
System* LinuxSystem();
