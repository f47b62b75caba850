#include <cstdint>
#include <vector>
#include "AudioFixture.h"
#include "ScopedPlatform.h"
#include "app/KivaOptions.h"

namespace {

const int32_t kBlock = kStreamBlockBytes;

struct ByteRun {
    int count;
    int value;
};

struct MixCase {
    const char* name;
    std::vector<std::vector<uint8_t>> playbacks;  // in list order
    std::vector<std::vector<ByteRun>> blocks;     // each successive block, as runs of equal bytes
    std::vector<int> remaining;                   // playbacks left after each block
    std::vector<int> survivors;                   // which are left at the end, in list order
    int volume = 100;                             // the volume setting, %
};
void PrintTo(const MixCase& row, std::ostream* out) { *out << row.name; }

std::vector<uint8_t> Samples(int count, int value, int last = -1) {
    std::vector<uint8_t> s(static_cast<size_t>(count), static_cast<uint8_t>(value));
    if (last >= 0 && count > 0) s.back() = static_cast<uint8_t>(last);
    return s;
}

// Each halving rounds down: (128 + 1) / 2 = 64, (64 + 2) / 2 = 33.
const MixCase kCases[] = {
    {"SilenceOnly", {}, {{{kBlock, 128}}}, {0}, {}},
    {"EmptyPlaybackRemovedAtFirstMix", {std::vector<uint8_t>{}}, {{{kBlock, 128}}}, {0}, {}},
    {"ExactBlockMixedWholeAndRemoved", {Samples(882, 0, 255)}, {{{881, 64}, {1, 191}}}, {0}, {}},
    {"OneSampleOverSpillsIntoNextBlock", {Samples(883, 0, 255)}, {{{kBlock, 64}}, {{1, 191}, {881, 128}}}, {1, 0}, {}},
    {"SingleSamplesOverSilence", {{255, 0, 128}}, {{{1, 191}, {1, 64}, {1, 128}, {879, 128}}}, {0}, {}},
    {"TwoPlaybacksLaterOneWeighsHalf", {Samples(10, 200), Samples(10, 50)}, {{{10, 107}, {872, 128}}}, {0}, {}},
    {"TwoPlaybacksRoundEachHalving", {Samples(4, 1), Samples(4, 2)}, {{{4, 33}, {878, 128}}}, {0}, {}},
    {"TwoPlaybacksOtherOrder", {Samples(4, 50), Samples(4, 200)}, {{{4, 144}, {878, 128}}}, {0}, {}},
    // The middle one ends after 10 bytes; the last is still mixed over the
    // whole block: ((((128+200)/2)+0)/2)+255)/2 = 168, then (164+255)/2 = 209.
    {"MiddlePlaybackEndsNextStillMixed",
     {Samples(2000, 200), Samples(10, 0), Samples(2000, 255)},
     {{{10, 168}, {872, 209}}},
     {2},
     {0, 2}},
    // The volume scales the finished mix's distance from 128, cut towards
    // 128: 255 mixes to 191, 63 above, halved to 31; 0 mixes to 64, 64
    // below, halved to 32; 130 mixes to 129, whose 1 above becomes 0.
    {"HalfVolumeHalvesEachDistanceTowardsSilence",
     {{255, 0, 130, 126}},
     {{{1, 159}, {1, 96}, {1, 128}, {1, 128}, {878, 128}}},
     {0},
     {},
     50},
    // After the average, not before: scaled first, 200 and 50 would give
    // 164 and 89 and mix to 117; the mix, 107, scales to 118.
    {"VolumeScalesTheMixNotEachPlayback", {Samples(4, 200), Samples(4, 50)}, {{{4, 118}, {878, 128}}}, {0}, {}, 50},
    {"NinetyNinePercent", {{255, 0}}, {{{1, 190}, {1, 65}, {880, 128}}}, {0}, {}, 99},
    {"ZeroVolumeIsSilenceAndStillPlaysThrough", {Samples(883, 0)}, {{{kBlock, 128}}, {{kBlock, 128}}}, {1, 0}, {}, 0},
};

class MixBlockTest : public AudioTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P(MixBlockTest, FillsBlocksAndRemovesFinishedPlaybacks) {
    const MixCase& c = GetParam();
    ScopedPlatform platform(ScopedPlatform::With(KivaOptions::kVolume, c.volume));
    KivaApp& app = GetApp();
    std::vector<PlayingSound*> order;
    for (const std::vector<uint8_t>& s : c.playbacks) {
        auto* p = new PlayingSound(s.empty() ? nullptr : s.data(), static_cast<int32_t>(s.size()));
        order.push_back(p);
        app.sounds.Add(Pointer<PlayingSound>(p));
    }

    for (size_t b = 0; b < c.blocks.size(); ++b) {
        std::vector<uint8_t> block(kBlock + 1, 7);  // one guard byte past the block
        app.MixBlock(block.data(), kBlock);
        size_t at = 0;
        for (const ByteRun& run : c.blocks[b]) {
            for (int k = 0; k < run.count; ++k, ++at)
                ASSERT_EQ(block[at], run.value) << "block " << b << " byte " << at;
        }
        ASSERT_EQ(at, static_cast<size_t>(kBlock));
        EXPECT_EQ(block[kBlock], 7) << "wrote past the block";
        ASSERT_EQ(app.sounds.count, c.remaining[b]) << "after block " << b;
    }
    // The survivors keep their order and their place in their samples.
    for (size_t k = 0; k < c.survivors.size(); ++k) {
        EXPECT_EQ(app.sounds.items[k].Get(), order[static_cast<size_t>(c.survivors[k])]);
        EXPECT_EQ(app.sounds.items[k]->cursor, kBlock * static_cast<int32_t>(c.blocks.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Mixer, MixBlockTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MixCase>& row) { return row.param.name; });

// A playback the list alone holds dies with its removal.
class CountedSound : public PlayingSound {
public:
    CountedSound(const unsigned char* s, int32_t n, int* deaths) : PlayingSound(s, n), deathCount(deaths) {}
    ~CountedSound() override { ++*deathCount; }
    int* deathCount;
};

TEST_F(AudioTest, FinishedPlaybackIsDestroyedDuringThePass) {
    int deaths = 0;
    const std::vector<uint8_t> s = Samples(5, 0);
    GetApp().sounds.Add(Pointer<PlayingSound>(new CountedSound(s.data(), 5, &deaths)));
    std::vector<uint8_t> block(kBlock);
    GetApp().MixBlock(block.data(), kBlock);
    EXPECT_EQ(deaths, 1);
}

TEST_F(AudioTest, PlayStartsAPlaybackOnlyWhileADeviceStreams) {
    FakeClip fake(Samples(100, 0));
    KivaApp& app = GetApp();
    char token = 0;

    fake.clip.Play();  // no device: nothing would ever consume it
    EXPECT_EQ(app.sounds.count, 0);

    app.waveOut = reinterpret_cast<WaveOutDevice*>(&token);
    fake.clip.Play();
    fake.clip.Play();
    ASSERT_EQ(app.sounds.count, 2);
    EXPECT_EQ(app.sounds.items[1]->samples, fake.bytes.data());  // borrowed, not copied
    EXPECT_EQ(app.sounds.items[1]->length, 100);
    EXPECT_EQ(app.sounds.items[1]->cursor, 0);

    app.audioClosing = true;  // closing: nothing consumes either
    fake.clip.Play();
    EXPECT_EQ(app.sounds.count, 2);
}

}  // namespace
