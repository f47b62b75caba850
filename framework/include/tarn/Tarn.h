#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include "tarn/BaseObject.h"
#include "tarn/Debugger.h"
#include "tarn/Exception.h"
#include "tarn/Files.h"
#include "tarn/Options.h"
#include "tarn/Pointer.h"
#include "tarn/RTTIClass.h"
#include "tarn/String.h"
#include "tarn/System.h"
#include "tarn/TarnApplication.h"
#include "tarn/WaveOut.h"
#include "tarn/Window.h"

// Why the settings could not be loaded, for a failure path that shows it: the failure lines as
// logged (without their line ends), and the whole path of the file at fault, its links followed
// ("" when the command line is).
struct PlatformFault {
    std::vector<std::string> lines;
    std::string file;
};

// The framework's services, as statics.
class Tarn {
public:
    static void SetCommandLine(const String& argumentText);
    static const String& GetCommandLineA();

    static void SetDebugger(Pointer<Debugger> debugger);
    // The sink in force; never null (a quiet console sink stands in before one
    // is set).
    static Debugger* GetDebugger();

    // Reads the platform description; false on a missing or bad file after one
    // failure line naming the file, the line and the fault.
    static bool LoadPlatform(const String& fileName);
    static const PlatformSettings& GetPlatform();
    // The last LoadPlatform's fault (empty after one that succeeded).
    static const PlatformFault& GetPlatformFault();

    static TarnApplication* GetApplication();
    static void SetApplication(TarnApplication* application);  // TarnApplication's constructor

    static Window* GetWindow();
    static Input* GetInput();
    static System* GetSystem();
    static WaveOutDriver* GetWaveOut();

    // Loads a plug-in module from the program's folder; ".dll" in the name maps
    // to the platform's own suffix. A missing module registers nothing.
    static bool LoadLibraryA(const String& fileName);
    static void UnloadLibrary(const String& fileName);

    // Embedded resources: on Linux the executable registers its linked-in
    // blobs here; on Windows the module's real resources are searched too.
    static void AddResource(const char* name, const char* type, const void* data, size_t size);
    static bool FindResource(void* module, const char* name, const char* type, const void** data, size_t* size);

    // Appends text to the log file path (relative to the working folder), without ever waiting
    // on it: only a regular file or a new one takes it, a FIFO, a device or a folder under that
    // name is refused. False when the text is not all there.
    static bool AppendToLogFile(const char* path, const char* text);

    // Releases everything held: sink, listeners, window, libraries, devices. A
    // library still loaded while there is an application is unloaded when the
    // application object is destroyed, since it may still hold objects of it.
    static void CleanUp();

    // Draws the window's listeners, then again only when the window has lost the picture (a new
    // size, shown again, uncovered), until the window closes or the program is asked to end: a
    // still picture, with no frame update. False when there is no window to drive.
    static bool ShowStill();

    // Marks the run as ended by a failure nobody chose (a window, context or display that
    // cannot be had): the entry then exits with 1, not the 0 of an orderly end. Cleared by
    // CleanUp.
    static void MarkFailed();
    static bool Failed();

    // Seams for tests: replace a backend service (nullptr restores the default).
    static void SetWindow(Window* window);
    static void SetInput(Input* input);
    static void SetSystem(System* system);
    static void SetWaveOut(WaveOutDriver* driver);
    // Replaces the settings in force, as a loaded file would.
    static void SetPlatform(const PlatformSettings& settings);
};
