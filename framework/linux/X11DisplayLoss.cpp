#include "X11DisplayLoss.h"
#include <X11/Xlib.h>
#include <unistd.h>

namespace {

void (*reportLoss)() = nullptr;
int lossExitCode = 1;

int OnDisplayLost(Display*) {
    if (reportLoss) reportLoss();
    _exit(lossExitCode);
}

}  // namespace

void InstallX11DisplayLossHandler(void (*report)(), int exitCode) {
    reportLoss = report;
    lossExitCode = exitCode;
    XSetIOErrorHandler(OnDisplayLost);
}
