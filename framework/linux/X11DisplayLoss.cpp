#include "X11DisplayLoss.h"
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

void (*reportLoss)() = nullptr;
int lossExitCode = 1;

// The guarded connection, and the crash handlers it replaced.
volatile sig_atomic_t guardedFd = -1;
struct sigaction previousSegv;
struct sigaction previousBus;

[[noreturn]] void EndForLoss() {
    if (reportLoss) reportLoss();
    _exit(lossExitCode);
}

int OnDisplayLost(Display*) { EndForLoss(); }

bool ServerHungUp(int fd) {
    pollfd watched = {fd, POLLRDHUP, 0};
    return poll(&watched, 1, 0) == 1 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void OnCrash(int number) {
    const int fd = guardedFd;
    if (fd >= 0 && ServerHungUp(fd)) {
        // The report is no async-signal-safe call: a lock the crash left held ends it by the alarm.
        alarm(2);
        EndForLoss();
    }
    // Not the display: back to what was there, and the crash happens again, as it is.
    sigaction(number, number == SIGSEGV ? &previousSegv : &previousBus, nullptr);
}

}  // namespace

void InstallX11DisplayLossHandler(void (*report)(), int exitCode) {
    reportLoss = report;
    lossExitCode = exitCode;
    XSetIOErrorHandler(OnDisplayLost);
}

X11CrashOnLossGuard::X11CrashOnLossGuard(int fd) {
    guardedFd = fd;
    struct sigaction crash = {};
    crash.sa_handler = OnCrash;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_NODEFER;
    sigaction(SIGSEGV, &crash, &previousSegv);
    sigaction(SIGBUS, &crash, &previousBus);
}

X11CrashOnLossGuard::~X11CrashOnLossGuard() {
    sigaction(SIGSEGV, &previousSegv, nullptr);
    sigaction(SIGBUS, &previousBus, nullptr);
    guardedFd = -1;
}
