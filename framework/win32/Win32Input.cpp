#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "Win32Names.h"
#include <cstdlib>
#include "Win32Backend.h"

namespace {
// Set to trace every key and pointer event the listeners get (diagnosis and Wine tests).
constexpr const char* kTraceVariable = "TARN_TRACE_INPUT";
}  // namespace

Win32Input& TheWin32Input() {
    static Win32Input* theInput = new Win32Input;  // never destroyed, like the window
    return *theInput;
}

bool Win32Input::IsKeyDown(int keyCode) { return keyCode > 0 && keyCode < kVirtualKeys && keyDown[keyCode]; }

void Win32Input::AddListener(Pointer<InputListener> listener) {
    if (listener) listeners.push_back(listener);
    trace = std::getenv(kTraceVariable) != nullptr;
}

void Win32Input::GetPointerPosition(int& x, int& y) {
    x = pointerX;
    y = pointerY;
}

void Win32Input::KeyEvent(int keyCode, bool down) {
    if (keyCode <= 0 || keyCode >= kVirtualKeys) return;
    keyDown[keyCode] = down;
    const int kind = down ? kInputKeyPressed : kInputKeyReleased;
    if (trace) Tarn::GetDebugger()->Print("input: key %d %d\n", kind, keyCode);
    std::vector<Pointer<InputListener>> current = listeners;
    for (const Pointer<InputListener>& listener : current) listener->OnKey(kind, keyCode);
}

void Win32Input::PointerEvent(int x, int y) {
    if (captured) {
        // Our own re-centring comes back as a move to where the cursor already is: no motion.
        const int dx = x - heldX;
        const int dy = y - heldY;
        if (dx == 0 && dy == 0) return;
        pointerX += dx;
        pointerY += dy;
        heldX = x;
        heldY = y;
        // Only while ours: another program's pointer is not to be held.
        if (GetForegroundWindow() == captured) Recentre();
    } else {
        pointerX = x;
        pointerY = y;
    }
    if (trace) Tarn::GetDebugger()->Print("input: pointer %d %d\n", pointerX, pointerY);
    std::vector<Pointer<InputListener>> current = listeners;
    for (const Pointer<InputListener>& listener : current) listener->OnPointer(kInputPointerMoved, pointerX, pointerY);
}

void Win32Input::ButtonEvent(bool first, bool down) {
    if (first)
        firstButton = down;
    else
        secondButton = down;
}

void Win32Input::Capture(HWND__* window) {
    if (!window) return;
    POINT at;
    if (GetCursorPos(&at) && ScreenToClient(window, &at)) {
        pointerX = heldX = at.x;
        pointerY = heldY = at.y;
    }
    captured = window;
    Recentre();
}

void Win32Input::Recentre() {
    RECT client;
    if (!captured || !GetClientRect(captured, &client)) return;
    POINT centre = {(client.right - client.left) / 2, (client.bottom - client.top) / 2};
    heldX = centre.x;
    heldY = centre.y;
    ClientToScreen(captured, &centre);
    SetCursorPos(centre.x, centre.y);
}

void Win32Input::Uncapture() { captured = nullptr; }

void Win32Input::ReleaseKeys() {
    for (bool& key : keyDown) key = false;
    firstButton = secondButton = false;
}

void Win32Input::Reset() {
    Uncapture();
    listeners.clear();
    ReleaseKeys();
    pointerX = pointerY = 0;
}
