#include "InputBase.h"
#include <cstdlib>

namespace {
// Set to trace every key and pointer event the listeners get (diagnosis and end-to-end tests).
constexpr const char* kTraceVariable = "TARN_TRACE_INPUT";
}  // namespace

// The range test comes first because keyDownCount has 256 entries; code 0 counts as no key.
bool InputBase::IsKeyDown(int keyCode) { return keyCode > 0 && keyCode < kVirtualKeys && keyDownCount[keyCode] > 0; }

void InputBase::AddListener(Pointer<InputListener> listener) {
    if (listener) listeners.push_back(listener);
    // The variable is read here, so tracing cannot start before the first AddListener call.
    trace = std::getenv(kTraceVariable) != nullptr;
}

void InputBase::GetPointerPosition(int& x, int& y) {
    x = pointerX;
    y = pointerY;
}

void InputBase::ButtonEvent(bool first, bool down) {
    if (first) firstButton = down;
    else secondButton = down;
}

void InputBase::ReleaseKeys() {
    firstButton = secondButton = false;
    // Each held key is let go as its own release would, so a listener that counts what is held
    // is not left with keys that went up in another window.
    for (int key = 0; key < kVirtualKeys; ++key) {
        if (keyDownCount[key] == 0) continue;
        keyDownCount[key] = 0;
        NotifyKey(kInputKeyReleased, key);
    }
}

void InputBase::NotifyKey(int kind, int keyCode) {
    if (trace) Tarn::GetDebugger()->Print("input: key %d %d\n", kind, keyCode);
    // Looping over a copy lets a listener add others or clear the list during the call; the copied
    // pointers are the ones called.
    std::vector<Pointer<InputListener>> current = listeners;
    for (const Pointer<InputListener>& listener : current) listener->OnKey(kind, keyCode);
}

void InputBase::NotifyPointer() {
    if (trace) Tarn::GetDebugger()->Print("input: pointer %d %d\n", pointerX, pointerY);
    std::vector<Pointer<InputListener>> current = listeners;
    for (const Pointer<InputListener>& listener : current) listener->OnPointer(kInputPointerMoved, pointerX, pointerY);
}

void InputBase::ForgetAll() {
    listeners.clear();
    ReleaseKeys();
    pointerX = pointerY = 0;
}
