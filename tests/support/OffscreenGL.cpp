/*
 * Builds a surfaceless EGL display, a pbuffer surface and a desktop OpenGL context in the
 * constructor and takes them down in the destructor. A handle goes into its member once its step
 * has succeeded, so when a later step fails the constructor simply returns, valid stays false, and
 * the destructor releases just what was made. Reading a pixel goes to whatever context is current
 * on the calling thread, so it belongs on the thread that built the object.
 */
#include "OffscreenGL.h"
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <dlfcn.h>
#include <link.h>
#include <cstdio>
#include <cstring>

namespace {

bool IsDriverModule(const char* path) {
    return std::strstr(path, "/dri/") != nullptr || std::strstr(path, "libgallium") != nullptr;
}

int KeepIfDriver(dl_phdr_info* info, size_t, void*) {
    // NOLOAD: only what is mapped already; NODELETE: never unmapped again.
    if (info->dlpi_name && IsDriverModule(info->dlpi_name))
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// Keeps Mesa's driver loaded until the process ends, however often a display
// is terminated: a leak report at exit then names the driver's frames instead
// of an unloaded, unknown module, and the next context does not load it afresh.
void KeepDriverLoaded() { dl_iterate_phdr(KeepIfDriver, nullptr); }

}  // namespace

OffscreenGL::OffscreenGL(int w, int h) : width(w), height(h) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return;
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr)) return;
    // Stored only after eglInitialize has succeeded: a null display tells the destructor that
    // there is nothing to take down.
    display = dpy;
    // Comes after eglInitialize, which brings the driver in; with RTLD_NOLOAD an earlier call
    // could find no module to keep.
    KeepDriverLoaded();
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig config;
    EGLint found = 0;
    if (!eglChooseConfig(dpy, configAttributes, &config, 1, &found) || found == 0) return;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surf = eglCreatePbufferSurface(dpy, config, surfaceAttributes);
    if (surf == EGL_NO_SURFACE) return;
    surface = surf;
    // The bound API decides what eglCreateContext makes. EGL starts out bound to OpenGL ES, so
    // this must come before the context is created.
    if (!eglBindAPI(EGL_OPENGL_API)) return;
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, nullptr);
    if (ctx == EGL_NO_CONTEXT) return;
    context = ctx;
    if (!eglMakeCurrent(dpy, surf, surf, ctx)) return;
    glViewport(0, 0, width, height);
    valid = true;
}

OffscreenGL::~OffscreenGL() {
    if (!display) return;
    // A context or surface that is still current is only marked for destruction, so both are
    // released before they are destroyed.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context) eglDestroyContext(display, context);
    if (surface) eglDestroySurface(display, surface);
    eglTerminate(display);
}

void OffscreenGL::ReadPixel(int x, int y, unsigned char rgba[4]) const {
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
