#pragma once

// Keeps every Mesa driver module that is mapped now loaded until the process
// ends, however often the EGL display is terminated: a leak report at exit
// can then name the driver's frames instead of an unloaded, unknown module
// (and the next context does not load the driver afresh).
void KeepDriverLoaded();
