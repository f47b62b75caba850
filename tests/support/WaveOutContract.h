#pragma once
// The wave-out contract (tarn/WaveOut.h) as one typed suite, run over every
// driver against its scripted platform: each test program instantiates it
// with its Platform, so that a case added here covers them all. Header only.
//
// A Platform gives, as static functions:
//   WaveOutDriver* Driver();       the driver under test
//   void Reset();                  a fresh platform, nothing held
//   void PlayNext();               the platform finishes the oldest queued block
//   void HoldNext(Hold);           the next open or close of the platform device waits...
//   void AwaitHeld(Hold);          ...(seen here to have begun)...
//   void ReleaseHeld();            ...until this
//   bool DeviceOpen();             the platform device is open
//   int Played();                  blocks the platform device was given to play, or devices set playing
//   void CleanUp();                the program's clean-up of the driver
//   std::vector<std::string> Faults();  calls the platform would block or crash on, and what a
//                                       clean end must not leave behind
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>
#include "QueuedBlocks.h"
#include "ThreadGates.h"
#include "framework/common/WaveOutWorker.h"
#include "tarn/WaveOut.h"

namespace wave_out_contract {

enum class Hold { Open, Close };

// The owner: counts its callbacks, and with the first block it is handed does what the test
// scripts.
struct Owner {
    enum class OnFirstBlock { Nothing, Close, WaitAtGate, Throw };
    OnFirstBlock onFirst = OnFirstBlock::Nothing;
    WaveOutDriver* driver = nullptr;
    Gate gate;
    std::atomic<int> running{0};
    std::atomic<bool> closedFromWorker{false};

    std::mutex lock;
    std::condition_variable changed;
    int callbacks = 0;

    int Callbacks() {
        std::lock_guard<std::mutex> guard(lock);
        return callbacks;
    }
    void AwaitCallbacks(int count) {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return callbacks >= count; });
    }
};
inline Owner* owner = nullptr;

inline void OwnerCallback(WaveOutDevice* device, unsigned message, uintptr_t, uintptr_t, uintptr_t) {
    if (message != kWaveOutDone) return;
    ++owner->running;
    int count = 0;
    {
        std::lock_guard<std::mutex> guard(owner->lock);
        count = owner->callbacks++;
    }
    owner->changed.notify_all();
    if (count == 0) {
        switch (owner->onFirst) {
        case Owner::OnFirstBlock::Nothing: break;
        case Owner::OnFirstBlock::Close: owner->closedFromWorker = owner->driver->Close(device); break;
        case Owner::OnFirstBlock::WaitAtGate: owner->gate.Wait(); break;
        case Owner::OnFirstBlock::Throw: --owner->running; throw std::bad_alloc();
        }
    }
    --owner->running;
}

// Until no device's worker runs any more, a late one included.
inline void AwaitNoWorker() {
    while (!WaveOutWorker::IfNoneRunning([] {})) std::this_thread::yield();
}

template <typename Platform>
class WaveOutContract : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Reset();
        theOwner.driver = driver;
        owner = &theOwner;
    }
    void TearDown() override {
        // Whatever the test left held goes on now; then nothing may be running.
        Platform::ReleaseHeld();
        theOwner.gate.Open();
        Platform::CleanUp();
        AwaitNoWorker();
        Platform::CleanUp();  // what a late worker left to it
        EXPECT_EQ(Platform::Faults(), std::vector<std::string>{});
        owner = nullptr;
    }

    ::testing::AssertionResult OpenAndQueue() { return stream.OpenAndQueue(driver, &device, OwnerCallback); }

    // What a Close from another thread saw when it returned.
    struct CloseOutcome {
        bool closed = false;  // what Close said
        bool deviceOpen = true;
        int callbacksRunning = -1;
        int callbacks = -1;
    };

    // Calls Close on a thread of its own; once that thread has gone to sleep in Close (or has
    // returned from it) `release` lets the device go on.
    template <typename Release>
    CloseOutcome CloseFromAnotherThread(Release release) {
        CloseOutcome outcome;
        ScriptedThread closer([&] {
            outcome.closed = driver->Close(device);
            outcome.deviceOpen = Platform::DeviceOpen();
            outcome.callbacksRunning = theOwner.running.load();
            outcome.callbacks = theOwner.Callbacks();
        });
        closer.AwaitAsleepOrFinished();
        release();
        closer.Join();
        return outcome;
    }

    WaveOutDriver* driver = Platform::Driver();
    WaveOutDevice* device = nullptr;
    Owner theOwner;
    QueuedBlocks stream;
};

