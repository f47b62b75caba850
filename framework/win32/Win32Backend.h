#pragma once
#include "tarn/Tarn.h"
#include "../common/InputBase.h"
#include "../common/WindowBase.h"

// Shared inside the Windows backend only. The handle types are forward-declared
// as windows.h has them, so that windows.h stays in the .cpp files.
struct HWND__;
struct HDC__;
struct HGLRC__;

class Win32Window : public WindowBase {
public:
    bool Create(const String& title) override;
    void Show() override;
    void Activate() override;

    bool IsOpen() const override { return window != nullptr; }
    // The thread's messages, for the window procedure; WM_QUIT closes.
    void PumpEvents() override;
    void Hide() override;
    // From the window procedure: the window is being closed (WM_CLOSE).
    void RequestClose() { closeRequested = true; }

protected:
    bool MakeContextCurrent() override;
    bool DrawableSize(int& width, int& height) override;
    void PresentFrame() override;
    void ReleaseInput() override;
    void DestroyContextAndWindow() override;

private:
    void ReleaseContext();

    HWND__* window = nullptr;
    HDC__* deviceContext = nullptr;
    HGLRC__* context = nullptr;
};

class Win32Input : public InputBase {
public:
    // Not in a preview: the dialog holds the keyboard.
    bool KeysReachListeners() override;
    // A key went down (repeats included) or up: a virtual-key code.
    void KeyEvent(int keyCode, bool down);
    // The pointer is at (x, y) in client pixels.
    void PointerEvent(int x, int y);
    // Relative pointer motion for the shown window: the cursor is held at the
    // client's centre and each move away from it adds to the position, so
    // turning never stops at the screen's edge.
    void Capture(HWND__* window);
    void Uncapture();
    void Reset() override;

private:
    void Recentre();

    HWND__* captured = nullptr;
    int heldX = 0;  // where the cursor is, in client pixels, while captured
    int heldY = 0;
};

Win32Window& TheWin32Window();
// The preview's child window in the Screen Saver dialog (PreviewWindow.cpp).
WindowBase& ThePreviewWindow();
Win32Input& TheWin32Input();

// With the window's device context: its pixel format set, then a GL context made current on it.
// nullptr, with the system's error code, when either cannot be had.
HGLRC__* MakeGLContext(HDC__* deviceContext);
// The driver's swap interval for the current context: true when it took it.
bool SetWglSwapInterval(int interval);

// The operating-system services on Windows.
System* Win32System();
