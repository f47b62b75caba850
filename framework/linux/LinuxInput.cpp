/*
 * Turns SDL's keyboard, mouse and focus events into virtual-key counts, a pointer position and
 * listener notifications, with the counts and position kept in the InputBase part of the object.
 * HandleEvent updates that state before it notifies, so a listener that reads it back sees the new
 * values. Capture and Uncapture switch how motion events are read: as steps added to the last
 * position, or as positions in the window. Reset leaves capture before it forgets the held keys.
 */
#include <SDL.h>
#include "LinuxBackend.h"

LinuxInput& TheLinuxInput() {
    static LinuxInput* theInput = new LinuxInput;  // never destroyed, like the window
    return *theInput;
}

namespace {

// Several scancodes may name one virtual key, as both Enter keys do, but a scancode listed twice
// would only ever give its first entry.
struct NamedKey {
    SDL_Scancode scancode;
    int virtualKey;
};

// Keys other than letters and digits, by position: the keypad so that Num Lock does not turn 8
// into an arrow.
constexpr NamedKey kNamedKeys[] = {
    {SDL_SCANCODE_KP_0, VirtualKey::Numpad0},
    {SDL_SCANCODE_KP_1, VirtualKey::Numpad1},
    {SDL_SCANCODE_KP_2, VirtualKey::Numpad2},
    {SDL_SCANCODE_KP_3, VirtualKey::Numpad3},
    {SDL_SCANCODE_KP_4, VirtualKey::Numpad4},
    {SDL_SCANCODE_KP_5, VirtualKey::Numpad5},
    {SDL_SCANCODE_KP_6, VirtualKey::Numpad6},
    {SDL_SCANCODE_KP_7, VirtualKey::Numpad7},
    {SDL_SCANCODE_KP_8, VirtualKey::Numpad8},
    {SDL_SCANCODE_KP_9, VirtualKey::Numpad9},
    {SDL_SCANCODE_KP_MULTIPLY, VirtualKey::Multiply},
    {SDL_SCANCODE_KP_PLUS, VirtualKey::Add},
    {SDL_SCANCODE_KP_MINUS, VirtualKey::Subtract},
    {SDL_SCANCODE_KP_PERIOD, VirtualKey::Decimal},
    {SDL_SCANCODE_KP_DIVIDE, VirtualKey::Divide},
    {SDL_SCANCODE_KP_ENTER, VirtualKey::Return},
    {SDL_SCANCODE_F1, VirtualKey::F1},
    {SDL_SCANCODE_F2, VirtualKey::F2},
    {SDL_SCANCODE_F3, VirtualKey::F3},
    {SDL_SCANCODE_F4, VirtualKey::F4},
    {SDL_SCANCODE_F5, VirtualKey::F5},
    {SDL_SCANCODE_F6, VirtualKey::F6},
    {SDL_SCANCODE_F7, VirtualKey::F7},
    {SDL_SCANCODE_F8, VirtualKey::F8},
    {SDL_SCANCODE_F9, VirtualKey::F9},
    {SDL_SCANCODE_F10, VirtualKey::F10},
    {SDL_SCANCODE_F11, VirtualKey::F11},
    {SDL_SCANCODE_F12, VirtualKey::F12},
    {SDL_SCANCODE_BACKSPACE, VirtualKey::Back},
    {SDL_SCANCODE_TAB, VirtualKey::Tab},
    {SDL_SCANCODE_RETURN, VirtualKey::Return},
    {SDL_SCANCODE_LSHIFT, VirtualKey::Shift},
    {SDL_SCANCODE_RSHIFT, VirtualKey::Shift},
    {SDL_SCANCODE_LCTRL, VirtualKey::Control},
    {SDL_SCANCODE_RCTRL, VirtualKey::Control},
    {SDL_SCANCODE_LALT, VirtualKey::Alt},
    {SDL_SCANCODE_RALT, VirtualKey::Alt},
    {SDL_SCANCODE_PAUSE, VirtualKey::Pause},
    {SDL_SCANCODE_ESCAPE, VirtualKey::Escape},
    {SDL_SCANCODE_SPACE, VirtualKey::Space},
    {SDL_SCANCODE_PAGEUP, VirtualKey::PageUp},
    {SDL_SCANCODE_PAGEDOWN, VirtualKey::PageDown},
    {SDL_SCANCODE_END, VirtualKey::End},
    {SDL_SCANCODE_HOME, VirtualKey::Home},
    {SDL_SCANCODE_LEFT, VirtualKey::Left},
    {SDL_SCANCODE_UP, VirtualKey::Up},
    {SDL_SCANCODE_RIGHT, VirtualKey::Right},
    {SDL_SCANCODE_DOWN, VirtualKey::Down},
    {SDL_SCANCODE_INSERT, VirtualKey::Insert},
    {SDL_SCANCODE_DELETE, VirtualKey::Delete},
};

}  // namespace

