// One frame of a busy display, offscreen on Mesa's software renderer at
// 1280 x 720: three (or twenty) firecrackers on the ground spitting flame and smoke and
// one burst. Reports the time per frame (Render returns after glFinish) and
// how much of the main thread's CPU time per frame is spent in our own code.
//
// Our own code is everything linked statically into this executable
// (kivacore, tarn, the model class); Mesa, libGL and libc are shared
// libraries. While Render runs, a CPU-time timer on the main thread samples
// the interrupted program counter; the share of samples inside the
// executable's text, times the thread's CPU time per frame, is the figure.
// The rasteriser's own threads are not sampled: their work is the rest of
// the wall time, which the main thread spends waiting in glFinish.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>
#include "OffscreenGL.h"
#include "app/KivaApp.h"
#include "SceneSetUp.h"

extern "C" char __executable_start;
extern "C" char etext;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kWarmUpSteps = 120;  // two seconds of flame and smoke
constexpr int kBurstSteps = 30;    // half a second of spreading sparks
constexpr long kSampleNanoseconds = 200000;

volatile sig_atomic_t sampling = 0;
volatile sig_atomic_t ownSamples = 0;
volatile sig_atomic_t otherSamples = 0;

void OnSample(int, siginfo_t*, void* context) {
    if (!sampling) return;
    const auto* uc = static_cast<const ucontext_t*>(context);
    const auto pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    if (pc >= reinterpret_cast<uintptr_t>(&__executable_start) && pc < reinterpret_cast<uintptr_t>(&etext))
        ownSamples = ownSamples + 1;
    else otherSamples = otherSamples + 1;
}

// A timer on the main thread's CPU clock that signals the main thread only.
bool StartSampler(timer_t& timer) {
    struct sigaction action {};
    action.sa_sigaction = OnSample;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(SIGPROF, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGPROF;
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &timer) != 0) return false;
    itimerspec interval{{0, kSampleNanoseconds}, {0, kSampleNanoseconds}};
    return timer_settime(timer, 0, &interval, nullptr) == 0;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Pointer<Firecracker> Ignited(float x) {
    Pointer<Firecracker> c(new Firecracker);
    c->position[0] = x, c->position[1] = 0, c->position[2] = 2;
    c->color[0] = 1, c->color[1] = 1, c->color[2] = 0;
    c->exploded = false, c->lit = true;
    c->fuse = 0, c->delay = 0, c->ignition = 1000, c->speed = 12, c->angle = 20, c->targetAngle = 60;
    c->smokeDelay = -1;
    c->flame.Start();
    c->smoke.Start();
    return c;
}

Pointer<Firecracker> Burst() {
    Pointer<Firecracker> c(new Firecracker);
    c->position[0] = 0, c->position[1] = 8, c->position[2] = -12;
    c->color[0] = 0.5f, c->color[1] = 0.5f, c->color[2] = 1;
    c->exploded = true, c->lit = true;
    c->fuse = 0, c->delay = 0, c->ignition = 0, c->speed = 0, c->angle = 60, c->targetAngle = 60;
    c->smokeDelay = -1;
    c->sparks.Burst();
    for (int i = 0; i < kBurstSteps; ++i) c->sparks.Update(kStep);
    return c;
}

// `lit` firecrackers spitting flame and smoke in a row across the yard, and one burst. The
// system's lines go to the standard error stream, through the console sink the registry makes by
// name, so that a scene that did not load whole says why beside the figures.
void BuildScene(KivaApp& app, int lit) {
    if (RTTIClass* console = RTTIClass::FindClass("DefaultConsoleDebugger"))
        Tarn::SetDebugger(Pointer<Debugger>(static_cast<Debugger*>(console->CreateInstance("Debugger"))));
    if (!SetUpScene(app, KIVA_ARCHIVE_FILE, kWidth, kHeight))
        std::fprintf(stderr, "no archive at %s: drawing untextured\n", KIVA_ARCHIVE_FILE);
    app.cameraPitch = -10, app.cameraYaw = 0;
    app.flashLevel = 0.2f;
    app.fireworks.Clear();
    for (int i = 0; i < lit; ++i)
        app.fireworks.Add(Ignited(lit == 1 ? 0.0f : -2.0f + 4.0f * float(i) / float(lit - 1)));
    for (int i = 0; i < kWarmUpSteps; ++i)
        for (int k = 0; k < app.fireworks.count; ++k) app.fireworks.items[k]->Update(kStep);
    app.fireworks.Add(Burst());
    std::fprintf(stderr, "scene: model %s, wall texture %u, particle texture %u\n", app.model ? "loaded" : "missing",
                 app.wallTexture, app.particleTexture);
}

void BM_Frame(benchmark::State& state) {
    OffscreenGL gl(kWidth, kHeight);
    if (!gl.IsValid()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    KivaApp& app = GetApp();
    const int lit = int(state.range(0));
    BuildScene(app, lit);
    timer_t timer{};
    const bool sampler = StartSampler(timer);
    ownSamples = 0;
    otherSamples = 0;

    double cpu = 0;
    for (auto _ : state) {
        const double before = ThreadCpuSeconds();
        sampling = 1;
        app.Render();
        sampling = 0;
        cpu += ThreadCpuSeconds() - before;
    }
    if (sampler) timer_delete(timer);

    const double frames = double(state.iterations());
    const double samples = double(ownSamples + otherSamples);
    const double ownShare = samples > 0 ? ownSamples / samples : 0.0;
    state.counters["main_thread_cpu_ms"] = cpu / frames * 1e3;
    state.counters["own_code_cpu_ms"] = cpu / frames * 1e3 * ownShare;
    state.counters["own_share_of_main"] = ownShare;
    state.counters["samples"] = samples;
    state.counters["billboards"] = double(lit * (int(SmokeTrail::kParticleCount) + int(FlameTrail::kParticleCount)) +
                                          (SparkBurst::kSparkCount - app.fireworks.items[lit]->sparks.deadCount));

    app.fireworks.Clear();
    app.model = nullptr;
    app.ReleaseGL();
}

}  // namespace

// Three on the ground, as the program starts; twenty, as at `fireworks = 20`, where the main
// thread's own share (Mesa's vertex path) caps the frame rate whatever LP_NUM_THREADS is.
BENCHMARK(BM_Frame)->Arg(3)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_MAIN();
