#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "UndoWindowsMacros.h"
#include <GL/gl.h>
#include <windowsx.h>
#include "FullScreenArea.h"
#include "GLWindowClass.h"
#include "Win32Backend.h"

namespace {

const char* const kWindowClass = "TarnWindow";
constexpr BYTE kColourBits = 24;
constexpr BYTE kAlphaBits = 8;
constexpr BYTE kDepthBits = 24;
// Refresh rates below this are the driver's "default" markers, not rates.
constexpr int kLowestRealRefresh = 2;
// Bit 24 of a key message's lParam: the key is one of the grey extended keys.
constexpr LPARAM kExtendedKey = 1 << 24;

typedef BOOL(WINAPI* SwapIntervalFunction)(int interval);

// The keypad by position, as on Linux: without Num Lock its digits arrive as
// the navigation keys, which the grey block sends with the extended bit set.
int KeypadByPosition(WPARAM key, LPARAM flags) {
    if (flags & kExtendedKey) return static_cast<int>(key);
    switch (key) {
    case VK_INSERT: return VK_NUMPAD0;
    case VK_END: return VK_NUMPAD1;
    case VK_DOWN: return VK_NUMPAD2;
    case VK_NEXT: return VK_NUMPAD3;
    case VK_LEFT: return VK_NUMPAD4;
    case VK_CLEAR: return VK_NUMPAD5;
    case VK_RIGHT: return VK_NUMPAD6;
    case VK_HOME: return VK_NUMPAD7;
    case VK_UP: return VK_NUMPAD8;
    case VK_PRIOR: return VK_NUMPAD9;
    case VK_DELETE: return VK_DECIMAL;
    default: return static_cast<int>(key);
    }
}

// The virtual screen as it is now: it changes as monitors come and go or change their mode.
ScreenArea CurrentFullScreenArea() {
    return FullScreenArea({GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                           GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)},
                          GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Window& window = TheWin32Window();
    Win32Input& input = TheWin32Input();
    switch (message) {
    case WM_CLOSE:
        // Alt+F4 and the system menu: the message loop ends and clean-up destroys the window.
        window.RequestClose();
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        input.KeyEvent(KeypadByPosition(wParam, lParam), true);
        // A screen saver needs a way out that no listener can swallow.
        if (wParam == VK_ESCAPE) window.Close();
        // Alt+F4 is the system's: it comes back as WM_CLOSE.
        return message == WM_SYSKEYDOWN ? DefWindowProcA(hwnd, message, wParam, lParam) : 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        input.KeyEvent(KeypadByPosition(wParam, lParam), false);
        return message == WM_SYSKEYUP ? DefWindowProcA(hwnd, message, wParam, lParam) : 0;
    case WM_SYSCOMMAND:
        // No menu to enter on Alt, and no other screen saver or power-down over this one.
        switch (wParam & 0xFFF0) {
        case SC_KEYMENU:
        case SC_SCREENSAVE:
        case SC_MONITORPOWER: return 0;
        default: break;
        }
        break;
    case WM_MOUSEMOVE: input.PointerEvent(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: input.ButtonEvent(true, message == WM_LBUTTONDOWN); return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: input.ButtonEvent(false, message == WM_RBUTTONDOWN); return 0;
    case WM_KILLFOCUS:
        // Keys held while the focus left would otherwise stay down for ever.
        input.ReleaseKeys();
        break;
    case WM_DISPLAYCHANGE:
        // A monitor added or removed, or a mode changed: the full-screen window covers the new
        // virtual screen, and the next frame's size change reaches Resize.
        if (Tarn::GetPlatform().fullscreen) {
            const ScreenArea area = CurrentFullScreenArea();
            SetWindowPos(hwnd, nullptr, area.x, area.y, area.width, area.height, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    default: break;
    }
    return GLWindowDefault(hwnd, message, wParam, lParam);
}

}  // namespace

bool RegisterGLWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure, UINT style, HCURSOR cursor) {
    WNDCLASSA existing;
    if (GetClassInfoA(instance, name, &existing)) return true;
    WNDCLASSA windowClass = {};
    windowClass.style = CS_OWNDC | style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = cursor;
    windowClass.lpszClassName = name;
    return RegisterClassA(&windowClass) != 0;
}

LRESULT GLWindowDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

HGLRC__* MakeGLContext(HDC__* deviceContext) {
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = kColourBits;
    format.cAlphaBits = kAlphaBits;
    format.cDepthBits = kDepthBits;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = deviceContext ? ChoosePixelFormat(deviceContext, &format) : 0;
    if (chosen == 0 || !SetPixelFormat(deviceContext, chosen, &format)) return nullptr;
    HGLRC context = wglCreateContext(deviceContext);
    if (!context) return nullptr;
    if (!wglMakeCurrent(deviceContext, context) || !glGetString(GL_VERSION)) {
        const DWORD error = GetLastError();
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        SetLastError(error);
        return nullptr;
    }
    return context;
}

bool SetWglSwapInterval(int interval) {
    auto swapInterval = reinterpret_cast<SwapIntervalFunction>(
        reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
    return swapInterval && swapInterval(interval);
}

Win32Window& TheWin32Window() {
    // Never destroyed: static destruction must not reach the window or the listeners after CleanUp.
    static Win32Window* theWindow = new Win32Window;
    return *theWindow;
}

void Win32Window::PumpEvents() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) Close();
        DispatchMessageA(&message);
    }
}

