#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include "InputBase.h"
#include "WindowBase.h"
#include "tarn/Tarn.h"

// The backend operations the portable part of the framework calls: those each platform
// backend (framework/linux, framework/win32) supplies, and those framework/common builds
// on them once for every platform.
namespace TarnBackend {

// Supplied by each backend.

// The platform's window and input, which Tarn::GetWindow and GetInput give unless a test has
// set its own; nullptr when the platform has none.
WindowBase* DefaultWindow();
InputBase* DefaultInput();
System* DefaultSystem();
WaveOutDriver* DefaultWaveOut();
// Plug-in modules: the platform's file suffix (".so", ".dll") and loading.
const char* ModuleSuffix();
bool ModuleExists(const char* path);
// The module at path loaded; nullptr with the platform's reason when it cannot be.
void* OpenModule(const char* path, std::string& reason);
void CloseModule(void* module);
// Resources of a module other than those registered with Tarn::AddResource
// (Windows: FindResourceA and friends). False when there is none.
bool FindModuleResource(void* module, const char* name, const char* type, const void** data, size_t* size);

// A file opened for reading without waiting on it: the open of a FIFO with no writer, or of a
// device that waits, returns at once, so that a settings file that is no file cannot hold the
// start-up. Closed when destroyed.
class OpenedFile {
public:
    virtual ~OpenedFile() = default;
    // Is it a regular file (not a FIFO, a device, a folder)? Its size in bytes then.
    virtual bool Regular(unsigned long long& size) = 0;
    // Reads into buffer: the count read, 0 at the end, or -1 with errno set.
    virtual long Read(char* buffer, size_t size) = 0;
};
// nullptr, with the system's reason, when path cannot be opened.
std::unique_ptr<OpenedFile> OpenWithoutWaiting(const char* path, std::string& reason);
// Appends text to path, a log file that must never hold up its writer: opened without waiting
// and only as a regular file or a new one (a FIFO, a device or a folder under that name is
// refused). False when the text is not all there; where the platform has an error stream, a
// file refused so is named there once.
bool AppendWithoutWaiting(const char* path, const char* text);

// What the message loop runs on while it runs: the platform's steady clock, its sleep and its
// requests to end from outside the window.
class LoopClock {
public:
    virtual ~LoopClock() = default;
    // Seconds since some fixed moment.
    virtual double Now() = 0;
    // Sleeps about that long (nothing when it is not positive), less when the loop must end.
    virtual void Sleep(double seconds) = 0;
    // Something other than the window asks the program to end (a quit signal).
    virtual bool QuitRequested() { return false; }
};
std::unique_ptr<LoopClock> StartLoopClock();
// Clean-up's last step, once the window and the input are released: the wave-out devices,
// then the platform's subsystems.
void ReleaseDevices();

// Built in framework/common on the above.

// A missing module is nullptr and nothing more; one that fails to load is reported too. The
// classes a module registers while it loads are its own: unloading it removes them from the
// registry, even when the platform keeps the module mapped.
void* LoadModule(const char* path);
void UnloadModule(void* module);
// The message loop on Tarn::GetWindow's window: returns when the window has closed (false
// when there is none it can drive). Once per frame it sets frameTime, calls Update and renders.
bool RunMessageLoop(TarnApplication* application);
// Tarn::ShowStill: the message loop without frames, on the same window and clock.
bool RunStillLoop();
// A seam for tests: the message loop runs on this clock instead of the platform's (nullptr
// restores it). Not owned.
void SetLoopClock(LoopClock* clock);
// Releases the window and input in force (Tarn::GetWindow, GetInput), the devices and threads.
void CleanUp();

}  // namespace TarnBackend
