#pragma once

// SIGTERM (how a screen saver ends its hack), SIGINT and SIGHUP end the program the orderly
// way once the display is shown: the handler only notes the signal and wakes the message loop,
// which then ends as if the window had closed. The first one also hands all three back to their
// default action, so that a second one of any of them ends a clean-up that is stuck. Before the
// display is shown (the start-up: the platform, the window's set-up, the sound device's open), one
// ends the process at once by that signal. SIGPIPE is ignored from here on.
void InstallQuitSignals();

// The window is shown and the message loop follows: from now on a quit signal ends the program
// the orderly way.
void QuitSignalsEndOrderly();

// True from the first of them on, for the rest of the run.
bool QuitSignalled();

// Sleeps for seconds, or less when a quit signal comes meanwhile.
void SleepUnlessQuitSignalled(double seconds);

// Waits until descriptor fd has something to read or a quit signal comes.
void WaitForInputUnlessQuitSignalled(int fd);

// After the orderly end: when a quit signal ended the program, dies of it with its default
// action, as a program that cleans up on a signal does, so that whoever sent it (a screen saver,
// a shell) sees it was obeyed. Returns only when no quit signal came.
void ResendQuitSignal();

// Opens /dev/null onto any of descriptors 0 to 2 that is closed, so that nothing the program
// opens later (the wake pipe, the X connection) takes one of the numbers the standard streams
// are written to.
void OpenMissingStandardStreams();
