#pragma once
#include "tarn/Listeners.h"
#include "tarn/Pointer.h"
#include "tarn/String.h"

// The one application window and its OpenGL context.
class Window {
public:
    virtual ~Window() = default;
    // Makes the window and its GL context (OpenGL 1.1 immediate mode and GLU,
    // double buffered, 24-bit depth). False, without throwing, when either
    // cannot be made. Listeners get InitialiseGL once the context is ready and
    // Resize with the client size before the first Render.
    virtual bool Create(const String& title) = 0;
    virtual void Show() = 0;
    virtual void Activate() = 0;
    virtual void AddListener(Pointer<WindowListener> listener) = 0;
    // Asks the message loop to end after the current frame.
    virtual void Close() = 0;
};

// Keyboard and pointer state and events.
class Input {
public:
    virtual ~Input() = default;
    virtual bool IsKeyDown(int keyCode) = 0;
    virtual bool IsFirstButtonDown() = 0;   // left button
    virtual bool IsSecondButtonDown() = 0;  // right button
    virtual void AddListener(Pointer<InputListener> listener) = 0;
    // The pointer's position in pixels. Relative motion keeps accumulating past
    // the screen's edges, so turning the view never stops there.
    virtual void GetPointerPosition(int& x, int& y) = 0;
    // Can keys reach the listeners at all? Not where another program holds the keyboard.
    virtual bool KeysReachListeners() { return true; }
};

// Windows virtual-key codes used by the system.
namespace VirtualKey {
enum : int {
    Shift = 16,
    Escape = 27,
    PageUp = 33,
    PageDown = 34,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Numpad0 = 96,
    Numpad2 = 98,
    Numpad4 = 100,
    Numpad6 = 102,
    Numpad8 = 104,
    Add = 107,
    Subtract = 109,
    A = 'A',
    D = 'D',
    P = 'P',
    S = 'S',
    W = 'W',
};
}
