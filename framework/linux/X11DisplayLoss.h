#pragma once

// When the X server goes away under a running program, Xlib's default is to
// print a line and call exit(), which runs static destruction while the audio
// worker may still be mixing. This handler calls report (to log the loss) and
// ends the process at once with exitCode instead.
void InstallX11DisplayLossHandler(void (*report)(), int exitCode);

// While one lives, a crash (SIGSEGV, SIGBUS) on the thread that made it, with the server's end
// of connection `fd` closed, is the display's loss: reported and ended as above. The GL driver
// crashes so when the server dies in the middle of its set-up on the connection, where no
// check between two calls can see it. A crash with the connection still up stays a crash.
class X11CrashOnLossGuard {
public:
    explicit X11CrashOnLossGuard(int fd);
    ~X11CrashOnLossGuard();
    X11CrashOnLossGuard(const X11CrashOnLossGuard&) = delete;
    X11CrashOnLossGuard& operator=(const X11CrashOnLossGuard&) = delete;
};
