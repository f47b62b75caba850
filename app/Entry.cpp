#include "app/Entry.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include "app/DefaultDebuggers.h"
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

// Drives the application through its life. Returns the exit code.
int RunStartUpFrame() {
    std::srand(static_cast<unsigned>(std::time(nullptr)) ^ Tarn::GetSystem()->RandomSeedSalt());
    if (!Tarn::LoadPlatform("platform.cfg")) {
        Tarn::GetDebugger()->PrintError("FAILED to load platform. Unable to continue!\n");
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
