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

// Windows virtual-key codes: those the system uses, and those the framework's input reports.
namespace VirtualKey {
enum : int {
    Back = 8,
    Tab = 9,
    Return = 13,
    Shift = 16,
    Control = 17,
    Alt = 18,  // VK_MENU
    Pause = 19,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
    Numpad0 = 96,
    Numpad1 = 97,
    Numpad2 = 98,
    Numpad3 = 99,
    Numpad4 = 100,
    Numpad5 = 101,
    Numpad6 = 102,
    Numpad7 = 103,
    Numpad8 = 104,
    Numpad9 = 105,
    Multiply = 106,
    Add = 107,
    Subtract = 109,
    Decimal = 110,
    Divide = 111,
    F1 = 112,
    F2 = 113,
    F3 = 114,
    F4 = 115,
    F5 = 116,
    F6 = 117,
    F7 = 118,
    F8 = 119,
    F9 = 120,
    F10 = 121,
    F11 = 122,
    F12 = 123,
    // Letters and digits are their upper-case ASCII codes.
    A = 'A',
    D = 'D',
    P = 'P',
    S = 'S',
    W = 'W',
};
}
