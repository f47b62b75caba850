#pragma once
#include <string>
#include <vector>
#include "tarn/Options.h"

// A Linux screen saver (XScreenSaver and the savers that run its programs) starts the program
// as a "hack" inside a window the saver owns: `--root` draws into the window named by
// XSCREENSAVER_WINDOW (the root window when it is unset), `--window-id ID` into the settings
// dialog's preview. The application never learns of it: it is handed the screen-saver switch and
// the backend draws into the saver's window instead of a window of its own.
struct HackMode {
    bool active = false;
    bool preview = false;                 // --window-id: the saver's settings dialog's preview
    unsigned long window = 0;             // the X window to draw into; 0: the root window
    std::string fault;                    // why there is no window to draw into ("" when there is)
    std::vector<OptionSetting> settings;  // the options' switches, in their order
    std::string settingsFault;            // a switch with a missing or bad value ("" when none)
    std::vector<std::string> unknown;     // further arguments, ignored
};

// The hack's switches among the program's arguments (argv[1] on); saverWindow is the value of
// XSCREENSAVER_WINDOW (nullptr when unset). Inactive unless --root, -root, --window-id or
// -window-id is among them.
HackMode ReadHackMode(int argc, const char* const* argv, const char* saverWindow);

// A hack's defaults (the options' hackDefault) over settings, under every file; nothing when
// the mode is inactive.
void ApplyHackDefaults(const HackMode& mode, PlatformSettings& settings);

// The hack's switches over settings, the later of two for one option winning, then in the
// preview the options' inPreview values over all. False with the fault when one of them has a
// bad value.
bool ApplyHackSettings(const HackMode& mode, PlatformSettings& settings, std::string& fault);

// kiva --help (or -h) and kiva --version (one dash or two, alone on the command line): the text
// for the standard output into text.
bool ReadInformationSwitch(int argc, const char* const* argv, std::string& text);

// The one line for the standard error stream when the command line starts nothing: how to
// start the display and where the help is.
const char* NoDisplayLine();

// Called by the Linux entry once the standard streams, the quit signals and --help are seen to:
// reads the arguments and the environment, keeps a hack's switches and settings (its sound only when asked for, the
// preview's never), and puts the backend's parts for the mode in force (a hack's, or the program's own). Returns the
// argument text the application is to get in hack mode (its screen-saver switch), nullptr otherwise.
const char* EnterHackMode(int argc, const char* const* argv);

// The settings in force (inactive until EnterHackMode found a hack's switches).
const HackMode& TheHackMode();
