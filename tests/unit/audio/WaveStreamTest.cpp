#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <sstream>
#include "AudioFixture.h"
#include "ScopedPlatform.h"
#include "app/KivaOptions.h"

namespace {

const char* const kOpenFailed = "*** waveOutOpen failed!\n";
const char* const kPrepareFailed = "*** waveOutPrepareHeader failed!\n";
const char* const kWriteFailed = "*** waveOutWrite failed!\n";
const char* const kCallbackWriteFailed = "waveOutWrite in callback failed!\n";
const char* const kUnprepareFailed = "waveOutUnprepareHeader failed!\n";

// A device that plays nothing: it logs each call as a token ("P1" is the
// preparation of the second buffer), fails the calls it is told to by their
// number among calls of that kind, and returns written buffers in order
// when the test says so.
class ScriptedWaveOut : public WaveOutDriver {
public:
    bool openFails = false;
    bool closeAbandons = false;  // Close runs out of time: the blocks stay with the device
    std::set<int> failPrepare, failWrite, failUnprepare;

    std::vector<std::string> calls;
    std::deque<WaveHeader*> queued;
    WaveFormat format{};
    bool silentWrites = true;  // every buffer written was a block of silence

    bool Open(WaveOutDevice** device, const WaveFormat& f, WaveOutCallback cb, uintptr_t) override {
        calls.push_back("Open");
        if (openFails) return false;
        format = f;
        callback = cb;
        *device = Handle();
        return true;
    }
    bool PrepareHeader(WaveOutDevice* device, WaveHeader* header) override {
        ordinals[header] = prepares;  // each buffer is prepared once; addresses are reused
        return Call("P", device, header, failPrepare, prepares);
    }
    bool Write(WaveOutDevice* device, WaveHeader* header) override {
        silentWrites = silentWrites && header->dwBufferLength == kStreamBlockBytes &&
                       std::all_of(header->lpData, header->lpData + kStreamBlockBytes,
                                   [](unsigned char b) { return b == kStreamSilence; });
        if (!Call("W", device, header, failWrite, writes)) return false;
        queued.push_back(header);
        return true;
    }
    bool UnprepareHeader(WaveOutDevice* device, WaveHeader* header) override {
        return Call("U", device, header, failUnprepare, unprepares);
    }
    bool Close(WaveOutDevice* device) override {
        calls.push_back(device == Handle() ? "C" : "C?");
        if (closeAbandons) return false;
        queued.clear();
        return true;
    }

    // Hands back the oldest written buffer, as the device's worker would.
    void Complete() {
        ASSERT_FALSE(queued.empty());
        WaveHeader* header = queued.front();
        queued.pop_front();
        callback(Handle(), kWaveOutDone, 0, reinterpret_cast<uintptr_t>(header), 0);
    }
    void Send(unsigned message) { callback(Handle(), message, 0, 0, 0); }

    std::string Log() const {
        std::ostringstream out;
        for (size_t i = 0; i < calls.size(); ++i) out << (i ? " " : "") << calls[i];
        return out.str();
    }

private:
    WaveOutDevice* Handle() { return reinterpret_cast<WaveOutDevice*>(&token); }
    bool Call(const char* kind, WaveOutDevice* device, WaveHeader* header, const std::set<int>& failing, int& counter) {
        calls.push_back(kind + std::to_string(ordinals.at(header)) + (device == Handle() ? "" : "?"));
        return failing.count(counter++) == 0;
    }

