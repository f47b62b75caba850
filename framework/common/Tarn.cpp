#include "tarn/Tarn.h"
#include <cstdarg>
#include <cstdio>
#include "Backend.h"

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
};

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

const PlatformSettings& Tarn::GetPlatform() { return GetState().platform; }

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

TarnApplication::TarnApplication() : frameTime(0.0f) { Tarn::SetApplication(this); }
TarnApplication::~TarnApplication() {
    if (Tarn::GetApplication() == this) Tarn::SetApplication(nullptr);
}
