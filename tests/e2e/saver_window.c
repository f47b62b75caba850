/* Stands in for a screen saver's window in the hack-mode tests: another client's window that
 * Kiva is told to draw into, and that this client resizes and destroys when the test says so.
 *
 *   saver_window WIDTH HEIGHT [input-only | single-buffered]
 *
 * single-buffered gives the window a GL visual without a back buffer, as a saver may pick one.
 * Prints the window's id (0x...) once it is mapped, then takes one command a line on stdin and
 * answers "ok" when the server has done it:
 *   size W H       resize the window
 *   unmap, map     hide it and show it again, as a settings dialog hides its preview
 *   destroy        destroy it
 *   grab-destroy   destroy it while the server is grabbed, so that the drawing client's requests
 *                  already sent meet a window that is no longer there
 * It ends at the end of its input. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/glx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Long enough for the drawing client to be stuck mid-frame behind the grab. */
static const long kGrabNanoseconds = 300L * 1000 * 1000;
static const unsigned long kBackground = 0x0000ff;

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: saver_window WIDTH HEIGHT [input-only | single-buffered]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "saver_window: no display\n");
        return 1;
    }
    int inputOnly = argc > 3 && strcmp(argv[3], "input-only") == 0;
    XSetWindowAttributes attributes;
    memset(&attributes, 0, sizeof attributes);
    Visual* visual = CopyFromParent;
    int depth = CopyFromParent;
    unsigned long mask = CWOverrideRedirect | CWEventMask | (inputOnly ? 0 : CWBackPixel);
    if (argc > 3 && strcmp(argv[3], "single-buffered") == 0) {
        /* Without GLX_DOUBLEBUFFER only single-buffered visuals qualify. */
        int wanted[] = {GLX_RGBA, GLX_DEPTH_SIZE, 24, None};
        XVisualInfo* info = glXChooseVisual(display, DefaultScreen(display), wanted);
        if (!info) {
            fprintf(stderr, "saver_window: no single-buffered GL visual\n");
            return 1;
        }
        visual = info->visual;
        depth = info->depth;
        attributes.colormap = XCreateColormap(display, DefaultRootWindow(display), visual, AllocNone);
        attributes.border_pixel = 0;
        mask |= CWColormap | CWBorderPixel;
    }
    /* Pure blue, which the scene has nowhere: a picture the hack did not draw cannot pass for
     * one, not even the last one of a hack before it. No window manager moves the window. */
    attributes.background_pixel = kBackground;
    attributes.override_redirect = True;
    attributes.event_mask = StructureNotifyMask;
    Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, (unsigned)atoi(argv[1]),
                                  (unsigned)atoi(argv[2]), 0, depth, inputOnly ? InputOnly : InputOutput, visual, mask,
                                  &attributes);
    XStoreName(display, window, "saver stand-in");
    XMapRaised(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
    printf("0x%lx\n", window);
    fflush(stdout);

    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        unsigned width, height;
        if (sscanf(line, "size %u %u", &width, &height) == 2) {
            XResizeWindow(display, window, width, height);
        } else if (strcmp(line, "unmap\n") == 0) {
            XUnmapWindow(display, window);
        } else if (strcmp(line, "map\n") == 0) {
            XMapRaised(display, window);
        } else if (strcmp(line, "destroy\n") == 0) {
            XDestroyWindow(display, window);
        } else if (strcmp(line, "grab-destroy\n") == 0) {
            XGrabServer(display);
            XSync(display, False);
            struct timespec pause = {0, kGrabNanoseconds};
            nanosleep(&pause, NULL);
            XDestroyWindow(display, window);
            XUngrabServer(display);
        } else {
            fprintf(stderr, "saver_window: unknown command %s", line);
            return 2;
        }
        XSync(display, False);
        printf("ok\n");
        fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
