// The winmm wave-out device against a scripted winmm: the wave-out contract's
// suite, and what only winmm does: the owner's own winmm calls, which a close
// from another thread meets in the middle, with the race's window held open by
// the scripted winmm. Built with ASan and TSan too, where a header freed twice
// or used after its free is reported.
#include <gtest/gtest.h>
#include <atomic>
#include <vector>
#include "QueuedBlocks.h"
#include "ScriptedWinMm.h"
#include "WaveOutContract.h"
#include "framework/win32/Win32WaveOut.h"

namespace {

using wave_out_contract::Hold;

struct WinMmPlatform {
    static ScriptedWinMm& WinMm() { return ScriptedWinMm::Get(); }
    static WaveOutDriver* Driver() { return Win32WaveOutDriver(); }
    static void Reset() { WinMm().Reset(); }
    static void PlayNext() { WinMm().PlayNext(); }
    static void HoldNext(Hold hold) {
        WinMm().PauseNext(hold == Hold::Open ? ScriptedWinMm::Call::Open : ScriptedWinMm::Call::Close);
    }
    static void AwaitHeld(Hold) { WinMm().AwaitPaused(); }
    static void ReleaseHeld() { WinMm().Release(); }
    static bool DeviceOpen() { return WinMm().HandleOpen(); }
    static int Played() { return WinMm().Writes(); }
    static void CleanUp() { Win32WaveOutCleanUp(); }
    static std::vector<std::string> Faults() {
        std::vector<std::string> faults = WinMm().Faults();
        if (!WinMm().HandleOpen() && WinMm().PreparedCount() != 0) faults.push_back("a header was left prepared");
        return faults;
    }
};

}  // namespace

namespace wave_out_contract {
INSTANTIATE_TYPED_TEST_SUITE_P(WinMm, WaveOutContract, WinMmPlatform);
}  // namespace wave_out_contract

namespace {

// What the owner does with the first block handed back, on the device's worker.
enum class OwnerStep { Unprepare, Write };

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
        }
    }
    --owner->running;
}

struct RaceCase {
    const char* name;
    OwnerStep step;
    ScriptedWinMm::Call held;  // the owner's winmm call that the other thread's Close meets
};
void PrintTo(const RaceCase& row, std::ostream* out) { *out << row.name; }

const RaceCase kCases[] = {
    // The clean-up's Close meets the worker inside waveOutUnprepareHeader: the
    // header must be freed once, by one of them.
    {"CloseDuringUnprepare", OwnerStep::Unprepare, ScriptedWinMm::Call::Unprepare},
    // Another thread's Close meets the worker between queueing a block and waveOutWrite:
    // the header must still be there for winmm.
    {"CloseDuringWrite", OwnerStep::Write, ScriptedWinMm::Call::Write},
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

// The same calls held for longer than Close waits, inside the owner's callback.
class WinMmAbandon : public WinMmClose {};

TEST_P(WinMmAbandon, CloseThatRunsOutOfTimeSaysSo) {
    winmm.PauseNext(GetParam().held);
    winmm.PlayNext();
    winmm.AwaitPaused();

    EXPECT_FALSE(driver->Close(device)) << "Close said the device was closed while it was not";
    EXPECT_EQ(theOwner.running.load(), 1);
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
