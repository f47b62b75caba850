// The program's static objects, in one translation unit so that they are
// built in this order and destroyed in the reverse one: the application first
// (it must be the framework's application before anything else runs), then
// the two sink records.
#include "app/DefaultDebuggers.h"
#include "app/KivaApp.h"

static KivaApp theApp;

RTTIClass defaultConsoleDebuggerClass("DefaultConsoleDebugger", DefaultConsoleDebugger::CreateInstance,
                                      DefaultConsoleDebugger::HasInterface);
RTTIClass defaultWin32DebuggerClass("DefaultWin32Debugger", DefaultWin32Debugger::CreateInstance,
                                    DefaultWin32Debugger::HasInterface);

KivaApp& GetApp() { return theApp; }
