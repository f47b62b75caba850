#include "QuitSignals.h"
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <initializer_list>

namespace {

volatile sig_atomic_t quitSignal = 0;
// Written by the handler so that a loop asleep between frames wakes at once.
int wakeRead = -1;
int wakeWrite = -1;

void OnQuitSignal(int number) {
    quitSignal = number;
    const int saved = errno;
    if (wakeWrite >= 0) {
        const char byte = 0;
        // A full pipe already holds a wake-up.
        [[maybe_unused]] ssize_t written = write(wakeWrite, &byte, 1);
    }
    errno = saved;
}

}  // namespace

void InstallQuitSignals() {
    int ends[2];
    if (wakeWrite < 0 && pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = ends[0];
        wakeWrite = ends[1];
    }
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Once only: a second signal, while an orderly end is stuck somewhere, ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
    // SDL's own handlers would only post a quit event for two of the three; these stay in charge.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

bool QuitSignalled() { return quitSignal != 0; }

void SleepUnlessQuitSignalled(double seconds) {
    if (seconds <= 0 || quitSignal) return;
    struct pollfd wake = {wakeRead, POLLIN, 0};
    const double whole = static_cast<double>(static_cast<time_t>(seconds));
    const struct timespec timeout = {static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
    // A negative descriptor is skipped, and ppoll simply sleeps.
    ppoll(&wake, 1, &timeout, nullptr);
}
