#include "app/Entry.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include "app/DefaultDebuggers.h"
#include "render/FaultScreen.h"
#include "tarn/Tarn.h"

namespace {

constexpr size_t kCommandLineSize = 1024;
constexpr size_t kReportSize = 1024;
// Every end that nobody chose (a platform, a folder, a window that cannot be had, a report) is a
// failure to whoever started the program; the rest (a switch that shows nothing, another
// instance already showing, a closed window) is an orderly end.
constexpr int kOrderlyExit = 0;
constexpr int kFailureExit = 1;

const char* const kExceptionReport =
    "Exception caught by Tarn. Exception type: %s\nProgram will now terminate. Exception description "
    "follows.\n\n%s\n";
const char* const kUnhandledReport =
    "Unhandled error in application: %s\nPlease report this error. Vendor information follows.\n\n"
    "Authors:\n%s\n\nCompany Name: %s\n\nContact:\n%s\n\n";
const char* const kUnhandledCaption = "Application Error";
const char* const kNotDeclaredReport =
    "Error: TarnApplication object not declared! Please create a global TarnApplication object on the "
    "stack. See TarnApplication for more information.\n";
const char* const kNotDeclaredCaption = "Unable To Initialise Tarn";
// The program reads its platform and plug-in from its own folder: without it, none other will do.
const char* const kPathTooLong = "The program's path is too long to be read whole. Unable to continue!\n";
const char* const kFolderNotEntered =
    "Unable to make the program's folder %s the working directory. Unable to continue!\n";

// The fault screen's words around the reader's own lines.
const char* const kFaultTitle = "Kiva cannot start: its settings have a fault.";
const char* const kFaultFile = "The file: ";
const char* const kFaultCommandLine = "The setting is on the command line Kiva was started with.";
const char* const kFaultMend = "Mend it, and the fireworks show the next time Kiva starts.";

// Formats a report into a buffer of its own, cut to fit, and shows it.
void ShowReport(const char* caption, const char* format, ...) {
    char report[kReportSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(report, sizeof report, format, args);
    va_end(args);
    Tarn::GetSystem()->ShowErrorBox(report, caption);
}

void ShowNotDeclared() { ShowReport(kNotDeclaredCaption, "%s", kNotDeclaredReport); }

// While the fault's window is made: progress lines go on to the sink in force, failure lines are
// dropped. Why no window can be had for the fault (no display, no GL) is not the run's failure,
// which is logged already, and the lines of a run that shows nothing stay as they were.
class ProgressLinesOnly : public Debugger {
public:
    explicit ProgressLinesOnly(Pointer<Debugger> sink) : to(sink) {}
    void Print(const char* format, ...) override {
        char line[kReportSize];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        to->Print("%s", line);
    }
    void PrintError(const char*, ...) override {}

private:
    Pointer<Debugger> to;
};

// Where the program's window belongs to another program that ends ours (a screen saver's hack):
// the settings' fault in that window, held until the program is asked to end, since an end
// would show only that it ended. No window to be had leaves the lines already logged.
void HoldFaultOnScreen() {
    const PlatformFault& fault = Tarn::GetPlatformFault();
    std::vector<std::string> text = {kFaultTitle, ""};
    text.insert(text.end(), fault.lines.begin(), fault.lines.end());
    text.push_back("");
    text.push_back(fault.file.empty() ? std::string(kFaultCommandLine) : kFaultFile + fault.file);
    text.push_back("");
    text.push_back(kFaultMend);
    Window* window = Tarn::GetWindow();
    window->AddListener(Pointer<WindowListener>(new FaultScreen(text)));
    const Pointer<Debugger> sink(Tarn::GetDebugger());
    Tarn::SetDebugger(Pointer<Debugger>(new ProgressLinesOnly(sink)));
    const bool created = window->Create(kWindowTitle);
    Tarn::SetDebugger(sink);
    if (!created) return;
    window->Show();
    Tarn::GetDebugger()->Print("The fault is shown in the window until the program is asked to end.\n");
    Tarn::ShowStill();
}

// Drives the application through its life. Returns the exit code.
int RunStartUpFrame() {
    std::srand(static_cast<unsigned>(std::time(nullptr)) ^ Tarn::GetSystem()->RandomSeedSalt());
    if (!Tarn::LoadPlatform("platform.cfg")) {
        Tarn::GetDebugger()->PrintError("FAILED to load platform. Unable to continue!\n");
        if (Tarn::GetSystem()->HoldsFaultsOnScreen()) HoldFaultOnScreen();
        Tarn::CleanUp();
        return kFailureExit;
    }
    TarnApplication* application = Tarn::GetApplication();
    if (application == nullptr) {
        ShowNotDeclared();
        Tarn::CleanUp();
        return kFailureExit;
    }
    if (application->Initialise()) {
        Tarn::GetDebugger()->Print("Entering message loop...\n");
        application->Run();
        Tarn::GetDebugger()->Print("Exited message loop.\n");
    }
    application->Shutdown();
    // Initialise declines the same way for a switch that shows nothing and for a window that
    // cannot be had: only the latter marks the run failed.
    const int code = Tarn::Failed() ? kFailureExit : kOrderlyExit;
    Tarn::CleanUp();
    return code;
}

}  // namespace

bool CutToFolder(char* path) {
    // A separator at the first character would leave no folder.
    const size_t separator = LastPathSeparator(path);
    if (separator == std::string_view::npos || separator == 0) return false;
    path[separator] = '\0';
    return true;
}

bool FolderFromQuotedCommandLine(const char* commandLine, char* buffer, size_t size) {
    if (commandLine == nullptr || commandLine[0] != '"' || size == 0) return false;
    // The path, up to its closing quote, must fit whole; the arguments after it may be cut.
    const char* text = commandLine + 1;
    const char* pathEnd = text[0] != '\0' ? std::strchr(text + 1, '"') : nullptr;
    if (static_cast<size_t>(pathEnd ? pathEnd - text : std::strlen(text)) >= size) return false;
    std::snprintf(buffer, size, "%s", commandLine + 1);
    if (buffer[0] != '\0') {
        if (char* closing = std::strchr(buffer + 1, '"')) *closing = '\0';
    }
    CutToFolder(buffer);
    return true;
}

int ProgramEntry(const char* argumentText) {
    try {
        System* system = Tarn::GetSystem();

        std::string modulePath;
        const bool pathWhole = system->GetModulePath(modulePath);
        modulePath.push_back('\0');  // CutToFolder ends the text in place
        const bool folderFound = pathWhole && CutToFolder(&modulePath[0]);
        const bool folderEntered = folderFound && system->SetCurrentDirectory(modulePath.c_str());

        Tarn::SetCommandLine(argumentText ? String(argumentText) : String());
        Tarn::SetDebugger(Pointer<Debugger>(new DefaultWin32Debugger));
        if (!pathWhole || (folderFound && !folderEntered)) {
            if (pathWhole) {
                Tarn::GetDebugger()->PrintError(kFolderNotEntered, modulePath.c_str());
            } else {
                Tarn::GetDebugger()->PrintError("%s", kPathTooLong);
            }
            Tarn::CleanUp();
            return kFailureExit;
        }

        // A quoted program path names the folder a second time.
        char commandLine[kCommandLineSize];
        if (FolderFromQuotedCommandLine(system->GetProcessCommandLine(), commandLine, sizeof commandLine))
            system->SetCurrentDirectory(commandLine);

        return RunStartUpFrame();
    } catch (Exception* e) {
        ShowReport(e->GetClass()->GetName().GetText(), kExceptionReport, e->GetClass()->GetName().GetText(),
                   e->GetDescription().GetText());
        delete e;
    } catch (...) {
        if (TarnApplication* application = Tarn::GetApplication()) {
            ShowReport(kUnhandledCaption, kUnhandledReport, application->GetName().GetText(),
                       application->GetAuthors().GetText(), application->GetCompanyName().GetText(),
                       application->GetContact().GetText());
        } else {
            ShowNotDeclared();
        }
    }
    Tarn::CleanUp();
    return kFailureExit;
}
