// The winmm wave-out device against a scripted winmm: a close from another
// thread while the device's worker is in the middle of an owner's call, with
// the race's window held open by the scripted winmm. Built with ASan and TSan
// too, where a header freed twice or used after its free is reported.
#include <gtest/gtest.h>
#include <atomic>
#include <vector>
#include "QueuedBlocks.h"
#include "ScriptedWinMm.h"
#include "framework/win32/Win32WaveOut.h"

namespace {

// What the owner does with the first block handed back, on the device's worker.
enum class OwnerStep { Unprepare, Write, Close };

struct Owner {
    OwnerStep step = OwnerStep::Write;
    std::atomic<int> callbacks{0};
    std::atomic<int> running{0};
};
Owner* owner = nullptr;

void OwnerCallback(WaveOutDevice* device, unsigned message, uintptr_t, uintptr_t param1, uintptr_t) {
    if (message != kWaveOutDone) return;
    ++owner->running;
    if (owner->callbacks++ == 0) {
        auto* header = reinterpret_cast<WaveHeader*>(param1);
        WaveOutDriver* driver = Win32WaveOutDriver();
        switch (owner->step) {
        case OwnerStep::Unprepare: driver->UnprepareHeader(device, header); break;  // a stream closing
        case OwnerStep::Write: driver->Write(device, header); break;                // a stream going on
        case OwnerStep::Close: driver->Close(device); break;                        // the last block back
        }
    }
    --owner->running;
}

struct RaceCase {
    const char* name;
    OwnerStep step;
    ScriptedWinMm::Call held;  // the owner's winmm call that the other thread's Close meets
};

const RaceCase kCases[] = {
    // The clean-up's Close meets the worker inside waveOutUnprepareHeader: the
    // header must be freed once, by one of them.
    {"CloseDuringUnprepare", OwnerStep::Unprepare, ScriptedWinMm::Call::Unprepare},
    // Another thread's Close meets the worker between queueing a block and waveOutWrite:
    // the header must still be there for winmm.
    {"CloseDuringWrite", OwnerStep::Write, ScriptedWinMm::Call::Write},
    // The worker's own close is in flight (held in waveOutClose) when the other Close comes:
    // that one waits for it.
    {"CloseDuringTheWorkersClose", OwnerStep::Close, ScriptedWinMm::Call::Close},
};

class WinMmClose : public ::testing::TestWithParam<RaceCase> {
protected:
    void SetUp() override {
        winmm.Reset();
        theOwner.step = GetParam().step;
        owner = &theOwner;
        ASSERT_TRUE(stream.OpenAndQueue(driver, &device, OwnerCallback));
    }
    void TearDown() override {
        winmm.Release();
        Win32WaveOutCleanUp();
        owner = nullptr;
    }

    ScriptedWinMm& winmm = ScriptedWinMm::Get();
    WaveOutDriver* driver = Win32WaveOutDriver();
    WaveOutDevice* device = nullptr;
    Owner theOwner;
    QueuedBlocks stream;
};

TEST_P(WinMmClose, EachHeaderHasOneOwnerAndCloseWaitsForTheWorker) {
    winmm.PauseNext(GetParam().held);
    winmm.PlayNext();  // the first block comes back: the worker takes it to the owner
    winmm.AwaitPaused();

    // Close from another thread while the owner's call is held; once that thread is asleep
    // in Close (or has returned from it), winmm lets the held call go on.
    bool handleOpenAtReturn = true;
    int runningAtReturn = -1;
    int callbacksAtReturn = -1;
    {
        ScriptedThread closer([&] {
            driver->Close(device);
            handleOpenAtReturn = winmm.HandleOpen();
            runningAtReturn = theOwner.running.load();
            callbacksAtReturn = theOwner.callbacks.load();
        });
        closer.AwaitAsleepOrFinished();
        winmm.Release();
    }
    EXPECT_FALSE(handleOpenAtReturn) << "Close returned before the device was closed";
    EXPECT_EQ(runningAtReturn, 0) << "Close returned while a callback ran";

    Win32WaveOutCleanUp();
    EXPECT_EQ(winmm.Faults(), std::vector<std::string>{});
    EXPECT_FALSE(winmm.HandleOpen());
    EXPECT_EQ(winmm.PreparedCount(), 0) << "a header was left prepared";
    EXPECT_EQ(theOwner.callbacks.load(), callbacksAtReturn) << "a callback after Close returned";
    // Blocks the device still had are the owner's again.
    for (auto& block : stream.blocks) EXPECT_EQ(block.header.dwFlags & WHDR_INQUEUE, 0u);
}

// The same calls held for longer than Close waits: inside the owner's callback,
// or (the callback's own close) inside the worker's close of the device.
class WinMmAbandon : public WinMmClose {};

TEST_P(WinMmAbandon, CloseThatRunsOutOfTimeSaysSo) {
    winmm.PauseNext(GetParam().held);
    winmm.PlayNext();
    winmm.AwaitPaused();

    EXPECT_FALSE(driver->Close(device)) << "Close said the device was closed while it was not";
    EXPECT_EQ(theOwner.running.load(), GetParam().step == OwnerStep::Close ? 0 : 1);
    EXPECT_TRUE(winmm.HandleOpen());
    // No new callback starts, and the blocks the device had are the owner's again.
    winmm.PlayNext();
    for (auto& block : stream.blocks) EXPECT_EQ(block.header.dwFlags & WHDR_INQUEUE, 0u);

    // The late callback, if any, goes on to its end; then the worker closes the device.
    winmm.Release();
    Win32WaveOutCleanUp();
    EXPECT_EQ(theOwner.running.load(), 0);
    EXPECT_EQ(theOwner.callbacks.load(), 1);
    EXPECT_EQ(winmm.Faults(), std::vector<std::string>{});
    EXPECT_FALSE(winmm.HandleOpen());
    EXPECT_EQ(winmm.PreparedCount(), 0) << "a header was left prepared";
}

INSTANTIATE_TEST_SUITE_P(Races, WinMmAbandon, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RaceCase>& row) { return row.param.name; });

INSTANTIATE_TEST_SUITE_P(Races, WinMmClose, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RaceCase>& row) { return row.param.name; });

}  // namespace
