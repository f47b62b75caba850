#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>
#include "ScopedPlatform.h"
#include "framework/common/Backend.h"

namespace {

// A clock that moves only when the loop sleeps or the script says so.
class ScriptedClock : public TarnBackend::LoopClock {
public:
    double Now() override { return now; }
    void Sleep(double seconds) override {
        if (seconds > 0) now += seconds;
    }
    double now = 100.0;
};

// A window with no window system behind it: pass n of the loop finds it drawable or not as
// drawable[n] says; after the last pass it asks to close. Waiting on it while it cannot be drawn
// lets waitSeconds pass on the clock.
class ScriptedWindow : public WindowBase {
public:
    ScriptedWindow(ScriptedClock& loopClock, std::vector<bool> script)
        : clock(loopClock), drawable(std::move(script)) {}

    bool Create(const String&) override { return open = true; }
    void Show() override {}
    void Activate() override {}
    bool IsOpen() const override { return open; }
    void PumpEvents() override {
        if (++pass >= static_cast<int>(drawable.size())) Close();
    }
    bool Drawable() const override { return drawable[pass]; }
    void WaitForEvents() override { clock.now += waitSeconds; }
    void Hide() override { hidden = true; }

    // What the platform would say of the display: did the driver take vsync, at what rate.
    void SetDisplay(bool vsync, int refresh) {
        vsyncActive = vsync;
        refreshRate = refresh;
    }

    double waitSeconds = 10.0;
    bool hidden = false;
    int presented = 0;
    // The passes at which the window system asks for the window to be drawn again, and the
    // client's width from a pass on (640 before the first).
    std::set<int> exposedAt;
    std::map<int, int> widthFrom;

protected:
    bool MakeContextCurrent() override { return open; }
    bool DrawableSize(int& width, int& height) override {
        width = 640;
        for (const auto& [from, w] : widthFrom)
            if (pass >= from) width = w;
        height = 480;
        return true;
    }
    void PresentFrame() override { ++presented; }
    bool TakeExposure() override { return exposedAt.erase(pass) > 0; }
    void DestroyContextAndWindow() override { open = false; }

private:
    ScriptedClock& clock;
    std::vector<bool> drawable;
    int pass = -1;
    bool open = false;
};

// Keeps the frameTime of every Update.
class RecordingApplication : public TarnApplication {
public:
    bool Initialise() override { return true; }
    void Update() override { frameTimes.push_back(frameTime); }
    void Shutdown() override {}
    String GetName() override { return "recording"; }
    String GetCompanyName() override { return ""; }
    String GetAuthors() override { return ""; }
    String GetContact() override { return ""; }
    std::vector<float> frameTimes;
};

// A saver's preview hidden for ten seconds and shown again: the scene goes on by one frame, not
// by the ten seconds it was hidden, and nothing was updated or drawn meanwhile.
TEST(MessageLoop, AWindowThatCouldNotBeDrawnResumesByOneFrame) {
    PlatformSettings settings;
    settings.vsync = false;
    settings.maxFps = 50;
    ScopedPlatform platform(settings);
    ScriptedClock clock;
    ScriptedWindow window(clock, {true, false, true, true});
    ASSERT_TRUE(window.Create("scripted"));
    Tarn::SetWindow(&window);
    TarnBackend::SetLoopClock(&clock);
    RecordingApplication application;

    EXPECT_TRUE(TarnBackend::RunMessageLoop(&application));
    TarnBackend::SetLoopClock(nullptr);
    Tarn::SetWindow(nullptr);

    ASSERT_EQ(application.frameTimes.size(), 3u);
    for (float frameTime : application.frameTimes) EXPECT_FLOAT_EQ(frameTime, 0.02f);
    EXPECT_EQ(window.presented, 3);
    EXPECT_TRUE(window.hidden);
}

// A still picture is drawn once, and again only when it has gone from the screen: the window
// uncovered, a new size, shown again after it was hidden. No frame is updated.
TEST(MessageLoop, AStillPictureIsDrawnAgainOnlyWhenTheWindowHasLostIt) {
    ScriptedClock clock;
    // Passes: first drawn; nothing; uncovered; nothing; 800 wide; hidden; shown again; nothing.
    ScriptedWindow window(clock, {true, true, true, true, true, false, true, true});
    window.exposedAt = {2};
    window.widthFrom = {{4, 800}};
    ASSERT_TRUE(window.Create("scripted"));
    Tarn::SetWindow(&window);
    TarnBackend::SetLoopClock(&clock);

    EXPECT_TRUE(Tarn::ShowStill());
    TarnBackend::SetLoopClock(nullptr);
    Tarn::SetWindow(nullptr);

    EXPECT_EQ(window.presented, 4);
    EXPECT_TRUE(window.hidden);
}

// Vsync that works paces the loop at the display's rate when that is faster than max_fps; the
// limiter never goes below max_fps, and without vsync, or at an unknown rate, max_fps rules.
TEST(MessageLoop, TheFrameRateLimitIsMaxFpsOrAFasterDisplaysRateUnderVsync) {
    struct Case {
        bool vsync;
        int refresh, maxFps, limit;
    } cases[] = {
        {false, 144, 60, 60}, {true, 144, 60, 144},  {true, 60, 60, 60}, {true, 30, 60, 60},
        {true, 0, 60, 60},    {true, 144, 200, 200}, {false, 60, 0, 60},
    };
    ScriptedClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vsync " << c.vsync << ", " << c.refresh << " Hz, max_fps " << c.maxFps);
        PlatformSettings settings;
        settings.maxFps = c.maxFps;
        ScopedPlatform platform(settings);
        ScriptedWindow window(clock, {});
        window.SetDisplay(c.vsync, c.refresh);
        EXPECT_EQ(window.FrameRateLimit(), c.limit);
    }
}

}  // namespace