TYPED_TEST_SUITE_P(WaveOutContract);

TYPED_TEST_P(WaveOutContract, CloseWaitsForTheWorkersCloseInFlight) {
    // The worker closes from the owner's callback, and the device takes its time to stop.
    this->theOwner.onFirst = Owner::OnFirstBlock::Close;
    ASSERT_TRUE(this->OpenAndQueue());
    TypeParam::HoldNext(Hold::Close);
    TypeParam::PlayNext();
    TypeParam::AwaitHeld(Hold::Close);

    const auto outcome = this->CloseFromAnotherThread([] { TypeParam::ReleaseHeld(); });
    EXPECT_TRUE(outcome.closed);
    EXPECT_FALSE(outcome.deviceOpen) << "Close returned while the device was still closing";
    EXPECT_EQ(outcome.callbacksRunning, 0) << "Close returned while a callback ran";
    EXPECT_TRUE(this->theOwner.closedFromWorker) << "Close from the callback did not return true at once";
    // Nothing runs once Close has returned.
    TypeParam::PlayNext();
    TypeParam::CleanUp();
    EXPECT_EQ(this->theOwner.Callbacks(), outcome.callbacks);
    // Blocks the device still had are the owner's again.
    for (auto& block : this->stream.blocks) EXPECT_EQ(block.header.dwFlags & kHeaderInQueue, 0u);
}

TYPED_TEST_P(WaveOutContract, CloseWaitsForACallbackInProgress) {
    this->theOwner.onFirst = Owner::OnFirstBlock::WaitAtGate;
    this->theOwner.gate.Close();
    ASSERT_TRUE(this->OpenAndQueue());
    TypeParam::PlayNext();
    this->theOwner.gate.AwaitArrivals(1);

    const auto outcome = this->CloseFromAnotherThread([this] { this->theOwner.gate.Open(); });
    EXPECT_TRUE(outcome.closed);
    EXPECT_EQ(outcome.callbacksRunning, 0) << "Close returned while a callback ran";
    EXPECT_FALSE(outcome.deviceOpen);
    TypeParam::PlayNext();
    TypeParam::CleanUp();
    EXPECT_EQ(this->theOwner.Callbacks(), 1);
}

TYPED_TEST_P(WaveOutContract, CloseThatGivesUpOnARunningCallbackSaysSo) {
    this->theOwner.onFirst = Owner::OnFirstBlock::WaitAtGate;
    this->theOwner.gate.Close();
    ASSERT_TRUE(this->OpenAndQueue());
    TypeParam::PlayNext();
    this->theOwner.gate.AwaitArrivals(1);

    // The callback is held at its gate for longer than Close waits.
    EXPECT_FALSE(this->driver->Close(this->device)) << "Close said no callback runs while one did";
    EXPECT_EQ(this->theOwner.running.load(), 1);
    EXPECT_TRUE(TypeParam::DeviceOpen());
    // No new callback starts, and the blocks the device had are the owner's again.
    TypeParam::PlayNext();
    TypeParam::PlayNext();
    for (auto& block : this->stream.blocks) EXPECT_EQ(block.header.dwFlags & kHeaderInQueue, 0u);

    // The late callback ends in its own time; only then does the worker close the device.
    this->theOwner.gate.Open();
    TypeParam::CleanUp();
    AwaitNoWorker();
    EXPECT_EQ(this->theOwner.running.load(), 0);
    EXPECT_EQ(this->theOwner.Callbacks(), 1);
    EXPECT_FALSE(TypeParam::DeviceOpen());
}

