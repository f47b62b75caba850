// MixBlock over one 882-byte block with a number of sounds playing (at full
// volume and at half), and with the playbacks a stalled output leaves waiting.
#include <benchmark/benchmark.h>
#include <vector>
#include "app/KivaApp.h"
#include "app/KivaOptions.h"

namespace {

const int32_t kBlock = 882;
const int32_t kClipBytes = 1 << 24;   // long enough that no playback ends during a run
const int32_t kShortClipBytes = 100;  // a playback that ends inside the block

void BM_MixBlock(benchmark::State& state) {
    KivaApp& app = GetApp();
    std::vector<unsigned char> clip(static_cast<size_t>(kClipBytes));
    for (size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<unsigned char>(i * 37);
    const int playbacks = static_cast<int>(state.range(0));
    for (int p = 0; p < playbacks; ++p)
        app.sounds.Add(Pointer<PlayingSound>(new PlayingSound(clip.data(), kClipBytes)));
    std::vector<unsigned char> block(kBlock);
    int64_t blocks = 0;
    for (auto _ : state) {
        app.MixBlock(block.data(), kBlock);
        benchmark::DoNotOptimize(block.data());
        if (++blocks * kBlock > kClipBytes - kBlock) {
            state.PauseTiming();
            for (int p = 0; p < app.sounds.count; ++p) app.sounds.items[p]->cursor = 0;
            blocks = 0;
            state.ResumeTiming();
        }
    }
    app.sounds.Clear();
    state.SetLabel("time is per block");
}

// A list of that many short playbacks, all of which end in the next block:
// the removal of finished playbacks alone.
void BM_MixBlockFinishingMany(benchmark::State& state) {
    KivaApp& app = GetApp();
    std::vector<unsigned char> clip(static_cast<size_t>(kShortClipBytes), 0);
    const int playbacks = static_cast<int>(state.range(0));
    std::vector<unsigned char> block(kBlock);
    for (auto _ : state) {
        state.PauseTiming();
        // Sized once, then filled in place: Add would reallocate for every entry.
        app.sounds.SetAt(playbacks - 1, Pointer<PlayingSound>());
        for (int p = 0; p < playbacks; ++p)
            app.sounds.items[p] = Pointer<PlayingSound>(new PlayingSound(clip.data(), kShortClipBytes));
        state.ResumeTiming();
        app.MixBlock(block.data(), kBlock);
        benchmark::DoNotOptimize(block.data());
    }
    app.sounds.Clear();
    state.SetLabel("time is per block");
}

// That many sounds started while the device hands no buffer back (about 0.7 a
// second in the display: 10 000 is four hours), then the block that comes back.
void BM_MixBlockAfterStall(benchmark::State& state) {
    KivaApp& app = GetApp();
    std::vector<unsigned char> samples(static_cast<size_t>(kShortClipBytes), 0);
    SoundClip clip;
    clip.samples = samples.data();
    clip.length = kShortClipBytes;
    char token = 0;
    app.waveOut = reinterpret_cast<WaveOutDevice*>(&token);  // open, and stalled
    const int plays = static_cast<int>(state.range(0));
    std::vector<unsigned char> block(kBlock);
    int32_t waiting = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int p = 0; p < plays; ++p) clip.Play();
        waiting = app.sounds.count;
        state.ResumeTiming();
        app.MixBlock(block.data(), kBlock);
        benchmark::DoNotOptimize(block.data());
    }
    app.sounds.Clear();
    app.waveOut = nullptr;
    clip.samples = nullptr;
    clip.length = 0;
    state.counters["waiting"] = waiting;
    state.SetLabel("time is per block");
}

}  // namespace

// The same below full volume, which scales the whole block once more.
void BM_MixBlockHalfVolume(benchmark::State& state) {
    PlatformSettings settings;
    SetOption(KivaOptions::kVolume, 50, settings);
    Tarn::SetPlatform(settings);
    BM_MixBlock(state);
    Tarn::SetPlatform(PlatformSettings());
}

BENCHMARK(BM_MixBlock)->Arg(0)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_MixBlockHalfVolume)->Arg(0)->Arg(4);
BENCHMARK(BM_MixBlockFinishingMany)->Arg(32)->Arg(10000)->Arg(30000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixBlockAfterStall)->Arg(10000)->Arg(30000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
