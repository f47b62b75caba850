#pragma once
#include <vector>
#include "FrameDump.h"
#include "tarn/Tarn.h"

// What each platform's window has in common: the listeners and the order they
// are called in (InitialiseGL, Resize with the client size before the first
// Render, ReleaseGL), the resize tracking and the close request.
class WindowBase : public Window {
public:
    void AddListener(Pointer<WindowListener> listener) override;
    void Close() override { closeRequested = true; }

    bool CloseRequested() const { return closeRequested; }
    // Frames per second the loop may run at: the limiter's rate.
    int FrameRateLimit() const;
    void ReleaseListeners() { listeners.clear(); }

protected:
    // Makes the context current for a late listener; false when there is none yet.
    virtual bool MakeContextCurrent() = 0;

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
