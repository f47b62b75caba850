// kiva-add-to-xscreensaver: Kiva's line in the user's own XScreenSaver list (~/.xscreensaver),
// added or, with --remove, taken out again. The system's files are only read.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// The name the command goes by in its lines.
extern const char* const kAddToXScreenSaver;

// XScreenSaver's app-defaults file, where its default list of programs is.
extern const char* const kXScreenSaverDefaults;

// Whether this user has xscreensaver-settings open. It reads the file only as it starts, and
// the next setting changed there writes the list it read then, without a line added since.
bool SettingsDialogOpen();

// Runs the command with args (without the program's name) for the user whose home folder is
// home, with XScreenSaver's default list read from systemDefaults when it is needed. One line
// on out says what it did (and, when settingsOpen and it changed the file, to restart the
// dialog); a fault is one line on err. Returns the exit status: 0, 1 for a fault, 2 for a
// command line it does not take.
int RunAddToXScreenSaver(const std::vector<std::string>& args, const std::string& home,
                         const std::string& systemDefaults, bool settingsOpen, std::ostream& out, std::ostream& err);
