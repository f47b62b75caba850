/*
 * Runs the mixer and the audio stream on real threads, where the order of events is not scripted.
 * One test starts sounds on the main thread while a second thread mixes and removes them; the
 * others drive the Linux device through StartAudio, StopAudio and the clean-up. The disk driver
 * turns the stream into a file, so the mixed bytes can be checked after the device has closed. A
 * wrapper around the driver signals that close, which comes from another thread.
 */
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include "AudioFixture.h"
#include "framework/linux/LinuxWaveOut.h"

namespace {

using namespace std::chrono_literals;

// A clip over test-owned bytes.
struct TestClip {
    TestClip(int count, int value) : bytes(static_cast<size_t>(count), static_cast<uint8_t>(value)) {
        clip.samples = bytes.data();
        clip.length = static_cast<uint32_t>(bytes.size());
    }
    // Detaches the clip first: the samples belong to the vector, and members are destroyed in
    // reverse order, the clip before its bytes.
    ~TestClip() {
        clip.samples = nullptr;
        clip.length = 0;
    }
    std::vector<uint8_t> bytes;
    SoundClip clip;
};

// Accepts 128, 64, 32 and so on down to 1, then 0. Each playback of zeros halves what is there,
// (128 + 0) / 2 = 64, and the number of sounds in a pass depends on timing.
bool IsHalvedSilence(uint8_t b) {
    for (int v = 128; v > 0; v /= 2)
        if (b == v) return true;
    return b == 0;
}

TEST_F(AudioTest, PlayFromOneThreadWhileAnotherMixesAndRemoves) {
    KivaApp& app = GetApp();
    // Its address is a non-null handle, enough for Play to start playbacks; no driver is opened
    // here.
    char token = 0;
    app.waveOut = reinterpret_cast<WaveOutDevice*>(&token);
    TestClip clip(50, 0);
    std::atomic<bool> stop{false};
    std::atomic<int> badBlocks{0};
    std::thread mixer([&] {
        std::vector<uint8_t> block(kStreamBlockBytes);
        while (!stop.load()) {
            app.MixBlock(block.data(), kStreamBlockBytes);
            // Zeros over silence can only give 128 halved some number of times.
            for (uint8_t b : block)
                if (!IsHalvedSilence(b)) ++badBlocks;
        }
    });
    for (int i = 0; i < 5000; ++i) {
        clip.clip.Play();
        if (i % 8 == 0) std::this_thread::yield();
    }
    // The mixer loops until it sees this flag, so it must be set before the join.
    stop = true;
    mixer.join();

    std::vector<uint8_t> block(kStreamBlockBytes);
    // The last sounds may have been started after the mixer's final pass, so one more pass is
    // needed to empty the list.
    app.MixBlock(block.data(), kStreamBlockBytes);  // every playback is shorter than a block
    EXPECT_EQ(app.sounds.count, 0);
    EXPECT_EQ(badBlocks.load(), 0);
}

// A file that cannot be opened gives an empty vector, which the size check in the caller then
// reports.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A driver passed through, so that a test learns when the stream has closed its device.
class CloseWatch : public WaveOutDriver {
public:
    explicit CloseWatch(WaveOutDriver* driver) : real(driver) {}
    bool Open(WaveOutDevice** device, const WaveFormat& format, WaveOutCallback callback, uintptr_t instance) override {
        return real->Open(device, format, callback, instance);
    }
    bool PrepareHeader(WaveOutDevice* device, WaveHeader* header) override {
        return real->PrepareHeader(device, header);
    }
    bool Write(WaveOutDevice* device, WaveHeader* header) override { return real->Write(device, header); }
    bool UnprepareHeader(WaveOutDevice* device, WaveHeader* header) override {
        return real->UnprepareHeader(device, header);
    }
    bool Close(WaveOutDevice* device) override {
        // The real close runs first and outside the lock, so a waiter that wakes finds it
        // finished. The flag is set whatever the result.
        const bool closedNow = real->Close(device);
        {
            std::lock_guard<std::mutex> guard(lock);
            closed = true;
        }
        changed.notify_all();
        return closedNow;
    }
    bool WaitForClose(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> guard(lock);
        // The predicate covers a close that came before the wait, as well as spurious wake-ups.
        // False means the time ran out.
        return changed.wait_for(guard, timeout, [this] { return closed; });
    }

private:
    WaveOutDriver* real;
    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;
};

// The real Linux device on SDL's disk driver, which writes the stream to a file.
class SdlStreamTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // The process id keeps test processes running side by side from writing to the same file.
        path = ::testing::TempDir() + "kiva_unit_audio_" + std::to_string(::getpid()) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        Tarn::SetWaveOut(&driver);
    }
    void TearDown() override {
        // The device must let go before its file is removed and before the driver wrapper, a
        // member of this fixture, is destroyed.
        LinuxWaveOutCleanUp();
        std::remove(path.c_str());
        AudioTest::TearDown();
    }
    std::string path;
    CloseWatch driver{LinuxWaveOutDriver()};
};

