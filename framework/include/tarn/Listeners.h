#pragma once
#include "tarn/BaseObject.h"

// Window callbacks, all on the main thread with the GL context current.
class WindowListener : public virtual BaseObject {
public:
    virtual void InitialiseGL() = 0;
    virtual void ReleaseGL() = 0;
    virtual void Render() = 0;
    virtual void Resize(int width, int height) = 0;
};

// Input event kinds the framework reports.
enum InputEventKind {
    kInputKeyPressed = 1,     // OnKey: a key went down (auto-repeat included)
    kInputKeyReleased = 2,    // OnKey: a key went up
    kInputPointerMoved = 10,  // OnPointer: the pointer moved
};

// Input callbacks, on the main thread. Key codes are Windows virtual-key codes.
class InputListener : public virtual BaseObject {
public:
    virtual void OnKey(int kind, int keyCode) = 0;
    virtual void OnPointer(int kind, int x, int y) = 0;
};
