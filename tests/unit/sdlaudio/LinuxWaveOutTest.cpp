// The Linux wave-out device against a scripted SDL audio device: the wave-out contract's suite,
// and what only SDL does: the output that goes away and comes back, and the stream running out
// of memory on the device's worker.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <thread>
#include "FailingAllocations.h"
#include "ScriptedSdlAudio.h"
#include "WaveOutContract.h"
#include "framework/linux/LinuxWaveOut.h"
#include "tarn/Tarn.h"
#include "tests/unit/audio/AudioFixture.h"

namespace {

using wave_out_contract::AwaitNoWorker;
using wave_out_contract::Hold;

struct SdlAudioPlatform {
    static ScriptedSdlAudio& Audio() { return ScriptedSdlAudio::Get(); }
    static WaveOutDriver* Driver() { return LinuxWaveOutDriver(); }
    static void Reset() { Audio().Reset(); }
    static void PlayNext() { Audio().Pull(static_cast<int>(QueuedBlocks::kBlock)); }
    static void HoldNext(Hold hold) { (hold == Hold::Open ? Audio().openGate : Audio().closeGate).Close(); }
    static void AwaitHeld(Hold hold) {
        if (hold == Hold::Open) Audio().openGate.AwaitArrivals(1);
        else Audio().AwaitClosesBegun(1);
    }
    static void ReleaseHeld() {
        Audio().openGate.Open();
        Audio().closeGate.Open();
    }
    static bool DeviceOpen() { return Audio().DeviceOpen(); }
    static int Played() { return Audio().Unpaused(); }
    // As the program ends: SDL itself goes too, unless a device is still inside it.
    static void CleanUp() { Tarn::CleanUp(); }
    static std::vector<std::string> Faults() {
        std::vector<std::string> faults = Audio().Faults();
        // Once no worker runs, every SDL audio init of a device has been balanced.
        if (WaveOutWorker::IfNoneRunning([] {}) && Audio().AudioInits() != 0)
            faults.push_back("SDL audio left initialised");
        return faults;
    }
};

}  // namespace

namespace wave_out_contract {
INSTANTIATE_TYPED_TEST_SUITE_P(SdlAudio, WaveOutContract, SdlAudioPlatform);
}  // namespace wave_out_contract

