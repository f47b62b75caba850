#include <SDL.h>
#include <gtest/gtest.h>
#include <utility>
#include <vector>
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

// What the input tells its listeners, in order.
class KeyLog : public InputListener {
public:
    void OnKey(int kind, int keyCode) override { events.push_back({kind, keyCode}); }
    void OnPointer(int, int, int) override {}
    std::vector<std::pair<int, int>> events;
};

// Hold W and Shift and a button, Alt-Tab away: the releases go to the other window, so the
// focus loss itself lets everything go, tells the listeners of each key's release as the key
// itself would, and the camera stops. Back in the window, a press holds the key again.
TEST(LinuxInput, AFocusLossReleasesWhatWasHeldAndTheNextPressHoldsAgain) {
    LinuxInput input;
    Pointer<KeyLog> log(new KeyLog);
    input.AddListener(log);
    input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w));
    input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    input.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    ASSERT_TRUE(input.IsKeyDown(VirtualKey::W));
    ASSERT_TRUE(input.IsKeyDown(VirtualKey::Shift));
    ASSERT_TRUE(input.IsFirstButtonDown());

    log->events.clear();
    input.HandleEvent(FocusLost());
    EXPECT_FALSE(input.IsKeyDown(VirtualKey::W));
    EXPECT_FALSE(input.IsKeyDown(VirtualKey::Shift));
    EXPECT_FALSE(input.IsFirstButtonDown());
    using Event = std::pair<int, int>;
    EXPECT_EQ(log->events,
              (std::vector<Event>{{kInputKeyReleased, VirtualKey::Shift}, {kInputKeyReleased, VirtualKey::W}}));
    log->events.clear();
    input.HandleEvent(FocusLost());
    EXPECT_TRUE(log->events.empty()) << "nothing held, nothing released";

    input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w));
    EXPECT_TRUE(input.IsKeyDown(VirtualKey::W));
    input.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_W, SDLK_w));
    EXPECT_FALSE(input.IsKeyDown(VirtualKey::W));
}

}  // namespace
