// MixBlock over one 882-byte block with a number of sounds playing.
#include <benchmark/benchmark.h>
#include <vector>
#include "app/KivaApp.h"

namespace {

const int32_t kBlock = 882;
const int32_t kClipBytes = 1 << 24;  // long enough that no playback ends during a run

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

}  // namespace

BENCHMARK(BM_MixBlock)->Arg(0)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK_MAIN();
