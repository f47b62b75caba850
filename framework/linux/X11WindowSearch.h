#pragma once

// Is there a window anywhere in the X11 tree (client windows sit below window
// manager frames) whose WM_NAME or _NET_WM_NAME is exactly title? False
// without a display.
bool FindX11TopLevelWindow(const char* title);

// Does the X display DISPLAY names answer (does a connection to it open)?
bool X11DisplayAnswers();
