#include "ForeignGLWindow.h"
#include "HackMode.h"
#include "QuitSignals.h"
#include "LinuxBackend.h"

namespace {

// The screen saver's window, drawn into as a hack. The saver owns it: it maps and raises it,
// takes the keyboard and the pointer, hides the cursor and ends us with SIGTERM, so nothing of
// that is done here, and no input reaches the listeners.
class HackWindow : public WindowBase {
public:
    bool Create(const String& title) override;
    // The saver has shown its window; the display is up from here on.
    void Show() override { QuitSignalsEndOrderly(); }
    void Activate() override {}

    bool IsOpen() const override { return surface.IsOpen(); }
    void PumpEvents() override;
    bool Drawable() const override { return surface.Mapped(); }
    void WaitForEvents() override { WaitForInputUnlessQuitSignalled(surface.Descriptor()); }
    void Hide() override {}

protected:
    bool MakeContextCurrent() override { return surface.MakeCurrent(); }
    bool DrawableSize(int& width, int& height) override;
    void PresentFrame() override { surface.SwapBuffers(); }
    bool TakeExposure() override { return surface.TakeExposure(); }
    // Still current from the last frame even when the window has gone.
    bool ContextForRelease() override {
        surface.MakeCurrent();
        return true;
    }
    void DestroyContextAndWindow() override { surface.Close(); }

private:
    ForeignGLWindow surface;
};

bool HackWindow::Create(const String&) {
    if (surface.IsOpen()) return true;
    Debugger* log = Tarn::GetDebugger();
    const HackMode& mode = TheHackMode();
    for (const std::string& argument : mode.unknown) log->Print("Ignoring unknown option \"%s\".\n", argument.c_str());
    std::string reason = mode.fault;
    // Before the connection opens: a display lost during the set-up ends with our own line too.
    WatchForDisplayLoss();
    if (!reason.empty() || !surface.Open(mode.window, reason)) {
        log->PrintError("No window to draw into: %s\n", reason.c_str());
        return false;
    }
    // The display's rate is not known here, so max_fps stays the limiter's rate.
    ApplyVsync([this](int interval) { return surface.SetVsync(interval != 0); });
    refreshRate = 0;
    closeRequested = false;
    log->Print("Drawing into window 0x%lx (%dx%d).\n", surface.Id(), surface.Width(), surface.Height());
    ContextReady(surface.Width(), surface.Height());
    return true;
}

void HackWindow::PumpEvents() {
    surface.Poll();
    if (surface.Lost() && !closeRequested) {
        // A saver that ends its hack with SIGTERM often takes the window away in the same breath.
        if (!QuitSignalled())
            Tarn::GetDebugger()->Print("The saver's window is gone (%s); ending.\n", surface.LostReason().c_str());
        Close();
    }
}

bool HackWindow::DrawableSize(int& width, int& height) {
    if (!surface.IsOpen() || surface.Lost()) return false;
    width = surface.Width();
    height = surface.Height();
    return true;
}

}  // namespace

WindowBase& TheHackWindow() {
    // Never destroyed, as the SDL window: static destruction must not reach the listeners.
    static HackWindow* theWindow = new HackWindow;
    return *theWindow;
}
