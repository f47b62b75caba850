#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "UndoWindowsMacros.h"
#include "GLWindowClass.h"
#include "PreviewMode.h"
#include "Win32Backend.h"

namespace {

const char* const kPreviewClass = "TarnPreview";
// How long a wait for the hidden window sleeps at most before it looks again.
constexpr DWORD kHiddenPollMs = 100;

// The preview's child window in the dialog's. The dialog owns the page: it keeps the keyboard,
// the pointer and the cursor, so the child is disabled (its pointer messages go to the parent)
// and nothing of the input reaches the listeners. It has no title, so that the search for a
// running display never finds it.
class PreviewWindow : public WindowBase {
public:
    bool Create(const String& title) override;
    void Show() override {}
    void Activate() override {}

    bool IsOpen() const override { return window != nullptr; }
    void PumpEvents() override;
    bool Drawable() const override { return drawable; }
    void WaitForEvents() override { MsgWaitForMultipleObjects(0, nullptr, FALSE, kHiddenPollMs, QS_ALLINPUT); }
    void Hide() override {}
    // From the window procedure: the dialog's window went, and ours with it.
    void WindowDestroyed() { destroyed = true; }

protected:
    bool MakeContextCurrent() override;
    bool DrawableSize(int& width, int& height) override;
    void PresentFrame() override { SwapBuffers(deviceContext); }
    // Still current from the last frame even when the window has gone.
    bool ContextForRelease() override;
    void DestroyContextAndWindow() override;

private:
    // Follows the dialog's window: its size, its being hidden, its going.
    void Watch();

    HWND parent = nullptr;
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
    PreviewWatch watch;
    bool drawable = true;
    bool destroyed = false;
};

PreviewWindow& ThePreview() {
    // Never destroyed, as the full-screen window.
    static PreviewWindow* theWindow = new PreviewWindow;
    return *theWindow;
}

LRESULT CALLBACK PreviewProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) ThePreview().WindowDestroyed();
    return GLWindowDefault(hwnd, message, wParam, lParam);
}

double Seconds() { return static_cast<double>(GetTickCount64()) / 1000.0; }

bool ClientSize(HWND window, int& width, int& height) {
    RECT client;
    if (!GetClientRect(window, &client)) return false;
    width = client.right - client.left;
    height = client.bottom - client.top;
    return true;
}

}  // namespace

WindowBase& ThePreviewWindow() { return ThePreview(); }

bool PreviewWindow::Create(const String&) {
    if (window) return true;
    Debugger* log = Tarn::GetDebugger();
    const PreviewMode& mode = ThePreviewMode();
    if (!mode.fault.empty()) {
        log->PrintError("No window to draw into: %s\n", mode.fault.c_str());
        return false;
    }
    parent = reinterpret_cast<HWND>(mode.parent);
    int width = 0, height = 0;
    if (!IsWindow(parent) || !ClientSize(parent, width, height)) {
        log->PrintError("No window to draw into: window %llu does not exist\n",
                        static_cast<unsigned long long>(mode.parent));
        return false;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // No cursor of its own: the dialog's stays as it is.
    if (!RegisterGLWindowClass(instance, kPreviewClass, PreviewProcedure, 0, nullptr)) {
        log->PrintError("Window class could not be registered: error %lu\n", GetLastError());
        return false;
    }
    window = CreateWindowExA(0, kPreviewClass, "", WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS, 0, 0, width,
                             height, parent, nullptr, instance, nullptr);
    if (!window) {
        log->PrintError("Window could not be made: error %lu\n", GetLastError());
        return false;
    }
    destroyed = false;
    deviceContext = GetDC(window);
    context = MakeGLContext(deviceContext);
    if (!context) {
        log->PrintError("OpenGL context could not be made: error %lu\n", GetLastError());
        DestroyContextAndWindow();
        return false;
    }
    // The limiter's rate, which the preview's settings hold down, paces it: not the display's.
    ApplyVsync(SetWglSwapInterval);
    refreshRate = 0;
    closeRequested = false;
    drawable = true;
    watch = PreviewWatch();
    log->Print("Drawing into the preview window %llu (%dx%d).\n", static_cast<unsigned long long>(mode.parent), width,
               height);
    ContextReady(width, height);
    return true;
}

void PreviewWindow::PumpEvents() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) Close();
        DispatchMessageA(&message);
    }
    Watch();
}

void PreviewWindow::Watch() {
    if (!window || closeRequested) return;
    // A dialog that ends without closing its window takes ours with it, unannounced.
    if (!IsWindow(window)) destroyed = true;
    const bool exists = !destroyed && IsWindow(parent);
    switch (watch.Observe(exists, exists && IsWindowVisible(parent), Seconds())) {
    case PreviewWatch::Verdict::kEnd:
        Tarn::GetDebugger()->Print(exists ? "The preview's window is hidden; ending.\n"
                                          : "The preview's window is gone; ending.\n");
        drawable = false;
        Close();
        return;
    case PreviewWatch::Verdict::kWait: drawable = false; return;
    case PreviewWatch::Verdict::kDraw: break;
    }
    drawable = true;
    // The child fills the dialog's window at whatever size it has now.
    int width = 0, height = 0, ownWidth = 0, ownHeight = 0;
    if (ClientSize(parent, width, height) && ClientSize(window, ownWidth, ownHeight) &&
        (width != ownWidth || height != ownHeight))
        MoveWindow(window, 0, 0, width, height, FALSE);
}

bool PreviewWindow::MakeContextCurrent() {
    if (!window || !context || destroyed) return false;
    wglMakeCurrent(deviceContext, context);
    return true;
}

bool PreviewWindow::DrawableSize(int& width, int& height) {
    if (!window || !context || destroyed) return false;
    return ClientSize(window, width, height);
}

bool PreviewWindow::ContextForRelease() {
    if (!context) return false;
    if (!destroyed) wglMakeCurrent(deviceContext, context);
    return true;
}

void PreviewWindow::DestroyContextAndWindow() {
    if (context) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
    }
    context = nullptr;
    if (!destroyed) {
        if (deviceContext) ReleaseDC(window, deviceContext);
        DestroyWindow(window);
    }
    deviceContext = nullptr;
    window = nullptr;
    parent = nullptr;
}
