#pragma once
#include "tarn/Window.h"

// No keys, no buttons, the pointer at rest: the camera stays put.
class StillInput : public Input {
public:
    bool IsKeyDown(int) override { return false; }
    bool IsFirstButtonDown() override { return false; }
    bool IsSecondButtonDown() override { return false; }
    void AddListener(Pointer<InputListener>) override {}
    void GetPointerPosition(int& x, int& y) override { x = y = 0; }
};
