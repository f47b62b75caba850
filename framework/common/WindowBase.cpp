#include "WindowBase.h"

namespace {
// The limiter's rate when the platform settings give none.
constexpr int kDefaultFrameRate = 60;
// Swap interval 1 is vsync; drivers without it get the frame limiter alone.
constexpr int kVsyncInterval = 1;
}  // namespace

void WindowBase::AddListener(Pointer<WindowListener> listener) {
    if (!listener) return;
    listeners.push_back(listener);
    // A listener that comes late still gets a ready context and the size before its first Render.
    if (MakeContextCurrent()) {
        listener->InitialiseGL();
        lastWidth = lastHeight = -1;
    }
}

int WindowBase::FrameRateLimit() const {
    int limit = Tarn::GetPlatform().maxFps;
    // With working vsync the swap paces the loop and the limiter must not undercut the display.
    if (vsyncActive && refreshRate > limit) limit = refreshRate;
    return limit > 0 ? limit : kDefaultFrameRate;
}

void WindowBase::RenderFrame() {
    int width = 0, height = 0;
    if (!DrawableSize(width, height)) return;
    RenderListeners(width, height);
    PresentFrame();
}

bool WindowBase::PictureLost() {
    // Both are asked, so that an exposure is not left for the next call.
    const bool exposed = TakeExposure();
    int width = 0, height = 0;
    return exposed || (DrawableSize(width, height) && (width != lastWidth || height != lastHeight));
}

void WindowBase::Destroy() {
    if (IsOpen()) {
        ReleaseInput();
        if (ContextForRelease()) ReleaseListenersGL();
        DestroyContextAndWindow();
    }
    ForgetWindow();
}

void WindowBase::ApplyVsync(const SwapInterval& setSwapInterval) {
    vsyncActive = Tarn::GetPlatform().vsync && setSwapInterval(kVsyncInterval);
    if (!vsyncActive) setSwapInterval(0);
}

void WindowBase::ContextReady(int width, int height) {
    for (const Pointer<WindowListener>& listener : Listeners()) listener->InitialiseGL();
    lastWidth = width;
    lastHeight = height;
    for (const Pointer<WindowListener>& listener : Listeners()) listener->Resize(width, height);
}

void WindowBase::RenderListeners(int width, int height) {
    if (width != lastWidth || height != lastHeight) {
        lastWidth = width;
        lastHeight = height;
        for (const Pointer<WindowListener>& listener : Listeners()) listener->Resize(width, height);
    }
    for (const Pointer<WindowListener>& listener : Listeners()) listener->Render();
    frameDump.Capture(width, height);
}

void WindowBase::ReleaseListenersGL() {
    for (const Pointer<WindowListener>& listener : Listeners()) listener->ReleaseGL();
}

void WindowBase::ForgetWindow() {
    lastWidth = lastHeight = -1;
    closeRequested = false;
    vsyncActive = false;
}
