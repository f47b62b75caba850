#pragma once
#include <vector>

// This program's swap-interval calls land here, not in SDL or GLX: SDL_GL_SetSwapInterval for
// the SDL window, and for the hack window the call that GLX's lookup hands out for the one
// swap-control extension GLX is made to list. The driver takes or refuses every interval as the
// test says, and notes each one asked for.
struct ScriptedSwapInterval {
    bool accepts = true;
    std::vector<int> asked;

    static ScriptedSwapInterval& Get();
    bool Ask(int interval);
};
