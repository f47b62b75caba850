/* Preloaded into the program by the quit-signal tests, to hold its start-up still at a known
 * point while a signal is sent:
 *
 *   LD_PRELOAD=bin/hold_start.so KIVA_HOLD_AT=POINT kiva /s
 *
 * POINT is one of
 *   platform.cfg         the open of platform.cfg (the first thing the entry reads)
 *   SDL_CreateWindow     the SDL window's creation (the display's set-up, /s)
 *   glXCreateContext     the GL context on the saver's window (the display's set-up, hack mode)
 *   SDL_OpenAudioDevice  the sound device's open (the window made, nothing shown yet)
 * On reaching it the first time, the call writes "hold: at POINT" to the standard error stream
 * and never returns: the start-up waits there for good, as it would on a sound server that does
 * not answer. Without the variable it changes nothing. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void HoldIfAt(const char* point) {
    const char* wanted = getenv("KIVA_HOLD_AT");
    if (wanted == NULL || strcmp(wanted, point) != 0) return;
    fprintf(stderr, "hold: at %s\n", point);
    fflush(stderr);
    for (;;) pause();
}

/* The next definition of name: the library's own. The copy through memcpy is how POSIX has a
 * symbol turned into a function pointer without a cast ISO C forbids. */
static void Next(const char* name, void* function, size_t size) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == NULL) {
        fprintf(stderr, "hold: no %s to hand on to\n", name);
        abort();
    }
    memcpy(function, &symbol, size);
}

static void HoldIfPlatform(const char* path) {
    const char* base = path ? strrchr(path, '/') : NULL;
    if (path && strcmp(base ? base + 1 : path, "platform.cfg") == 0) HoldIfAt("platform.cfg");
}

static mode_t ModeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

typedef int (*OpenFunction)(const char*, int, ...);

/* open and open64 alike: the call handed on to the library's own, held first at platform.cfg. */
static int HeldOpen(const char* name, OpenFunction* next, const char* path, int flags, va_list args) {
    if (!*next) Next(name, next, sizeof *next);
    const mode_t mode = ModeOf(flags, args);
    HoldIfPlatform(path);
    return (*next)(path, flags, mode);
}

int open(const char* path, int flags, ...) {
    static OpenFunction next;
    va_list args;
    va_start(args, flags);
    const int result = HeldOpen("open", &next, path, flags, args);
    va_end(args);
    return result;
}

int open64(const char* path, int flags, ...) {
    static OpenFunction next;
    va_list args;
    va_start(args, flags);
    const int result = HeldOpen("open64", &next, path, flags, args);
    va_end(args);
    return result;
}

/* SDL's and GLX's calls, by their own signatures with the types reduced to what the ABI passes. */
void* SDL_CreateWindow(const char* title, int x, int y, int w, int h, unsigned flags) {
    static void* (*next)(const char*, int, int, int, int, unsigned);
    if (!next) Next("SDL_CreateWindow", &next, sizeof next);
    HoldIfAt("SDL_CreateWindow");
    return next(title, x, y, w, h, flags);
}

void* glXCreateContext(void* display, void* visual, void* share, int direct) {
    static void* (*next)(void*, void*, void*, int);
    if (!next) Next("glXCreateContext", &next, sizeof next);
    HoldIfAt("glXCreateContext");
    return next(display, visual, share, direct);
}

unsigned SDL_OpenAudioDevice(const char* device, int iscapture, const void* desired, void* obtained,
                             int allowed_changes) {
    static unsigned (*next)(const char*, int, const void*, void*, int);
    if (!next) Next("SDL_OpenAudioDevice", &next, sizeof next);
    HoldIfAt("SDL_OpenAudioDevice");
    return next(device, iscapture, desired, obtained, allowed_changes);
}
