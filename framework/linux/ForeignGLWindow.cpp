#include "ForeignGLWindow.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/glx.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "X11DisplayLoss.h"

namespace {

std::string Hex(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// The first X error since the last look, on the watched connection. Xlib's error handler is
// one for the whole process, so it is installed once and passes other connections' errors on.
struct ErrorWatch {
    Display* display = nullptr;
    int count = 0;
    unsigned char code = 0;
    unsigned char request = 0;
    unsigned long resource = 0;
};
ErrorWatch watch;
XErrorHandler previousHandler = nullptr;
bool handlerInstalled = false;

int OnXError(Display* display, XErrorEvent* error) {
    if (display != watch.display) return previousHandler ? previousHandler(display, error) : 0;
    if (watch.count++ == 0) {
        watch.code = error->error_code;
        watch.request = error->request_code;
        watch.resource = error->resourceid;
    }
    return 0;
}

void InstallErrorHandler(Display* display) {
    watch = ErrorWatch();
    watch.display = display;
    if (!handlerInstalled) {
        previousHandler = XSetErrorHandler(OnXError);
        handlerInstalled = true;
    }
}

void RemoveErrorHandler() {
    watch = ErrorWatch();
    if (!handlerInstalled) return;
    XErrorHandler current = XSetErrorHandler(previousHandler);
    handlerInstalled = false;
    // Someone else's handler came in after ours: leave theirs in place, and ours (which it may
    // still call) passing errors on as before.
    if (current != OnXError) {
        XSetErrorHandler(current);
        return;
    }
    previousHandler = nullptr;
}

std::string ErrorText(Display* display) {
    char text[256] = "";
    XGetErrorText(display, watch.code, text, sizeof text);
    char request[32];
    std::snprintf(request, sizeof request, "%u", watch.request);
    return std::string("X error ") + text + " (request " + request + ", resource " + Hex(watch.resource) + ")";
}

bool HasExtension(const char* list, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

}  // namespace

struct ForeignGLWindow::State {
    Display* display = nullptr;
    ::Window window = 0;
    GLXContext context = nullptr;
    bool doubleBuffered = true;
    bool mapped = true;
    int width = 0;
    int height = 0;
    bool lost = false;
    bool exposed = false;
    std::string lostReason;

    // GLX's requests go to the server beside Xlib's, and a server gone under them leaves the
    // driver with half a set-up. A round trip of Xlib's finds a lost connection and ends the
    // process through the display-loss handler (X11DisplayLoss) with its line; X errors wait
    // for the next Check.
    void EndIfConnectionLost() { XSync(display, False); }

    // What went wrong in the requests since the last look, or "".
    std::string Check(bool sync) {
        if (sync) XSync(display, False);
        if (watch.count == 0) return "";
        std::string reason = (watch.code == BadWindow || watch.code == BadDrawable) && watch.resource == window
                                 ? "window " + Hex(window) + " is gone"
                                 : ErrorText(display);
        watch.count = 0;
        return reason;
    }
};

ForeignGLWindow::ForeignGLWindow() = default;
ForeignGLWindow::~ForeignGLWindow() { Close(); }

bool ForeignGLWindow::Open(unsigned long id, std::string& reason) {
    Close();
    auto s = std::make_unique<State>();
    s->display = XOpenDisplay(nullptr);
    if (!s->display) {
        const char* name = std::getenv("DISPLAY");
        reason = name && *name ? std::string("X display \"") + name + "\" could not be opened" : "DISPLAY is not set";
        return false;
    }
    InstallErrorHandler(s->display);
    state = std::move(s);
    State& x = *state;
    x.window = id ? id : DefaultRootWindow(x.display);
    const std::string name = "window " + Hex(x.window);

    auto fail = [&](const std::string& why) {
        reason = why;
        Close();
        return false;
    };
    int errorBase = 0, eventBase = 0;
    if (!glXQueryExtension(x.display, &errorBase, &eventBase)) return fail("the X server has no GLX");

    // Watched before its size is read, so that no change falls between the two.
    XSelectInput(x.display, x.window, StructureNotifyMask | ExposureMask);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.display, x.window, &attributes)) return fail("there is no " + name);
    if (std::string fault = x.Check(true); !fault.empty()) return fail(name + ": " + fault);
    if (attributes.c_class == InputOnly) return fail(name + " is input-only");
    x.width = attributes.width;
    x.height = attributes.height;
    x.mapped = attributes.map_state != IsUnmapped;