// The keycode is tried first and the position only afterwards. With SDLK_c, 'A' + 2 gives 67, the
// code of 'C', wherever the layout puts that key.
int VirtualKeyFromSdl(int scancode, int keycode) {
    // Letters and digits follow the keyboard layout, as Windows' virtual keys do.
    if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return '0' + (keycode - SDLK_0);
    // Keypad digits get here because SDL gives them keycodes of their own, outside the digit range
    // above.
    for (const NamedKey& named : kNamedKeys)
        if (named.scancode == scancode) return named.virtualKey;
    return 0;
}

void LinuxInput::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int scancode = event.key.keysym.scancode;
        bool down = event.type == SDL_KEYDOWN;
        int key = VirtualKeyFromSdl(scancode, event.key.keysym.sym);
        // Must come before the scancode is used as an index into the two tables.
        if (scancode < 0 || scancode >= kScancodes) return;
        // The release counts against the key the press went down as, even if the layout changed.
        if (down && !scancodeDown[scancode] && key) {
            scancodeDown[scancode] = true;
            scancodeKey[scancode] = static_cast<unsigned char>(key);
            ++keyDownCount[key];
        } else if (!down && scancodeDown[scancode]) {
            scancodeDown[scancode] = false;
            // A key pressed as Y and released as Z after a layout switch still lowers Y's count,
            // and the listeners hear of Y's release.
            key = scancodeKey[scancode];
            if (keyDownCount[key] > 0) --keyDownCount[key];
        }
        if (!key) return;
        // Auto-repeat sends further key-down events for a held key: they leave the count alone but
        // are passed on as presses.
        NotifyKey(down ? kInputKeyPressed : kInputKeyReleased, key);
        break;
    }
    case SDL_MOUSEMOTION: {
        // Steps add up without a limit: from x = 1910 a step of 30 gives 1940, even in a window
        // 1920 wide.
        if (relative) {
            pointerX += event.motion.xrel;
            pointerY += event.motion.yrel;
        } else {
            pointerX = event.motion.x;
            pointerY = event.motion.y;
        }
        NotifyPointer();
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (event.button.button == SDL_BUTTON_LEFT) ButtonEvent(true, down);
        if (event.button.button == SDL_BUTTON_RIGHT) ButtonEvent(false, down);
        break;
    }
    case SDL_WINDOWEVENT:
        // Keys held while the focus left would otherwise stay down for ever.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // A flag left set would make the key's next press look like a repeat, and it would go
            // uncounted.
            for (int i = 0; i < kScancodes; ++i) scancodeDown[i] = false;
            ReleaseKeys();
        }
        break;
    default: break;
    }
}

void LinuxInput::Capture() {
    // Gives the relative steps their starting point, so the position does not jump when capture
    // begins.
    SDL_GetMouseState(&pointerX, &pointerY);
    // Warping back to the centre after each move, rather than raw device motion: pointer warps
    // (remote desktops, xdotool, tablets in absolute mode) then still turn the view.
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "1");
    // On failure relative stays false, and motion events go on being read as window positions.
    relative = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    if (!relative) Tarn::GetDebugger()->Print("Relative pointer motion unavailable: %s\n", SDL_GetError());
}

void LinuxInput::Uncapture() {
    if (relative) SDL_SetRelativeMouseMode(SDL_FALSE);
    relative = false;
}

void LinuxInput::Reset() {
    Uncapture();
    // scancodeKey needs no clearing: an entry is read only while its flag is set, and each counted
    // press writes it anew.
    for (int i = 0; i < kScancodes; ++i) scancodeDown[i] = false;
    ForgetAll();
}