namespace {

using wave_out_contract::Owner;

class SdlOutputLost : public wave_out_contract::WaveOutContract<SdlAudioPlatform> {
protected:
    void SetUp() override {
        WaveOutContract::SetUp();
        recorder = Pointer<RecordingDebugger>(new RecordingDebugger);
        Tarn::SetDebugger(recorder);
    }
    void TearDown() override {
        WaveOutContract::TearDown();
        Tarn::SetDebugger(nullptr);
    }
    ScriptedSdlAudio& audio = ScriptedSdlAudio::Get();
    Pointer<RecordingDebugger> recorder;
};

TEST_F(SdlOutputLost, TheDeviceIsOpenedAgainWhenTheOutputComesBackAndPlaysOnWhereItStopped) {
    ASSERT_TRUE(OpenAndQueue());
    SdlAudioPlatform::PlayNext();
    theOwner.AwaitCallbacks(1);

    // The sound server goes: SDL reports the device removed. The worker lets SDL's device and
    // audio go, and says so once.
    audio.RemoveOutput();
    audio.AwaitClosesBegun(1);
    while (audio.AudioInits() != 0) std::this_thread::yield();
    EXPECT_EQ(recorder->Errors(), std::vector<std::string>{"*** the sound output is gone\n"});
    // Meanwhile the owner is not held up: a block handed back is queued at once, for later.
    EXPECT_TRUE(driver->Write(device, &stream.blocks[0].header));

    // It comes back: SDL reports a device added, and the device is opened again at once.
    audio.ReturnOutput();
    audio.AwaitOpens(2);
    EXPECT_TRUE(audio.DeviceOpen());
    // The blocks queued all along play on, in their order.
    SdlAudioPlatform::PlayNext();
    SdlAudioPlatform::PlayNext();
    SdlAudioPlatform::PlayNext();
    theOwner.AwaitCallbacks(4);
    EXPECT_EQ(recorder->Errors().size(), 1u) << "the loss was told more than once";
    EXPECT_TRUE(driver->Close(device));
    EXPECT_FALSE(audio.DeviceOpen());
}

TEST_F(SdlOutputLost, ADeviceClosedWhileItsOutputIsGoneClosesAtOnce) {
    ASSERT_TRUE(OpenAndQueue());
    audio.RemoveOutput();
    audio.AwaitClosesBegun(1);
    EXPECT_TRUE(driver->Close(device));
    // The blocks it kept are the owner's again, and nothing is opened any more.
    for (auto& block : stream.blocks) EXPECT_EQ(block.header.dwFlags & kHeaderInQueue, 0u);
    audio.ReturnOutput();
    AwaitNoWorker();
    EXPECT_FALSE(audio.DeviceOpen());
}

// Until `holds`, or false after long enough for the worker to have acted many times over: a
// fault shows as a failure, not a hang.
template <typename Holds>
bool Eventually(Holds holds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// The server is still down when the worker first tries again, and comes back later without a
// word from SDL (a restarted PulseAudio is not reported): the worker goes on trying, and the
// blocks queued all along play once it is back.
TEST_F(SdlOutputLost, AReopenThatFailsIsTriedAgainUntilTheOutputIsBack) {
    ASSERT_TRUE(OpenAndQueue());
    audio.RemoveOutput();
    audio.AwaitClosesBegun(1);
    ASSERT_TRUE(Eventually([&] { return audio.FailedOpens() >= 1; })) << "no reopen was tried";
    EXPECT_FALSE(audio.DeviceOpen());

    audio.ReturnOutputUnreported();
    ASSERT_TRUE(Eventually([&] { return audio.DeviceOpen(); })) << "not tried again after a failed reopen";
    SdlAudioPlatform::PlayNext();
    theOwner.AwaitCallbacks(1);
    EXPECT_TRUE(driver->Close(device));
}

// The real stream on the device, out of memory on the device's worker as it mixes.
class StreamOutOfMemory : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        ScriptedSdlAudio::Get().Reset();
        Tarn::SetWaveOut(LinuxWaveOutDriver());
    }
    void TearDown() override {
        GetApp().StopAudio();
        for (int i = 0; i < 3; ++i) ScriptedSdlAudio::Get().Pull(kStreamBlockBytes);
        Tarn::CleanUp();
        AwaitNoWorker();
        EXPECT_EQ(ScriptedSdlAudio::Get().Faults(), std::vector<std::string>{});
        AudioTest::TearDown();
    }
};

TEST_F(StreamOutOfMemory, ABlockThatCannotBeMixedIsDroppedWithTheLineAndTheStreamGoesOn) {
    KivaApp& app = GetApp();
    app.StartAudio();
    ASSERT_EQ(CountAudioBuffers(), 3);
    // A sound that ends inside the next block, beside one that goes on: its removal from the
    // list allocates, on the worker, and that allocation fails.
    FakeClip ending(std::vector<uint8_t>(10, 200));
    FakeClip lasting(std::vector<uint8_t>(4000, 60));
    ending.clip.Play();
    lasting.clip.Play();
    FailingAllocations::FailNextOffThread(1, std::this_thread::get_id());
    ScriptedSdlAudio::Get().Pull(kStreamBlockBytes);
    ASSERT_TRUE(Eventually([] { return CountAudioBuffers() == 2; })) << "the block that failed was not dropped";
    EXPECT_EQ(FailingAllocations::Failed(), 1);
    EXPECT_EQ(Errors(), std::vector<std::string>{"waveOutWrite in callback failed!\n"});

    // The other two go round as before.
    ScriptedSdlAudio::Get().Pull(kStreamBlockBytes * 4);
    EXPECT_EQ(CountAudioBuffers(), 2);
    EXPECT_EQ(Errors().size(), 1u);
    // The clips go with this test: no playback of them may be left to the worker.
    std::lock_guard<std::mutex> guard(app.soundLock);
    app.sounds.Clear();
}

}  // namespace
