#include <SDL.h>
#include <GL/gl.h>
#include "LinuxBackend.h"
#include <cstdlib>
#include <cstring>
#include "QuitSignals.h"
#include "X11DisplayLoss.h"

namespace {
constexpr int kDepthBits = 24;
constexpr int kColourBits = 8;
// A desktop program: no console frame buffer or off-screen driver stands in for a missing
// display (SDL_VIDEODRIVER in the environment still wins).
constexpr const char* kVideoDrivers = "x11,wayland";
// The display went away under us: a failure, like one reported at the entry.
constexpr int kDisplayLostExitCode = 1;

void ReportDisplayLoss() { Tarn::GetDebugger()->PrintError("Display connection lost; ending.\n"); }
}  // namespace

void WatchForDisplayLoss() { InstallX11DisplayLossHandler(ReportDisplayLoss, kDisplayLostExitCode); }

LinuxWindow& TheLinuxWindow() {
    // Never destroyed: static destruction must not reach SDL or the listeners after CleanUp.
    static LinuxWindow* theWindow = new LinuxWindow;
    return *theWindow;
}

bool LinuxWindow::Create(const String& title) {
    if (window) return true;
    Debugger* log = Tarn::GetDebugger();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, kVideoDrivers);
    // Before SDL opens the display, so that a loss during the set-up ends with our own line too
    // (Xlib's handler is the process's; it does nothing when SDL takes Wayland instead).
    WatchForDisplayLoss();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // SDL's own text names only the drivers it tried, not what they were short of.
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            log->PrintError("SDL video could not start: DISPLAY is not set\n");
        } else {
            log->PrintError("SDL video could not start on X display \"%s\": %s\n", display, SDL_GetError());
        }
        return false;
    }
    const PlatformSettings& platform = Tarn::GetPlatform();

    // A compatibility context: the scene is OpenGL 1.1 immediate mode and GLU.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kDepthBits);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, kColourBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, kColourBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, kColourBits);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int width = platform.width;
    int height = platform.height;
    SDL_DisplayMode desktop;
    bool haveDesktop = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
    if (platform.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (haveDesktop) {
            width = desktop.w;
            height = desktop.h;
        }
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    refreshRate = haveDesktop ? desktop.refresh_rate : 0;

    window = SDL_CreateWindow(title.GetText(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        log->PrintError("SDL window could not be made: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context || SDL_GL_MakeCurrent(window, context) != 0 || !glGetString(GL_VERSION)) {
        log->PrintError("OpenGL context could not be made: %s\n", SDL_GetError());
        if (context) SDL_GL_DeleteContext(context);
        context = nullptr;
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    ApplyVsync([](int interval) { return SDL_GL_SetSwapInterval(interval) == 0; });
    closeRequested = false;

    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    ContextReady(w, h);
    return true;
}

void LinuxWindow::Show() {
    if (!window) return;
    QuitSignalsEndOrderly();
    SDL_ShowWindow(window);
    TheLinuxInput().Capture();
}

void LinuxWindow::Activate() {
    if (!window) return;
    SDL_RaiseWindow(window);
    // Without a window manager nobody else hands the keyboard over.
    SDL_SetWindowInputFocus(window);
}

void LinuxWindow::Hide() {
    if (!window) return;
    TheLinuxInput().Uncapture();
    SDL_HideWindow(window);
}

bool LinuxWindow::MakeContextCurrent() {
    if (!window || !context) return false;
    SDL_GL_MakeCurrent(window, context);
    return true;
}

void LinuxWindow::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        HandleEvent(event);
        TheLinuxInput().HandleEvent(event);
        // A screen saver needs a way out that no listener can swallow.
        if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) Close();
    }
}

void LinuxWindow::HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) closeRequested = true;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested = true;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) exposed = true;
}

bool LinuxWindow::DrawableSize(int& width, int& height) {
    if (!window || !context) return false;
    SDL_GL_GetDrawableSize(window, &width, &height);
    return true;
}

void LinuxWindow::PresentFrame() { SDL_GL_SwapWindow(window); }

bool LinuxWindow::TakeExposure() {
    const bool was = exposed;
    exposed = false;
    return was;
}

void LinuxWindow::ReleaseInput() { TheLinuxInput().Uncapture(); }

void LinuxWindow::DestroyContextAndWindow() {
    if (context) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    window = nullptr;
    context = nullptr;
}