bool Win32Window::Create(const String& title) {
    if (window) return true;
    Debugger* log = Tarn::GetDebugger();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!RegisterGLWindowClass(instance, kWindowClass, WindowProcedure, CS_HREDRAW | CS_VREDRAW,
                               LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)))) {
        log->PrintError("Window class could not be registered: error %lu\n", GetLastError());
        return false;
    }
    const PlatformSettings& platform = Tarn::GetPlatform();

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    int x = 0, y = 0, width = screenWidth, height = screenHeight;
    if (platform.fullscreen) {
        // A borderless popup over every monitor; its client, and so Resize, gets all of it.
        style |= WS_POPUP;
        const ScreenArea area = CurrentFullScreenArea();
        x = area.x;
        y = area.y;
        width = area.width;
        height = area.height;
    } else {
        style |= WS_OVERLAPPEDWINDOW;
        RECT frame = {0, 0, platform.width, platform.height};
        AdjustWindowRectEx(&frame, style, FALSE, 0);
        width = frame.right - frame.left;
        height = frame.bottom - frame.top;
        x = screenWidth > width ? (screenWidth - width) / 2 : 0;
        y = screenHeight > height ? (screenHeight - height) / 2 : 0;
    }
    window = CreateWindowExA(0, kWindowClass, title.GetText(), style, x, y, width, height, nullptr, nullptr, instance,
                             nullptr);
    if (!window) {
        log->PrintError("Window could not be made: error %lu\n", GetLastError());
        return false;
    }

    deviceContext = GetDC(window);
    context = MakeGLContext(deviceContext);
    if (!context) {
        log->PrintError("OpenGL context could not be made: error %lu\n", GetLastError());
        ReleaseContext();
        DestroyWindow(window);
        window = nullptr;
        return false;
    }

    ApplyVsync(SetWglSwapInterval);
    const int refresh = GetDeviceCaps(deviceContext, VREFRESH);
    refreshRate = refresh >= kLowestRealRefresh ? refresh : 0;
    closeRequested = false;

    RECT client;
    GetClientRect(window, &client);
    ContextReady(client.right - client.left, client.bottom - client.top);
    return true;
}

void Win32Window::Show() {
    if (!window) return;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    TheWin32Input().Capture(window);
}

void Win32Window::Hide() {
    if (!window) return;
    TheWin32Input().Uncapture();
    ShowWindow(window, SW_HIDE);
}

void Win32Window::Activate() {
    if (!window) return;
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetFocus(window);
}

bool Win32Window::MakeContextCurrent() {
    if (!window || !context) return false;
    wglMakeCurrent(deviceContext, context);
    return true;
}

bool Win32Window::DrawableSize(int& width, int& height) {
    if (!window || !context) return false;
    RECT client;
    GetClientRect(window, &client);
    width = client.right - client.left;
    height = client.bottom - client.top;
    return true;
}

void Win32Window::PresentFrame() { SwapBuffers(deviceContext); }

void Win32Window::ReleaseContext() {
    if (context) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
    }
    context = nullptr;
    if (deviceContext) ReleaseDC(window, deviceContext);
    deviceContext = nullptr;
}

void Win32Window::ReleaseInput() { TheWin32Input().Uncapture(); }

void Win32Window::DestroyContextAndWindow() {
    ReleaseContext();
    DestroyWindow(window);
    window = nullptr;
}