TYPED_TEST_P(WaveOutContract, CloseThatGivesUpOnAPlatformCloseSaysSo) {
    // The worker's own close is held in the platform for longer than another thread's Close waits.
    this->theOwner.onFirst = Owner::OnFirstBlock::Close;
    ASSERT_TRUE(this->OpenAndQueue());
    TypeParam::HoldNext(Hold::Close);
    TypeParam::PlayNext();
    TypeParam::AwaitHeld(Hold::Close);

    EXPECT_FALSE(this->driver->Close(this->device)) << "Close said the device was closed while it was not";
    EXPECT_EQ(this->theOwner.running.load(), 0);
    EXPECT_TRUE(TypeParam::DeviceOpen());

    TypeParam::ReleaseHeld();
    TypeParam::CleanUp();
    AwaitNoWorker();
    EXPECT_FALSE(TypeParam::DeviceOpen());
    EXPECT_EQ(this->theOwner.Callbacks(), 1);
}

TYPED_TEST_P(WaveOutContract, CleanUpAbandonsADeviceThatNeverStopsAndEndsCleanlyLater) {
    // The stream drains and the worker closes, but the device never lets go: clean-up's wait for
    // the owner runs out, its own Close meets the close in flight, and it goes on without it.
    this->theOwner.onFirst = Owner::OnFirstBlock::Close;
    ASSERT_TRUE(this->OpenAndQueue());
    TypeParam::HoldNext(Hold::Close);
    TypeParam::PlayNext();
    TypeParam::AwaitHeld(Hold::Close);

    TypeParam::CleanUp();
    EXPECT_EQ(TypeParam::Faults(), std::vector<std::string>{});
    EXPECT_TRUE(TypeParam::DeviceOpen());
    const int callbacks = this->theOwner.Callbacks();

    // Long after, the device comes back: the worker finishes its close and calls nobody.
    TypeParam::ReleaseHeld();
    AwaitNoWorker();
    TypeParam::CleanUp();
    EXPECT_FALSE(TypeParam::DeviceOpen());
    EXPECT_EQ(this->theOwner.Callbacks(), callbacks);
}

TYPED_TEST_P(WaveOutContract, AnOpenThatDoesNotReturnIsGivenUpAndTheLateDeviceClosedUnused) {
    // A sound server that does not answer: the platform's open does not return.
    TypeParam::HoldNext(Hold::Open);
    WaveOutDevice* opened = this->device;
    EXPECT_FALSE(this->driver->Open(&opened, kStreamFormat, OwnerCallback, 0));
    EXPECT_EQ(opened, nullptr);
    TypeParam::AwaitHeld(Hold::Open);  // the open was still held when Open gave up

    // The open returns long after: that device is closed, never played, nobody called.
    TypeParam::ReleaseHeld();
    AwaitNoWorker();
    EXPECT_FALSE(TypeParam::DeviceOpen());
    EXPECT_EQ(TypeParam::Played(), 0);
    EXPECT_EQ(this->theOwner.Callbacks(), 0);

    // And the next open is a device as any other.
    ASSERT_TRUE(this->OpenAndQueue());
    TypeParam::PlayNext();
    this->theOwner.AwaitCallbacks(1);
    EXPECT_TRUE(this->driver->Close(this->device));
}

TYPED_TEST_P(WaveOutContract, NothingTheCallbackThrowsLeavesTheWorker) {
    // Out of memory in the owner's callback, on the worker: the worker goes on.
    this->theOwner.onFirst = Owner::OnFirstBlock::Throw;
    ASSERT_TRUE(this->OpenAndQueue());
    TypeParam::PlayNext();
    TypeParam::PlayNext();
    this->theOwner.AwaitCallbacks(2);
    EXPECT_TRUE(this->driver->Close(this->device));
    EXPECT_FALSE(TypeParam::DeviceOpen());
}

REGISTER_TYPED_TEST_SUITE_P(WaveOutContract, CloseWaitsForTheWorkersCloseInFlight, CloseWaitsForACallbackInProgress,
                            CloseThatGivesUpOnARunningCallbackSaysSo, CloseThatGivesUpOnAPlatformCloseSaysSo,
                            CleanUpAbandonsADeviceThatNeverStopsAndEndsCleanlyLater,
                            AnOpenThatDoesNotReturnIsGivenUpAndTheLateDeviceClosedUnused,
                            NothingTheCallbackThrowsLeavesTheWorker);

}  // namespace wave_out_contract