    XVisualInfo wanted = {};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    wanted.screen = XScreenNumberOfScreen(attributes.screen);
    int count = 0;
    XVisualInfo* visual = XGetVisualInfo(x.display, VisualIDMask | VisualScreenMask, &wanted, &count);
    int usesGL = 0, rgba = 0, doubleBuffer = 0;
    // The first query sets up GLX on the connection (the driver loaded, the server asked for
    // its configurations): a server that dies meanwhile crashes the driver, and a call after a
    // failed set-up may crash it too. The connection is checked before each call, and a crash
    // on a connection the server has closed is the display's loss.
    X11CrashOnLossGuard lossGuard(ConnectionNumber(x.display));
    if (visual) {
        x.EndIfConnectionLost();
        glXGetConfig(x.display, visual, GLX_USE_GL, &usesGL);
        x.EndIfConnectionLost();
        glXGetConfig(x.display, visual, GLX_RGBA, &rgba);
        x.EndIfConnectionLost();
        glXGetConfig(x.display, visual, GLX_DOUBLEBUFFER, &doubleBuffer);
        x.EndIfConnectionLost();
    }
    if (!usesGL || !rgba) {
        if (visual) XFree(visual);
        return fail(name + " has no OpenGL RGBA visual (visual " + Hex(wanted.visualid) + ")");
    }
    x.doubleBuffered = doubleBuffer != 0;
    x.context = glXCreateContext(x.display, visual, nullptr, True);
    XFree(visual);
    x.EndIfConnectionLost();
    if (!x.context) return fail("no OpenGL context for " + name);
    if (!glXMakeCurrent(x.display, x.window, x.context) || !glGetString(GL_VERSION))
        return fail("the OpenGL context on " + name + " could not be made current");
    if (std::string fault = x.Check(true); !fault.empty()) return fail(name + ": " + fault);
    return true;
}

bool ForeignGLWindow::IsOpen() const { return state && state->context; }

unsigned long ForeignGLWindow::Id() const { return state ? state->window : 0; }

bool ForeignGLWindow::SetVsync(bool on) {
    if (!IsOpen()) return false;
    State& x = *state;
    const int interval = on ? 1 : 0;
    const char* extensions = glXQueryExtensionsString(x.display, DefaultScreen(x.display));
    auto address = [](const char* function) {
        return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(function));
    };
    if (HasExtension(extensions, "GLX_EXT_swap_control")) {
        if (auto set = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(address("glXSwapIntervalEXT"))) {
            set(x.display, x.window, interval);
            return x.Check(true).empty();
        }
    }
    if (HasExtension(extensions, "GLX_MESA_swap_control")) {
        if (auto set = reinterpret_cast<PFNGLXSWAPINTERVALMESAPROC>(address("glXSwapIntervalMESA")))
            return set(static_cast<unsigned>(interval)) == 0;
    }
    // The oldest form cannot turn it off.
    if (on && HasExtension(extensions, "GLX_SGI_swap_control")) {
        if (auto set = reinterpret_cast<PFNGLXSWAPINTERVALSGIPROC>(address("glXSwapIntervalSGI")))
            return set(interval) == 0;
    }
    return false;
}

void ForeignGLWindow::Poll() {
    if (!IsOpen()) return;
    State& x = *state;
    // XPending sends what is queued and reads what came, errors included.
    while (XPending(x.display) > 0) {
        XEvent event;
        XNextEvent(x.display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == x.window) {
            x.width = event.xconfigure.width;
            x.height = event.xconfigure.height;
        } else if (event.type == Expose && event.xexpose.window == x.window) {
            x.exposed = true;
        } else if (event.type == MapNotify && event.xmap.window == x.window) {
            x.mapped = true;
        } else if (event.type == UnmapNotify && event.xunmap.window == x.window) {
            x.mapped = false;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == x.window && !x.lost) {
            x.lost = true;
            x.lostReason = "window " + Hex(x.window) + " was destroyed";
        }
    }
    if (std::string fault = x.Check(false); !fault.empty() && !x.lost) {
        x.lost = true;
        x.lostReason = fault;
    }
}

int ForeignGLWindow::Width() const { return state ? state->width : 0; }
int ForeignGLWindow::Height() const { return state ? state->height : 0; }
bool ForeignGLWindow::Mapped() const { return state && state->mapped; }
int ForeignGLWindow::Descriptor() const { return state ? XConnectionNumber(state->display) : -1; }
bool ForeignGLWindow::Lost() const { return state && state->lost; }
bool ForeignGLWindow::TakeExposure() {
    if (!state || !state->exposed) return false;
    state->exposed = false;
    return true;
}
std::string ForeignGLWindow::LostReason() const { return state ? state->lostReason : std::string(); }

bool ForeignGLWindow::MakeCurrent() {
    if (!IsOpen() || state->lost) return false;
    return glXMakeCurrent(state->display, state->window, state->context);
}

void ForeignGLWindow::SwapBuffers() {
    if (!IsOpen() || state->lost) return;
    if (state->doubleBuffered) glXSwapBuffers(state->display, state->window);
    else glFlush();
}

void ForeignGLWindow::Close() {
    if (!state) return;
    State& x = *state;
    if (x.context) {
        glXMakeCurrent(x.display, None, nullptr);
        glXDestroyContext(x.display, x.context);
    }
    // Errors still in flight (a window already gone) arrive here, to the watch.
    XCloseDisplay(x.display);
    RemoveErrorHandler();
    state.reset();
}
