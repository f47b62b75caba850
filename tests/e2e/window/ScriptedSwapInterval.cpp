/*
 * Defines the SDL and GLX entry points under their own names, so that this program's calls bind
 * here and both windows' requests reach one shared recorder.
 */
#include "ScriptedSwapInterval.h"
#include <dlfcn.h>
#include <GL/glx.h>
#include <cstring>

ScriptedSwapInterval& ScriptedSwapInterval::Get() {
    static ScriptedSwapInterval driver;
    return driver;
}

bool ScriptedSwapInterval::Ask(int interval) {
    // Noted before the answer, so refusals count too: a refused 1 retried as 0 leaves {1, 0}.
    asked.push_back(interval);
    return accepts;
}

namespace {

int SwapIntervalMesa(unsigned interval) { return ScriptedSwapInterval::Get().Ask(static_cast<int>(interval)) ? 0 : 1; }

}  // namespace

extern "C" {

int SDL_GL_SetSwapInterval(int interval) { return ScriptedSwapInterval::Get().Ask(interval) ? 0 : -1; }

const char* glXQueryExtensionsString(Display*, int) { return "GLX_MESA_swap_control"; }

__GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name) {
    if (std::strcmp(reinterpret_cast<const char*>(name), "glXSwapIntervalMESA") == 0)
        return reinterpret_cast<__GLXextFuncPtr>(SwapIntervalMesa);
    using Lookup = __GLXextFuncPtr (*)(const GLubyte*);
    // RTLD_NEXT skips this definition; calling the function by name would recurse.
    static auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "glXGetProcAddressARB"));
    return real ? real(name) : nullptr;
}

}  // extern "C"
