/*
 * Provides two log sinks and the functions through which each is created and queried by interface
 * name. CreateInstance and HasInterface go through the shared templates, which build a real sink
 * and let its FindInterface decide, so the accepted names are settled in one place. Printing keeps
 * no state between calls: each call formats its own arguments and passes the text on.
 */
#include "app/DefaultDebuggers.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "tarn/Tarn.h"

namespace {

const char* const kErrorFileName = "errors.txt";

// Makes an instance and hands it back as the named interface, or destroys it
// when it has no such interface.
template <class Sink>
void* CreateSink(const char* interfaceName) {
    Sink* sink = new Sink;
    // With no name given the lookup is skipped. Both paths yield a Debugger pointer as void*, so a
    // caller must cast back to Debugger, and it then owns the instance.
    if (interfaceName == nullptr) return static_cast<Debugger*>(sink);
    void* answer = sink->FindInterface(interfaceName);
    if (answer == nullptr) delete sink;
    return answer;
}

template <class Sink>
bool SinkHasInterface(const char* interfaceName) {
    // Lives only for this call; the pointer found is compared with null and never leaves.
    Sink probe;
    return probe.FindInterface(interfaceName) != nullptr;
}

bool Answers(const char* name, const char* className) {
    // The null test comes first because strcmp needs real strings. Matching is exact: "Debugger"
    // passes, "debugger" does not.
    return name != nullptr && (std::strcmp(name, "Debugger") == 0 || std::strcmp(name, className) == 0);
}

}  // namespace

// --- DefaultConsoleDebugger ---

void DefaultConsoleDebugger::Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void DefaultConsoleDebugger::PrintError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

RTTIClass* DefaultConsoleDebugger::GetClass() const { return &defaultConsoleDebuggerClass; }

void* DefaultConsoleDebugger::FindInterface(const char* name) {
    return Answers(name, "DefaultConsoleDebugger") ? static_cast<Debugger*>(this) : nullptr;
}

DefaultConsoleDebugger::~DefaultConsoleDebugger() = default;

void* DefaultConsoleDebugger::CreateInstance(const char* interfaceName) {
    return CreateSink<DefaultConsoleDebugger>(interfaceName);
}

bool DefaultConsoleDebugger::HasInterface(const char* interfaceName) {
    return SinkHasInterface<DefaultConsoleDebugger>(interfaceName);
}

// --- DefaultWin32Debugger ---

void DefaultWin32Debugger::Print(const char* format, ...) {
    char line[kLineBufferSize];
    va_list args;
    va_start(args, format);
    // Writes at most 1023 characters and the terminating null.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Tarn::GetSystem()->OutputDebugString(line);
}

void DefaultWin32Debugger::PrintError(const char* format, ...) {
    char line[kLineBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Opened per line so that each line is whole on disk when we return; never waited on, so
    // that no log can hold up the failure it reports.
    System* system = Tarn::GetSystem();
    // The append is tried only if the folder takes failure lines; otherwise written is false
    // without touching the file.
    const bool written = system->FolderTakesFailureLines() && Tarn::AppendToLogFile(kErrorFileName, line);
    // Runs whether or not the append succeeded, with written telling which.
    system->KeepFailureLine(line, written);
}

RTTIClass* DefaultWin32Debugger::GetClass() const { return &defaultWin32DebuggerClass; }

void* DefaultWin32Debugger::FindInterface(const char* name) {
    return Answers(name, "DefaultWin32Debugger") ? static_cast<Debugger*>(this) : nullptr;
}

DefaultWin32Debugger::~DefaultWin32Debugger() = default;

void* DefaultWin32Debugger::CreateInstance(const char* interfaceName) {
    return CreateSink<DefaultWin32Debugger>(interfaceName);
}

bool DefaultWin32Debugger::HasInterface(const char* interfaceName) {
    return SinkHasInterface<DefaultWin32Debugger>(interfaceName);
}
