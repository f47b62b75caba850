#pragma once
#include <functional>
#include <vector>
#include "FrameDump.h"
#include "tarn/Tarn.h"

// What each platform's window has in common: the listeners and the order they
// are called in (InitialiseGL, Resize with the client size before the first
// Render, ReleaseGL), the resize tracking, the close request, the swap interval
// and the destroy sequence. The message loop drives it.
class WindowBase : public Window {
public:
    void AddListener(Pointer<WindowListener> listener) override;
    void Close() override { closeRequested = true; }

    virtual bool IsOpen() const = 0;
    // Takes the window system's events: input for the listeners, close requests, size changes.
    virtual void PumpEvents() = 0;
    // Resize when the client size changed, Render, then the buffer swap.
    void RenderFrame();
    // Is there anything to draw into? Not while a screen saver's window is unmapped.
    virtual bool Drawable() const { return true; }
    // While it is not: sleeps until the window system sends something or the loop must end.
    virtual void WaitForEvents() {}
    // Has the last frame gone from the screen since it was drawn (a new client size, the window
    // uncovered)? A still picture is drawn again then.
    bool PictureLost();
    // Off the screen at once, input released; the window itself lives on until Destroy.
    virtual void Hide() = 0;
    // Input released, ReleaseGL with the context current, then the context and the window go.
    // Listeners stay.
    void Destroy();

    bool CloseRequested() const { return closeRequested; }
    // Frames per second the loop may run at: the limiter's rate.
    int FrameRateLimit() const;
    void ReleaseListeners() { listeners.clear(); }

protected:
    // The driver's swap-interval call for the window's context: true when it took the interval.
    using SwapInterval = std::function<bool(int interval)>;

    // Makes the context current for a late listener; false when there is none yet.
    virtual bool MakeContextCurrent() = 0;
    // RenderFrame's steps: the client's size in pixels (false: nothing to draw into), and the
    // buffer swap.
    virtual bool DrawableSize(int& width, int& height) = 0;
    virtual void PresentFrame() = 0;
    // The window system has asked for the window to be drawn again since the last call.
    virtual bool TakeExposure() { return false; }
    // Destroy's steps: the platform lets go of the pointer and keys; the context is made
    // current for ReleaseGL (false: there is none to release); the context and the window go.
    virtual void ReleaseInput() {}
    virtual bool ContextForRelease() { return MakeContextCurrent(); }
    virtual void DestroyContextAndWindow() = 0;

    // With the new context current: swap interval 1 when the settings ask for vsync and the
    // driver takes it, else 0, so that a driver's own default cannot cap "limiter off" at the
    // display's rate.
    void ApplyVsync(const SwapInterval& setSwapInterval);

    // The context is ready and the client is width x height: InitialiseGL, then Resize.
    void ContextReady(int width, int height);
    // Resize when the client size changed, then Render (and the frame dump, when asked for).
    void RenderListeners(int width, int height);
    // The context is current and about to go.
    void ReleaseListenersGL();
    // The window is gone: the next one starts afresh.
    void ForgetWindow();

    bool closeRequested = false;
    bool vsyncActive = false;
    int refreshRate = 0;

private:
    std::vector<Pointer<WindowListener>> Listeners() const { return listeners; }

    std::vector<Pointer<WindowListener>> listeners;
    FrameDump frameDump;
    int lastWidth = -1;
    int lastHeight = -1;
};
