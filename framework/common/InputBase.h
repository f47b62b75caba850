#pragma once
#include <vector>
#include "tarn/Tarn.h"

// What each platform's input has in common: the listeners and their trace, the
// virtual-key state table, the buttons and the pointer position, which
// relative motion keeps moving past the screen's edges.
class InputBase : public Input {
public:
    bool IsKeyDown(int keyCode) override;
    bool IsFirstButtonDown() override { return firstButton; }
    bool IsSecondButtonDown() override { return secondButton; }
    void AddListener(Pointer<InputListener> listener) override;
    void GetPointerPosition(int& x, int& y) override;

    void ButtonEvent(bool first, bool down);
    // The window lost the focus: nothing stays held, and the listeners hear each key's release.
    void ReleaseKeys();
    // Drops listeners and all key, button and pointer state.
    virtual void Reset() = 0;

protected:
    static constexpr int kVirtualKeys = 256;

    // Tells the listeners of a key (kInputKeyPressed or kInputKeyReleased).
    void NotifyKey(int kind, int keyCode);
    // Tells the listeners the pointer is now at (pointerX, pointerY).
    void NotifyPointer();
    // Drops listeners and all key, button and pointer state.
    void ForgetAll();

    int keyDownCount[kVirtualKeys] = {};  // how many keys hold each virtual key down
    int pointerX = 0;
    int pointerY = 0;

private:
    std::vector<Pointer<InputListener>> listeners;
    bool firstButton = false;
    bool secondButton = false;
    bool trace = false;
};
