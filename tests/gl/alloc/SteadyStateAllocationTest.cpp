// After start-up the display allocates only where it says it does: one
// Firecracker per burst (its successor's launch), one PlayingSound per Play,
// and the lists' arrays, which are reallocated at every change of length.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>
#include "AllocationCounter.h"
#include "OffscreenGL.h"
#include "app/KivaApp.h"
#include "ScopedPlatform.h"
#include "SceneSetUp.h"
#include "app/KivaOptions.h"
#include "StillInput.h"

namespace {

constexpr int kWidth = 80;  // small: softpipe is slow, and the pixels do not matter here
constexpr int kHeight = 60;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kFrames = 600;                     // ten seconds: the longest fuse, ignition and climb come to 9 s
constexpr int kFirstFireworks = 3;               // as the program starts
constexpr int kMixBytes = 735;                   // one frame of 44.1 kHz samples
constexpr size_t kArrayCookie = sizeof(size_t);  // new[] of elements with destructors

// The state of one firework before a frame's update, kept alive by the test
// so that one removed during the update can still be compared.
struct Before {
    Pointer<Firecracker> firecracker;
    bool exploded;
    float ignition;
};

// Length in elements of a list array of this size, or -1 when it is none.
long ArrayLength(const Allocation& a) {
    const size_t element = sizeof(Pointer<Firecracker>);
    static_assert(sizeof(Pointer<Firecracker>) == sizeof(Pointer<PlayingSound>));
    for (size_t cookie : {kArrayCookie, size_t{0}})
        if (a.size > cookie && (a.size - cookie) % element == 0) return long((a.size - cookie) / element);
    return -1;
}

TEST(SteadyState, FramesAllocateOnlyLaunchesPlaybacksAndListArrays) {
    static_assert(sizeof(Firecracker) != sizeof(PlayingSound), "the sizes tell the kinds apart");
    // Mesa's C rasteriser, without LLVM for shaders or vertices: LLVM is C++,
    // and its calls of template code that this executable also holds land
    // in our text, where they could not be told from ours.
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    setenv("DRAW_USE_LLVM", "0", 1);
    OffscreenGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.IsValid());
    StillInput input;
    Tarn::SetInput(&input);
    // The frame rate's text too, which is formatted and drawn every frame.
    ScopedPlatform platform(ScopedPlatform::With(KivaOptions::kShowFps, 1));

    // Set up as the program does: the GL state loads every asset, then the
    // first fireworks; a stand-in device lets Play record its playbacks.
    KivaApp& app = GetApp();
    std::srand(1);
    char device = 0;
    app.waveOut = reinterpret_cast<WaveOutDevice*>(&device);
    ASSERT_TRUE(SetUpScene(app, KIVA_ARCHIVE_PATH, kWidth, kHeight)) << KIVA_ARCHIVE_PATH;
    ASSERT_TRUE(app.model);
    ASSERT_TRUE(app.launchClip.loaded && app.explodeClip.loaded);
    for (int i = 0; i < kFirstFireworks; ++i) app.Launch();
    // Lit at once, so that every first firework bursts within the run.
    for (int32_t i = 0; i < app.fireworks.count; ++i) app.fireworks.items[i]->delay = 0;
    app.frameTime = kFrameTime;

    std::vector<Before> before;
    before.reserve(64);
    std::vector<unsigned char> block(kMixBytes);
    int bursts = 0, ignitions = 0;
    int32_t longest = 0;
    AllocationCounter::Clear();
    for (int frame = 0; frame < kFrames; ++frame) {
        before.clear();
        for (int32_t i = 0; i < app.fireworks.count; ++i) {
            Firecracker* f = app.fireworks.items[i].Get();
            before.push_back({Pointer<Firecracker>(f), f->exploded, f->ignition});
        }
        AllocationCounter::Start();
        app.Update();
        app.Render();
        app.MixBlock(block.data(), kMixBytes);  // the audio worker's part
        AllocationCounter::Stop();
        for (const Before& b : before) {
            if (!b.exploded && b.firecracker->exploded) ++bursts;
            if (b.ignition > 0 && b.firecracker->ignition == 0) ++ignitions;
        }
        longest = std::max({longest, app.fireworks.count, app.sounds.count});
    }
    ASSERT_FALSE(AllocationCounter::Overflowed());

    int firecrackers = 0, playbacks = 0, arrays = 0;
    std::map<size_t, int> undocumented;
    for (const Allocation& a : AllocationCounter::OwnAllocations()) {
        if (!a.array && a.size == sizeof(Firecracker)) ++firecrackers;
        else if (!a.array && a.size == sizeof(PlayingSound)) ++playbacks;
        else if (a.array && ArrayLength(a) >= 1 && ArrayLength(a) <= longest) ++arrays;
        else ++undocumented[a.size * 2 + a.array];
    }
    for (const auto& [key, n] : undocumented)
        ADD_FAILURE() << n << " allocation(s) of " << key / 2 << " bytes" << (key % 2 ? " (array)" : "");
    EXPECT_EQ(bursts, kFirstFireworks) << "every first firework bursts once";
    EXPECT_EQ(firecrackers, bursts) << "one launch per burst";
    EXPECT_EQ(playbacks, bursts + ignitions) << "one playback per Play";
    EXPECT_GT(arrays, 0);
    std::fprintf(stderr, "%d frames: %d bursts, %d ignitions, %d list arrays; %zu allocations by shared libraries\n",
                 kFrames, bursts, ignitions, arrays, AllocationCounter::OtherAllocations());

    app.waveOut = nullptr;
    app.sounds.Clear();
    app.fireworks.Clear();
    app.model = nullptr;
    app.ReleaseGL();
    Tarn::SetInput(nullptr);
}

}  // namespace
