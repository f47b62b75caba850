#include "tarn/Tarn.h"
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "Backend.h"
#include "ReadPlatformFile.h"
#include "SettingsText.h"

namespace {

// Stands in until the entry installs a sink: failures still reach stderr.
class FallbackDebugger : public Debugger {
public:
    void Print(const char*, ...) override {}
    void PrintError(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
};

struct State {
    String commandLine;
    Pointer<Debugger> debugger;
    TarnApplication* application = nullptr;
    Window* window = nullptr;
    Input* input = nullptr;
    System* system = nullptr;
    WaveOutDriver* waveOut = nullptr;
    PlatformSettings platform;
    PlatformFault platformFault;
    std::map<std::string, void*> libraries;  // loaded plug-in modules by the name they were asked for
    // Modules still loaded at clean-up, kept mapped until the application that
    // may hold objects of their classes is destroyed.
    std::vector<void*> modulesOfApplication;
    TarnApplication* modulesOwner = nullptr;
    bool failed = false;
};

std::filesystem::path PathOf(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// Nothing at all at path (a file that is there but cannot be read is the reader's to report).
bool IsMissing(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(PathOf(path), error).type() == std::filesystem::file_type::not_found;
}

// Something at path, its links followed: a link to a file that has gone is none.
bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(PathOf(path), error);
}

// Where the file is for someone who would mend it: its whole path with its links followed, to a
// file that is gone too (a packaged copy's link to its deleted conffile), as far as they lead.
std::string WholeFilePath(const std::string& name) {
    constexpr int kMostLinks = 40;  // as the kernel's own limit on a path's links
    std::filesystem::path file = PathOf(WholePath(name));
    std::error_code error;
    for (int links = 0; links < kMostLinks && std::filesystem::is_symlink(file, error); ++links) {
        const std::filesystem::path target = std::filesystem::read_symlink(file, error);
        if (error) break;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    const std::filesystem::path whole = std::filesystem::weakly_canonical(file, error);
    const std::u8string text = (error ? file : whole).u8string();
    return std::string(text.begin(), text.end());
}

State& GetState() {
    static State state;
    return state;
}

}  // namespace

void Tarn::SetCommandLine(const String& argumentText) { GetState().commandLine = argumentText; }
const String& Tarn::GetCommandLineA() { return GetState().commandLine; }

void Tarn::SetDebugger(Pointer<Debugger> debugger) { GetState().debugger = debugger; }
Debugger* Tarn::GetDebugger() {
    static FallbackDebugger* fallback = [] {
        auto* d = new FallbackDebugger;
        d->AddRef();  // lives for the whole process
        return d;
    }();
    Debugger* d = GetState().debugger.Get();
    return d ? d : fallback;
}

bool Tarn::LoadPlatform(const String& fileName) {
    PlatformFault& fault = GetState().platformFault;
    fault = PlatformFault();
    PlatformSettings settings;  // the table's defaults
    System* system = GetSystem();
    system->ApplyDefaultSettings(settings);
    std::string line;
    if (!ReadPlatformFile(fileName.GetText(), settings, &line)) {
        fault.lines.push_back(line);
        fault.file = WholeFilePath(fileName.GetText());
        if (!Exists(fault.file)) {
            const std::string hint = system->MissingPlatformHint();
            if (!hint.empty()) {
                GetDebugger()->PrintError("%s\n", hint.c_str());
                fault.lines.push_back(hint);
            }
        }
        return false;
    }
    // The user's own file may hold any of the keys, or be missing: the user has made none.
    std::string userFile;
    if (system->GetUserSettingsPath(userFile) && !IsMissing(userFile) &&
        !ReadPlatformFile(userFile.c_str(), settings, &line)) {
        fault.lines.push_back(line);
        fault.file = WholeFilePath(userFile);
        return false;
    }
    if (!system->ApplyCommandLineSettings(settings, line)) {
        GetDebugger()->PrintError("%s\n", line.c_str());
        fault.lines.push_back(line);
        return false;
    }
    GetState().platform = settings;
    return true;
}
const PlatformFault& Tarn::GetPlatformFault() { return GetState().platformFault; }
const PlatformSettings& Tarn::GetPlatform() { return GetState().platform; }
void Tarn::SetPlatform(const PlatformSettings& settings) { GetState().platform = settings; }

TarnApplication* Tarn::GetApplication() { return GetState().application; }
void Tarn::SetApplication(TarnApplication* application) { GetState().application = application; }

Window* Tarn::GetWindow() {
    State& s = GetState();
    return s.window ? s.window : TarnBackend::DefaultWindow();
}
Input* Tarn::GetInput() {
    State& s = GetState();
    return s.input ? s.input : TarnBackend::DefaultInput();
}
System* Tarn::GetSystem() {
    State& s = GetState();
    return s.system ? s.system : TarnBackend::DefaultSystem();
}
WaveOutDriver* Tarn::GetWaveOut() {
    State& s = GetState();
    return s.waveOut ? s.waveOut : TarnBackend::DefaultWaveOut();
}

void Tarn::SetWindow(Window* window) { GetState().window = window; }
void Tarn::SetInput(Input* input) { GetState().input = input; }
void Tarn::SetSystem(System* system) { GetState().system = system; }
void Tarn::SetWaveOut(WaveOutDriver* driver) { GetState().waveOut = driver; }

// The folder the running program lives in, with its trailing separator; false when it is
// not known (a bare name would be looked for elsewhere: in the working directory, or along
// the system's search path).
static bool ProgramFolder(std::string& folder) {
    std::string path;
    if (!Tarn::GetSystem()->GetModulePath(path)) return false;
    const size_t separator = LastPathSeparator(path);
    if (separator == std::string::npos) return false;
    folder = path.substr(0, separator + 1);
    return true;
}

// "ZRObject.dll" becomes "ZRObject.so" here: plug-ins are named as on Windows.
static std::string ModuleFileName(const char* name) {
    std::string file = name;
    const std::string dll = ".dll";
    if (file.size() >= dll.size()) {
        std::string tail = file.substr(file.size() - dll.size());
        for (char& c : tail) c = AsciiLower(c);
        if (tail == dll) file.replace(file.size() - dll.size(), dll.size(), TarnBackend::ModuleSuffix());
    }
    return file;
}

bool Tarn::LoadLibraryA(const String& fileName) {
    State& s = GetState();
    if (fileName.IsEmpty()) return false;
    if (s.libraries.count(fileName.GetText())) return true;
    std::string folder;
    if (!ProgramFolder(folder)) return false;
    void* module = TarnBackend::LoadModule((folder + ModuleFileName(fileName.GetText())).c_str());
    if (!module) return false;
    s.libraries[fileName.GetText()] = module;
    return true;
}

void Tarn::UnloadLibrary(const String& fileName) {
    State& s = GetState();
    auto found = s.libraries.find(fileName.GetText());
    if (found == s.libraries.end()) return;
    void* module = found->second;
    s.libraries.erase(found);
    // The same module may be loaded under another name too (".DLL", its own suffix): the loader
    // counted each load, so this one is closed, but its classes stay while another name holds it.
    for (const auto& [name, held] : s.libraries) {
        if (held == module) {
            TarnBackend::CloseModule(module);
            return;
        }
    }
    TarnBackend::UnloadModule(module);
}

void Tarn::CleanUp() {
    State& s = GetState();
    // The window goes first: its listeners get ReleaseGL while the context and everything
    // they might use is still there. The sink goes last so that all of it can still log.
    TarnBackend::CleanUp();
    // A module the application has not unloaded itself may still have objects
    // in it (a failure that reaches the entry skips Shutdown), and their code
    // must outlive them: such modules go with the application object.
    while (!s.libraries.empty()) {
        void* module = s.libraries.begin()->second;
        s.libraries.erase(s.libraries.begin());
        if (s.application) {
            s.modulesOfApplication.push_back(module);
            s.modulesOwner = s.application;
        } else {
            TarnBackend::UnloadModule(module);
        }
    }
    s.debugger.Reset();
    s.failed = false;
}

bool Tarn::AppendToLogFile(const char* path, const char* text) {
    return path && text && TarnBackend::AppendWithoutWaiting(path, text);
}

void Tarn::MarkFailed() { GetState().failed = true; }
bool Tarn::Failed() { return GetState().failed; }

// Unloads what clean-up kept for this application, now that its members,
// and with them whatever it held of the modules' classes, are gone.
static void UnloadModulesOf(TarnApplication* application) {
    State& s = GetState();
    if (s.modulesOwner != application) return;
    while (!s.modulesOfApplication.empty()) {
        void* module = s.modulesOfApplication.back();
        s.modulesOfApplication.pop_back();
        TarnBackend::UnloadModule(module);
    }
    s.modulesOwner = nullptr;
}

bool TarnApplication::Run() { return TarnBackend::RunMessageLoop(this); }
bool Tarn::ShowStill() { return TarnBackend::RunStillLoop(); }

TarnApplication::TarnApplication() : frameTime(0.0f) { Tarn::SetApplication(this); }
TarnApplication::~TarnApplication() {
    if (Tarn::GetApplication() == this) Tarn::SetApplication(nullptr);
    UnloadModulesOf(this);
}
