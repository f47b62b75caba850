#include <SDL.h>
#include "HackMode.h"
#include "LinuxBackend.h"

LinuxInput& TheLinuxInput() {
    static LinuxInput* theInput = new LinuxInput;  // never destroyed, like the window
    return *theInput;
}

int VirtualKeyFromSdl(int scancode, int keycode) {
    // Letters and digits follow the keyboard layout, as Windows' virtual keys do.
    if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return '0' + (keycode - SDLK_0);
    // The keypad by position, so that Num Lock does not turn 8 into an arrow.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) return 97 + (scancode - SDL_SCANCODE_KP_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return 112 + (scancode - SDL_SCANCODE_F1);
    switch (scancode) {
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_RETURN: return 13;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return 16;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 17;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 18;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_END: return 35;
    case SDL_SCANCODE_HOME: return 36;
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_RIGHT: return 39;
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_DELETE: return 46;
    default: return 0;
    }
}

void LinuxInput::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int scancode = event.key.keysym.scancode;
        bool down = event.type == SDL_KEYDOWN;
        int key = VirtualKeyFromSdl(scancode, event.key.keysym.sym);
        if (scancode < 0 || scancode >= kScancodes) return;
        // The release counts against the key the press went down as, even if the layout changed.
        if (down && !scancodeDown[scancode] && key) {
            scancodeDown[scancode] = true;
            scancodeKey[scancode] = static_cast<unsigned char>(key);
            ++keyDownCount[key];
        } else if (!down && scancodeDown[scancode]) {
            scancodeDown[scancode] = false;
            key = scancodeKey[scancode];
            if (keyDownCount[key] > 0) --keyDownCount[key];
        }
        if (!key) return;
        NotifyKey(down ? kInputKeyPressed : kInputKeyReleased, key);
        break;
    }
    case SDL_MOUSEMOTION: {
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
            for (int i = 0; i < kScancodes; ++i) scancodeDown[i] = false;
            ReleaseKeys();
        }
        break;
    default: break;
    }
}

void LinuxInput::Capture() {
    SDL_GetMouseState(&pointerX, &pointerY);
    // Warping back to the centre after each move, rather than raw device motion: pointer warps
    // (remote desktops, xdotool, tablets in absolute mode) then still turn the view.
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "1");
    relative = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    if (!relative) Tarn::GetDebugger()->Print("Relative pointer motion unavailable: %s\n", SDL_GetError());
}

void LinuxInput::Uncapture() {
    if (relative) SDL_SetRelativeMouseMode(SDL_FALSE);
    relative = false;
}

void LinuxInput::Reset() {
    Uncapture();
    for (int i = 0; i < kScancodes; ++i) scancodeDown[i] = false;
    ForgetAll();
}

bool LinuxInput::KeysReachListeners() { return !TheHackMode().active; }