    char token = 0;
    WaveOutCallback callback = nullptr;
    std::map<WaveHeader*, int> ordinals;
    int prepares = 0, writes = 0, unprepares = 0;
};

struct StreamCase {
    const char* name;
    bool openFails;
    std::set<int> failPrepare, failWrite, failUnprepare;
    int completionsWhileStreaming;
    int completionsWhileClosing;
    const char* calls;
    std::vector<std::string> errors;
    bool closedAtEnd;
    int returned;
    bool sound = true;  // the sound setting
};
// A case by its name in the test lists, not as 200 bytes of hexadecimal.
void PrintTo(const StreamCase& row, std::ostream* out) { *out << row.name; }

const StreamCase kCases[] = {
    {"Healthy", false, {}, {}, {}, 3, 3, "Open P0 W0 P1 W1 P2 W2 W0 W1 W2 U0 U1 U2 C", {}, true, 3},
    {"OpenFails", true, {}, {}, {}, 0, 0, "Open", {kOpenFailed}, true, 0},
    // The other two still start; the two that circulate close the device.
    {"PrepareFailsOnOneBuffer",
     false,
     {1},
     {},
     {},
     2,
     2,
     "Open P0 W0 P1 P2 W2 W0 W2 U0 U2 C",
     {kPrepareFailed},
     true,
     2},
    {"PrepareFailsOnEveryBuffer",
     false,
     {0, 1, 2},
     {},
     {},
     0,
     0,
     "Open P0 P1 P2 C",
     {kPrepareFailed, kPrepareFailed, kPrepareFailed},
     true,
     0},
    // No third buffer is tried once the device is closed.
    {"WriteFailsAtStartUp", false, {}, {1}, {}, 0, 0, "Open P0 W0 P1 W1 U1 C", {kWriteFailed}, true, 0},
    // The first rewrite fails: that buffer is dropped, the others go round.
    {"WriteFailsInCompletion",
     false,
     {},
     {3},
     {},
     5,
     2,
     "Open P0 W0 P1 W1 P2 W2 W0 U0 W1 W2 W1 W2 U1 U2 C",
     {kCallbackWriteFailed},
     true,
     2},
    {"UnprepareFailsWhileClosing",
     false,
     {},
     {},
     {1},
     0,
     3,
     "Open P0 W0 P1 W1 P2 W2 U0 U1 U2 C",
     {kUnprepareFailed},
     true,
     3},
    // Sound turned off: no device is ever asked for, and that is no fault.
    {"SoundOff", false, {}, {}, {}, 0, 0, "", {}, true, 0, false},
};

class WaveStreamTest : public AudioTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(WaveStreamTest, RunsTheBufferStateMachine) {
    const StreamCase& c = GetParam();
    ScopedPlatform platform(ScopedPlatform::With(KivaOptions::kSound, c.sound));
    ScriptedWaveOut device;
    device.openFails = c.openFails;
    device.failPrepare = c.failPrepare;
    device.failWrite = c.failWrite;
    device.failUnprepare = c.failUnprepare;
    Tarn::SetWaveOut(&device);
    KivaApp& app = GetApp();

    app.StartAudio();
    for (int i = 0; i < c.completionsWhileStreaming; ++i) device.Complete();
    app.StopAudio();
    for (int i = 0; i < c.completionsWhileClosing; ++i) {
        EXPECT_NE(app.waveOut, nullptr) << "closed before the last buffer came back";
        device.Complete();
    }

    EXPECT_EQ(device.Log(), c.calls);
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(app.waveOut == nullptr, c.closedAtEnd);
    EXPECT_EQ(app.returnedBuffers, c.returned);
    EXPECT_EQ(CountAudioBuffers(), 0) << "buffers left allocated";
    EXPECT_TRUE(device.silentWrites) << "with nothing playing every block is silence";
    EXPECT_TRUE(device.queued.empty());
}

INSTANTIATE_TEST_SUITE_P(Stream, WaveStreamTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StreamCase>& row) { return row.param.name; });

TEST_F(AudioTest, StreamOpensEightBitMonoAt11025AndMixesEachReturnedBuffer) {
    ScriptedWaveOut device;
    Tarn::SetWaveOut(&device);
    KivaApp& app = GetApp();
    app.StartAudio();
    // The device plays what it is told it gets: unsigned bytes, one a sample, 11025 a second, so
    // each block of 882 lasts 80 ms.
    const WaveFormat& f = device.format;
    EXPECT_EQ(f.wFormatTag, kWaveFormatPcm);
    EXPECT_EQ(f.nChannels * f.wBitsPerSample, 8);
    EXPECT_EQ(f.nBlockAlign * f.nSamplesPerSec, f.nAvgBytesPerSec);
    EXPECT_EQ(f.nSamplesPerSec, 11025u);
    ASSERT_FALSE(device.queued.empty());
    EXPECT_EQ(device.queued.front()->dwBufferLength * 1000 / f.nAvgBytesPerSec, 80u);

    // Only the done notice moves a buffer: winmm's open and close notices do not.
    for (unsigned other : {kWaveOutDone - 2, kWaveOutDone - 1}) device.Send(other);
    EXPECT_EQ(device.queued.size(), 3u);

    std::vector<uint8_t> bytes(1000, 255);
    app.sounds.Add(Pointer<PlayingSound>(new PlayingSound(bytes.data(), 1000)));
    WaveHeader* first = device.queued.front();
    device.Complete();
    ASSERT_EQ(device.queued.back(), first);  // the same header goes round again
    EXPECT_EQ(first->lpData[0], 191);
    EXPECT_EQ(first->lpData[881], 191);
    device.Complete();
    EXPECT_EQ(device.queued.back()->lpData[117], 191);
    EXPECT_EQ(device.queued.back()->lpData[118], 128);
    EXPECT_EQ(app.sounds.count, 0);

    app.StopAudio();
    for (int i = 0; i < 3; ++i) device.Complete();
    EXPECT_EQ(app.waveOut, nullptr);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AudioTest, BuffersOfAnAbandonedDeviceOutliveItsLateCallback) {
    ScriptedWaveOut device;
    device.failWrite = {1};
    device.closeAbandons = true;
    Tarn::SetWaveOut(&device);
    KivaApp& app = GetApp();
    app.StartAudio();
    EXPECT_EQ(device.Log(), "Open P0 W0 P1 W1 U1 C");
    EXPECT_EQ(app.waveOut, nullptr);
    EXPECT_EQ(CountAudioBuffers(), 0);

    // A callback that was under way goes on: it fills the block it had and hands it back. Under
    // ASan a block freed at the close is reported here.
    ASSERT_EQ(device.queued.size(), 1u);
    WaveHeader* late = device.queued.front();
    std::fill(late->lpData, late->lpData + late->dwBufferLength, static_cast<unsigned char>(1));
    device.Complete();
    // A later stream has buffers of its own and frees none of the abandoned ones.
    device.closeAbandons = false;
    app.StartAudio();
    EXPECT_EQ(CountAudioBuffers(), 3);
    EXPECT_EQ(late->lpData[0], 1);
    EXPECT_EQ(Errors(), std::vector<std::string>{kWriteFailed});
}

