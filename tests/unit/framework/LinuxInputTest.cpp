#include <SDL.h>
#include <gtest/gtest.h>
#include "framework/linux/LinuxBackend.h"

namespace {

SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode) {
    SDL_Event event = {};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    return event;
}

SDL_Event Button(Uint32 type, Uint8 button) {
    SDL_Event event = {};
    event.type = type;
    event.button.button = button;
    return event;
}

SDL_Event FocusLost() {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return event;
}

// Hold W and Shift and a button, Alt-Tab away: the releases go to the other window, so the
// focus loss itself lets everything go, and the camera stops. Back in the window, a press holds
// the key again.
TEST(LinuxInput, AFocusLossReleasesWhatWasHeldAndTheNextPressHoldsAgain) {
    LinuxInput input;
    input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w));
    input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    input.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    ASSERT_TRUE(input.IsKeyDown(VirtualKey::W));
    ASSERT_TRUE(input.IsKeyDown(VirtualKey::Shift));
    ASSERT_TRUE(input.IsFirstButtonDown());

    input.HandleEvent(FocusLost());
    EXPECT_FALSE(input.IsKeyDown(VirtualKey::W));
    EXPECT_FALSE(input.IsKeyDown(VirtualKey::Shift));
    EXPECT_FALSE(input.IsFirstButtonDown());

    input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w));
    EXPECT_TRUE(input.IsKeyDown(VirtualKey::W));
    input.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_W, SDLK_w));
    EXPECT_FALSE(input.IsKeyDown(VirtualKey::W));
}

}  // namespace
