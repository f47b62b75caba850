#pragma once

// SIGTERM (how a screen saver ends its hack), SIGINT and SIGHUP end the program the orderly
// way: the handler only notes the signal and wakes the message loop, which then ends as if the
// window had closed.
void InstallQuitSignals();

// True from the first of them on, for the rest of the run.
bool QuitSignalled();

// Sleeps for seconds, or less when a quit signal comes meanwhile.
void SleepUnlessQuitSignalled(double seconds);
