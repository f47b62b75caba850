// The Linux wave-out device's close, against a scripted SDL audio device: a
// close from the device's worker that takes its time, another close or the
// clean-up meeting it, and a device that never comes back.
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <vector>
#include "QueuedBlocks.h"
#include "ScriptedSdlAudio.h"
#include "framework/linux/LinuxWaveOut.h"
#include "tarn/Tarn.h"

namespace {

// The owner: counts its callbacks, and on the first one either closes the
// device from the worker or waits at a gate, as the test scripts it.
struct Owner {
    enum class OnFirstBlock { Close, WaitAtGate };
    OnFirstBlock onFirst = OnFirstBlock::Close;
    Gate gate;
    std::atomic<int> callbacks{0};
    std::atomic<int> running{0};
    std::atomic<bool> closedFromWorker{false};
};
Owner* owner = nullptr;

void OwnerCallback(WaveOutDevice* device, unsigned message, uintptr_t, uintptr_t, uintptr_t) {
    if (message != kWaveOutDone) return;
    ++owner->running;
    if (owner->callbacks++ == 0) {
        if (owner->onFirst == Owner::OnFirstBlock::Close) owner->closedFromWorker = LinuxWaveOutDriver()->Close(device);
        else owner->gate.Wait();
    }
    --owner->running;
}

class LinuxWaveOutClose : public ::testing::Test {
protected:
    void SetUp() override {
        audio.Reset();
        owner = &theOwner;
        ASSERT_TRUE(stream.OpenAndQueue(driver, &device, OwnerCallback));
    }
    void TearDown() override {
        // Whatever the test left stuck comes back now; then nothing may be running.
        audio.closeGate.Open();
        theOwner.gate.Open();
        LinuxWaveOutCleanUp();
        EXPECT_TRUE(audio.Faults().empty()) << audio.Faults()[0];
        owner = nullptr;
    }

    // Hands the first queued block back: the worker takes it to the owner.
    void PlayFirstBlock() { audio.Pull(static_cast<int>(QueuedBlocks::kBlock)); }

    ScriptedSdlAudio& audio = ScriptedSdlAudio::Get();
    WaveOutDriver* driver = LinuxWaveOutDriver();
    WaveOutDevice* device = nullptr;
    Owner theOwner;
    QueuedBlocks stream;
};

// What a Close from another thread saw of the device when it returned.
struct CloseOutcome {
    bool closed = false;  // what Close said
    int closesFinished = -1;
    int callbacksRunning = -1;
    int callbacks = -1;
};

// Calls Close on a thread of its own; once that thread has gone to sleep in
// Close (or has returned from it) `release` lets the device go on.
template <typename Release>
CloseOutcome CloseFromAnotherThread(WaveOutDriver* driver, WaveOutDevice* device, Release release) {
    CloseOutcome outcome;
    ScriptedThread closer([&] {
        outcome.closed = driver->Close(device);
        outcome.closesFinished = ScriptedSdlAudio::Get().ClosesFinished();
        outcome.callbacksRunning = owner->running.load();
        outcome.callbacks = owner->callbacks.load();
    });
    closer.AwaitAsleepOrFinished();
    release();
    closer.Join();
    return outcome;
}

TEST_F(LinuxWaveOutClose, CloseWaitsForAWorkersCloseInFlight) {
    // The worker closes from the owner's callback, and the device takes its time to stop.
    audio.closeGate.Close();
    PlayFirstBlock();
    audio.AwaitClosesBegun(1);

    const CloseOutcome outcome = CloseFromAnotherThread(driver, device, [&] { audio.closeGate.Open(); });
    EXPECT_TRUE(outcome.closed);
    EXPECT_EQ(outcome.closesFinished, 1) << "Close returned while the device was still closing";
    EXPECT_EQ(outcome.callbacksRunning, 0) << "Close returned while a callback ran";
    EXPECT_TRUE(theOwner.closedFromWorker);
    // Nothing runs once Close has returned.
    PlayFirstBlock();
    LinuxWaveOutCleanUp();
    EXPECT_EQ(theOwner.callbacks.load(), outcome.callbacks);
    EXPECT_EQ(audio.ClosesFinished(), 1);
}

TEST_F(LinuxWaveOutClose, CloseWaitsForACallbackInProgress) {
    theOwner.onFirst = Owner::OnFirstBlock::WaitAtGate;
    theOwner.gate.Close();
    PlayFirstBlock();
    theOwner.gate.AwaitArrivals(1);

    const CloseOutcome outcome = CloseFromAnotherThread(driver, device, [&] { theOwner.gate.Open(); });
    EXPECT_TRUE(outcome.closed);
    EXPECT_EQ(outcome.callbacksRunning, 0) << "Close returned while a callback ran";
    EXPECT_EQ(outcome.closesFinished, 1);
    PlayFirstBlock();
    LinuxWaveOutCleanUp();
    EXPECT_EQ(theOwner.callbacks.load(), 1);
}

TEST_F(LinuxWaveOutClose, CloseThatGivesUpOnARunningCallbackSaysSo) {
    theOwner.onFirst = Owner::OnFirstBlock::WaitAtGate;
    theOwner.gate.Close();
    PlayFirstBlock();
    theOwner.gate.AwaitArrivals(1);

    // The callback is held at its gate for longer than Close waits.
    EXPECT_FALSE(driver->Close(device)) << "Close said no callback runs while one did";
    EXPECT_EQ(theOwner.running.load(), 1);
    EXPECT_EQ(audio.ClosesFinished(), 0);
    // No new callback starts: a block the device had is not handed back.
    audio.Pull(static_cast<int>(QueuedBlocks::kBlock) * 2);

    // The late callback ends in its own time; only then does the worker close the device.
    theOwner.gate.Open();
    LinuxWaveOutCleanUp();
    EXPECT_EQ(theOwner.running.load(), 0);
    EXPECT_EQ(theOwner.callbacks.load(), 1);
    EXPECT_EQ(audio.ClosesFinished(), 1);
    EXPECT_EQ(audio.AudioInits(), 0);
}

TEST_F(LinuxWaveOutClose, CleanUpAbandonsADeviceThatNeverStopsAndExitsCleanly) {
    // The stream drains and the worker closes, but the device never lets go: clean-up's
    // wait for the owner runs out, its own Close meets the close in flight.
    audio.closeGate.Close();
    PlayFirstBlock();
    audio.AwaitClosesBegun(1);

    Tarn::CleanUp();
    EXPECT_TRUE(audio.Faults().empty()) << audio.Faults()[0];
    EXPECT_EQ(audio.ClosesFinished(), 0);
    const int callbacks = theOwner.callbacks.load();

    // Long after, the device comes back: the worker finishes its close, calls nobody, and
    // the audio subsystem can go.
    audio.closeGate.Open();
    LinuxWaveOutCleanUp();
    EXPECT_EQ(audio.ClosesFinished(), 1);
    EXPECT_EQ(theOwner.callbacks.load(), callbacks);
    EXPECT_EQ(audio.AudioInits(), 0);
}

}  // namespace
