#pragma once
#include <cstddef>
#include <string>

struct PlatformSettings;

// The few operating-system services the system needs, behind one seam so that
// tests can watch or replace them. framework/linux and framework/win32 implement
// it; Tarn::SetSystem swaps it (tests).
class System {
public:
    virtual ~System() = default;
    // The whole path of the running executable, in UTF-8, into path. False when
    // the system cannot give it whole: a path is never cut, since a cut one names
    // another folder.
    virtual bool GetModulePath(std::string& path) = 0;
    // The full process command line, program path included (as Windows has it), in UTF-8.
    virtual const char* GetProcessCommandLine() = 0;
    // path in UTF-8.
    virtual bool SetCurrentDirectory(const char* path) = 0;
    virtual void OutputDebugString(const char* text) = 0;
    // A modal error box with an OK button and no owner; falls back to the
    // standard error stream when no box can be shown.
    virtual void ShowErrorBox(const char* text, const char* caption) = 0;
    // Claims, for the rest of the process, the one running instance called name (system-wide
    // for the user's session); false when another process holds it. Taken before the window
    // search, it closes the gap between that search and the window's creation, where two
    // instances started together would both find nothing.
    virtual bool ClaimInstance(const char* name) = 0;
    // Is there a top-level window with exactly this title?
    virtual bool FindTopLevelWindow(const char* title) = 0;
    virtual void ShowCursor(bool show) = 0;
    // Handle of the running executable, for resource lookup (nullptr = itself).
    virtual void* GetModuleHandle() = 0;
    // A failure line the log sink has just appended to "errors.txt" in the current directory
    // (written) or could not (a folder its user cannot write, as an installed copy's): the
    // platform takes it on to where a person will find it.
    virtual void KeepFailureLine(const char* line, bool written) = 0;
    // Does "errors.txt" in the current directory (the program's folder) take failure lines at
    // all? Not where the folder belongs to the system, or is not its user's to write: the lines
    // then go where KeepFailureLine takes them.
    virtual bool FolderTakesFailureLines() { return true; }
    // Mixed into the time the random generator is seeded with, so that instances started in the
    // same second draw different sequences where several run side by side; 0 where one runs.
    virtual unsigned RandomSeedSalt() = 0;
    // The user's own settings file, in UTF-8, into path (Linux:
    // $XDG_CONFIG_HOME/kiva/platform.cfg, Windows: %APPDATA%\Kiva\platform.cfg). False when
    // the user has no such place; a file missing there is not looked for.
    virtual bool GetUserSettingsPath(std::string& path) { return false; }
    // The defaults of the way the program was started, over the table's and under every file
    // (a saver's hack's on Linux: the options' hackDefault).
    virtual void ApplyDefaultSettings(PlatformSettings& settings) {}
    // What the program's own command line sets (a hack's switches on Linux), over settings.
    // False, with a one-line fault naming the switch, when one has a bad value.
    virtual bool ApplyCommandLineSettings(PlatformSettings& settings, std::string& fault) { return true; }
    // A failure line to follow the one for platform.cfg missing from the program's folder: how
    // the copy installed there gets it back ("" when there is nothing to add).
    virtual std::string MissingPlatformHint() { return std::string(); }
    // Is a fault that ends the start-up to be drawn in the program's window and held there until
    // the program is asked to end? So it is where another program owns the window and ends ours
    // (a screen saver's hack): an end would show only that we ended, and start us again.
    virtual bool HoldsFaultsOnScreen() { return false; }
};