// The sound clock, in the test's hands.
struct TestClock {
    TestClock() {
        now = 1000;
        SetSoundClock([] { return now; });
    }
    ~TestClock() { SetSoundClock(nullptr); }
    static int64_t now;
};
int64_t TestClock::now = 0;

TEST_F(AudioTest, AStalledDeviceLeavesOnlyTheNewestWaitingSoundsAndTheLastMomentIsHeard) {
    ScriptedWaveOut device;
    Tarn::SetWaveOut(&device);
    TestClock clock;
    KivaApp& app = GetApp();
    app.StartAudio();
    FakeClip longer(std::vector<uint8_t>(kStreamBlockBytes * 4, 200)), old(std::vector<uint8_t>(100, 0)),
        fresh(std::vector<uint8_t>(100, 255));
    longer.clip.Play();
    device.Complete();  // under way when the device stops

    // Five minutes of sounds, 0.7 a second, and no buffer comes back.
    std::vector<PlayingSound*> started;
    for (int i = 0; i < 210; ++i) {
        TestClock::now += 1430;
        old.clip.Play();
        started.push_back(app.sounds.items[app.sounds.count - 1].Get());
        ASSERT_LE(app.sounds.count, 1 + kMaxWaitingSounds);
    }
    // The oldest waiting ones gave way, the newest keep their order; the one under way stays.
    ASSERT_EQ(app.sounds.count, 1 + kMaxWaitingSounds);
    EXPECT_EQ(app.sounds.items[0]->samples, longer.bytes.data());
    for (int32_t k = 0; k < kMaxWaitingSounds; ++k)
        EXPECT_EQ(app.sounds.items[1 + k].Get(), started[started.size() - static_cast<size_t>(kMaxWaitingSounds - k)]);

    // One more at the last moment, then the device comes back: only that one joins the one under
    // way, ((128 + 200) / 2 + 255) / 2, not the backlog before it.
    TestClock::now += 1430;
    fresh.clip.Play();
    TestClock::now += 100;
    device.Complete();
    const unsigned char* block = device.queued.back()->lpData;
    EXPECT_EQ(block[0], 209);
    EXPECT_EQ(block[99], 209);
    EXPECT_EQ(block[100], 164);
    ASSERT_EQ(app.sounds.count, 1);
    EXPECT_EQ(app.sounds.items[0]->cursor, kStreamBlockBytes * 2);

    app.StopAudio();
    for (int i = 0; i < 3; ++i) device.Complete();
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AudioTest, StoppingWithoutADeviceCallsNothingAndTheNextStreamRunsWhole) {
    ScriptedWaveOut device;
    Tarn::SetWaveOut(&device);
    KivaApp& app = GetApp();
    app.StopAudio();
    app.StopAudio();
    EXPECT_EQ(device.Log(), "");

    // The stop before it leaves nothing behind: the buffers go round, then close the device.
    app.StartAudio();
    device.Complete();
    app.StopAudio();
    for (int i = 0; i < 3; ++i) device.Complete();
    EXPECT_EQ(device.Log(), "Open P0 W0 P1 W1 P2 W2 W0 U1 U2 U0 C");
    EXPECT_EQ(app.waveOut, nullptr);
    EXPECT_EQ(CountAudioBuffers(), 0);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