TEST_F(SdlStreamTest, StreamsMixedPlaybacksAndClosesFromTheWorker) {
    KivaApp& app = GetApp();
    app.StartAudio();
    ASSERT_NE(app.waveOut, nullptr) << (Errors().empty() ? "" : Errors()[0]);
    TestClip clip(300, 0);
    std::this_thread::sleep_for(100ms);
    clip.clip.Play();
    std::this_thread::sleep_for(400ms);
    app.StopAudio();
    // StopAudio does not wait for the device, so the buffer count is only meaningful after this.
    ASSERT_TRUE(driver.WaitForClose(1000ms));
    EXPECT_EQ(CountAudioBuffers(), 0);
    LinuxWaveOutCleanUp();
    EXPECT_TRUE(Errors().empty());

    // Silence, then the clip at half amplitude once, then silence again.
    const std::vector<uint8_t> out = ReadAll(path);
    ASSERT_GT(out.size(), kStreamRate * 4 / 10);
    size_t start = 0;
    while (start < out.size() && out[start] == 128) ++start;
    ASSERT_LT(start, out.size()) << "the clip never left the stream";
    size_t end = start;
    while (end < out.size() && out[end] == 64) ++end;
    // Zeros over silence mix to (128 + 0) / 2 = 64. A single run of exactly 300 shows that no
    // sample was lost, repeated or split by a gap.
    EXPECT_EQ(end - start, 300u);
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(end), out.end(), [](uint8_t b) { return b == 128; }));
    // Played 100 ms in, behind two queued blocks and the SDL buffer.
    EXPECT_GT(start, kStreamRate * 200 / 1000);
}

TEST_F(SdlStreamTest, CleanUpClosesAStreamThatWasNeverStopped) {
    KivaApp& app = GetApp();
    app.StartAudio();
    ASSERT_NE(app.waveOut, nullptr);
    // At 11025 samples a second this lasts about 2.7 s, so it is still playing when the clean-up
    // comes.
    TestClip clip(30000, 255);
    clip.clip.Play();
    std::this_thread::sleep_for(150ms);
    const auto before = std::chrono::steady_clock::now();
    LinuxWaveOutCleanUp();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    // The worker is gone: nothing mixes any more.
    const int32_t cursor = app.sounds.count ? app.sounds.items[0]->cursor : -1;
    // Longer than two blocks of 80 ms, so a worker still running would have moved the cursor.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(app.sounds.count ? app.sounds.items[0]->cursor : -1, cursor);
}

TEST_F(AudioTest, SdlDeviceThatCannotOpenGivesASilentRun) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Tarn::SetWaveOut(LinuxWaveOutDriver());
    GetApp().StartAudio();
    // A failed open leaves no device and one logged line, and the clean-up below must cope with
    // nothing having been opened.
    EXPECT_EQ(GetApp().waveOut, nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"*** waveOutOpen failed!\n"});
    LinuxWaveOutCleanUp();
}

}  // namespace
