#pragma once

// When the X server goes away under a running program, Xlib's default is to
// print a line and call exit(), which runs static destruction while the audio
// worker may still be mixing. This handler calls report (to log the loss) and
// ends the process at once with exitCode instead.
void InstallX11DisplayLossHandler(void (*report)(), int exitCode);
