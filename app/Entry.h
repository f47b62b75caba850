#pragma once
#include <cstddef>

// The display's window title, which is also how a running instance is found; a settings fault
// held on a saver's screen uses it too.
inline constexpr char kWindowTitle[] = "Kiva Application";

// The program's entry and start-up frame. argumentText is the command line
// after the program name (nullptr when there is none). Returns the exit code.
int ProgramEntry(const char* argumentText);

// Does the argument text ask for the display? Only the screen-saver switch
// "/s" does, in either case, and nothing else on the line (any other text
// ends the program at once).
bool IsScreenSaverSwitch(const char* argumentText);

// Ends path at its last '\\' or '/', searched from the last character down to
// the second; true when one was found (path is then the folder).
bool CutToFolder(char* path);

// The program's folder from a full process command line whose program path is
// quoted, written into buffer. False when the line does not begin with a double
// quote (buffer untouched) or its program path is too long for buffer: a cut
// path would name another folder. Arguments past the path may be cut.
bool FolderFromQuotedCommandLine(const char* commandLine, char* buffer, size_t size);
