#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "UndoWindowsMacros.h"
#include "PreviewMode.h"
#include "Win32Backend.h"

Win32Input& TheWin32Input() {
    static Win32Input* theInput = new Win32Input;  // never destroyed, like the window
    return *theInput;
}

bool Win32Input::KeysReachListeners() { return !ThePreviewMode().active; }

void Win32Input::KeyEvent(int keyCode, bool down) {
    if (keyCode <= 0 || keyCode >= kVirtualKeys) return;
    // Repeats do not add up: one release lets the key go.
    keyDownCount[keyCode] = down ? 1 : 0;
    NotifyKey(down ? kInputKeyPressed : kInputKeyReleased, keyCode);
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
    NotifyPointer();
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

void Win32Input::Reset() {
    Uncapture();
    ForgetAll();
}
