#pragma once
// The settings dialog that Screen Saver Settings' Settings button (/c:HWND) and Explorer's
// Configure (no argument) open. The resource script includes this file for the ids it shares
// with the code; the rest is free of windows.h, so that the switch's rule is tested on Linux.
#define KIVA_SETTINGS_DIALOG 200
#define KIVA_SETTINGS_FAULT 1001
#define KIVA_SETTINGS_DEFAULTS 1002

#ifndef RC_INVOKED
#include <cstdlib>
#include <cstring>

// Is the argument text the settings dialog's switch: nothing at all, or "/c" alone, with ":HWND"
// or with " HWND" (in either case)? owner: the window named, 0 when none is.
inline bool ReadSettingsSwitch(const char* arguments, unsigned long long& owner) {
    owner = 0;
    const char* text = arguments ? arguments : "";
    text += std::strspn(text, " \t");
    if (*text == '\0') return true;
    if (text[0] != '/' || (text[1] != 'c' && text[1] != 'C')) return false;
    text += 2;
    if (*text == ':') {
        ++text;
    } else if (*text != '\0' && *text != ' ' && *text != '\t') {
        return false;  // another switch that starts with c
    }
    text += std::strspn(text, " \t");
    if (*text >= '0' && *text <= '9') {
        char* end = nullptr;
        owner = std::strtoull(text, &end, 10);
        text = end;
    }
    text += std::strspn(text, " \t");
    if (*text != '\0') owner = 0;  // a window that cannot be read is no owner
    return true;
}

// Shows the dialog, owned by the window owner when it is one, and saves the user's settings
// when it is left with OK. The process's exit code: 0, however it ends.
int RunSettingsDialog(unsigned long long owner);
#endif
