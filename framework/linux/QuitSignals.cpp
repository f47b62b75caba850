#include "QuitSignals.h"
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <initializer_list>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the main thread and the audio worker's owner.
std::atomic<int> quitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free flag");
// Set once the display is shown: before that, a quit signal ends the process on the spot.
std::atomic<bool> orderlyEnd{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only touch a lock-free flag");
// Written by the handler so that a loop asleep between frames wakes at once.
int wakeRead = -1;
int wakeWrite = -1;

void SetAction(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // The three are held off while the handler runs, so none slips in before they are reset.
    for (int number : kQuitSignals) sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (int number : kQuitSignals) sigaction(number, &action, nullptr);
}

void OnQuitSignal(int number) {
    const int saved = errno;
    quitSignal.store(number);
    // Once only: any second one, while an orderly end is stuck somewhere, ends the process.
    SetAction(SIG_DFL);
    if (!orderlyEnd.load()) {
        // Nothing is shown yet and nothing needs saving, while whatever start-up is doing (a
        // device's open, a slow driver) could keep an orderly end waiting: the process dies of
        // the signal now. It is held off while the handler runs and is delivered on its return.
        raise(number);
        errno = saved;
        return;
    }
    if (wakeWrite >= 0) {
        const char byte = 0;
        // A full pipe already holds a wake-up.
        [[maybe_unused]] ssize_t written = write(wakeWrite, &byte, 1);
    }
    errno = saved;
}

void Wait(int fd, double seconds) {
    struct pollfd watched[2] = {{wakeRead, POLLIN, 0}, {fd, POLLIN, 0}};
    const double whole = static_cast<double>(static_cast<time_t>(seconds));
    const struct timespec timeout = {static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
    // A negative descriptor is skipped, and ppoll simply sleeps.
    ppoll(watched, 2, seconds < 0 ? nullptr : &timeout, nullptr);
}

}  // namespace

void OpenMissingStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one, as the ones below it are open.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

void InstallQuitSignals() {
    int ends[2];
    if (wakeWrite < 0 && pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = ends[0];
        wakeWrite = ends[1];
    }
    SetAction(OnQuitSignal);
    // A write to a closed stream (a saver that closed its end of the error stream before its
    // SIGTERM) is a failed write, never the end of the program: the clean-up goes on, and the
    // process ends by the quit signal as ever.
    signal(SIGPIPE, SIG_IGN);
    // SDL's own handlers would only post a quit event for two of the three; these stay in charge.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void QuitSignalsEndOrderly() { orderlyEnd.store(true); }

bool QuitSignalled() { return quitSignal.load() != 0; }

void SleepUnlessQuitSignalled(double seconds) {
    if (seconds <= 0 || QuitSignalled()) return;
    Wait(-1, seconds);
}

void WaitForInputUnlessQuitSignalled(int fd) {
    if (!QuitSignalled()) Wait(fd, -1);
}

void ResendQuitSignal() {
    const int number = quitSignal.load();
    if (number == 0) return;
    // Whatever the program wrote must be out before it dies.
    std::fflush(nullptr);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(number);
}
