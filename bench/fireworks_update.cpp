// Cost of stepping the fireworks: one lit firecracker, and a whole frame's
// update with three lit firecrackers and one burst.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/KivaApp.h"
#include "StillInput.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kForever = 1e9f;  // keeps a state from ending while measured

// A firecracker on the ground with flame and smoke streaming, warmed up past
// the smoke delay so every step runs both trails.
Firecracker* AddLit(KivaApp& app) {
    app.Launch();
    Firecracker* f = app.fireworks.items[app.fireworks.count - 1].Get();
    f->delay = 0;
    f->fuse = 0;
    f->Update(kFrame);  // lights it
    f->ignition = kForever;
    for (int i = 0; i < 120; ++i) f->Update(kFrame);
    return f;
}

// A burst firecracker whose sparks outlive the run: nothing is ever removed.
void AddBurst(KivaApp& app) {
    Firecracker* f = AddLit(app);
    f->ignition = 0;
    f->angle = f->targetAngle;
    f->Update(kFrame);  // bursts and launches a successor
    for (Spark& s : f->sparks.sparks) s.life = kForever;
    app.fireworks.RemoveAt(app.fireworks.count - 1);  // the successor is not part of the scene
}

void Reset(KivaApp& app) {
    app.fireworks.Clear();
    app.sounds.Clear();
    app.flashLevel = 0;
}

void BM_LitFirecrackerUpdate(benchmark::State& state) {
    KivaApp& app = GetApp();
    Reset(app);
    std::srand(1);
    Firecracker* f = AddLit(app);
    for (auto _ : state) {
        f->Update(kFrame);
        benchmark::DoNotOptimize(f->flame.particles[0].x);
    }
    Reset(app);
}
BENCHMARK(BM_LitFirecrackerUpdate);

void BM_FrameUpdate(benchmark::State& state) {
    KivaApp& app = GetApp();
    StillInput input;
    Tarn::SetInput(&input);
    Reset(app);
    std::srand(1);
    for (int i = 0; i < 3; ++i) AddLit(app);
    AddBurst(app);
    app.frameTime = kFrame;
    for (auto _ : state) {
        app.Update();
        benchmark::ClobberMemory();
    }
    if (app.fireworks.count != 4) state.SkipWithError("the scene did not stay steady");
    Reset(app);
    Tarn::SetInput(nullptr);
}
BENCHMARK(BM_FrameUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
