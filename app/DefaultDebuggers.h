#pragma once
#include "tarn/Debugger.h"
#include "tarn/RTTIClass.h"

// Both kinds of line to the standard error stream: the sink for what runs the system's code
// outside the program's entry (the frame benchmark asks the registry for it by name). The
// program itself installs DefaultWin32Debugger.
class DefaultConsoleDebugger : public Debugger {
public:
    void Print(const char* format, ...) override;
    void PrintError(const char* format, ...) override;

    RTTIClass* GetClass() const override;
    void* FindInterface(const char* name) override;
    ~DefaultConsoleDebugger() override;

    // The class record's functions.
    static void* CreateInstance(const char* interfaceName);
    static bool HasInterface(const char* interfaceName);
};

// Progress lines to the debugger output, failure lines appended to
// "errors.txt" in the current directory and handed on to the system (which
// takes them further where a person finds them). The sink in force for the
// whole run.
class DefaultWin32Debugger : public Debugger {
public:
    // One line is formatted into a buffer of this size; longer lines are cut.
    static constexpr int kLineBufferSize = 1024;

    void Print(const char* format, ...) override;
    void PrintError(const char* format, ...) override;

    RTTIClass* GetClass() const override;
    void* FindInterface(const char* name) override;
    ~DefaultWin32Debugger() override;

    static void* CreateInstance(const char* interfaceName);
    static bool HasInterface(const char* interfaceName);
};

// The records, built during static start-up (StaticObjects.cpp).
extern RTTIClass defaultConsoleDebuggerClass;
extern RTTIClass defaultWin32DebuggerClass;
