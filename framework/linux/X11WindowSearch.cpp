#include "X11WindowSearch.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstring>

// Kept apart from the framework headers: X11's Window would clash with ours.
namespace {

// Deep enough for any window manager's frames; a bound in case a tree is strange.
constexpr int kMaxTreeDepth = 32;

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool PropertyIs(Display* display, ::Window window, Atom property, Atom type, const char* title) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* value = nullptr;
    size_t length = std::strlen(title);
    // Ask for one byte more than the title, so a longer name cannot pass as equal.
    long words = static_cast<long>(length / 4 + 1);
    if (XGetWindowProperty(display, window, property, 0, words, False, type, &actualType, &actualFormat, &count,
                           &remaining, &value) != Success)
        return false;
    bool same = value && actualFormat == 8 && remaining == 0 && count == length &&
                std::memcmp(value, title, length) == 0;
    if (value) XFree(value);
    return same;
}

bool SearchTree(Display* display, ::Window window, const char* title, Atom netName, Atom utf8, int depth) {
    if (PropertyIs(display, window, XA_WM_NAME, AnyPropertyType, title)) return true;
    if (netName != None && PropertyIs(display, window, netName, utf8, title)) return true;
    if (depth >= kMaxTreeDepth) return false;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = SearchTree(display, children[i], title, netName, utf8, depth + 1);
    if (children) XFree(children);
    return found;
}

}  // namespace

bool FindX11TopLevelWindow(const char* title) {
    if (!title) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // Windows may vanish while the tree is walked; their errors are no answer.
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    Atom netName = XInternAtom(display, "_NET_WM_NAME", True);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    bool found = false;
    for (int screen = 0; screen < ScreenCount(display) && !found; ++screen)
        found = SearchTree(display, RootWindow(display, screen), title, netName, utf8 != None ? utf8 : AnyPropertyType,
                           0);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

bool X11DisplayAnswers() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}
