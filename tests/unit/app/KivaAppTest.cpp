/*
 * Runs the one application object that GetApp() returns through start-up, a simulated minute of
 * frames and shutdown, with fakes in place of the window, input and debugger. The fakes write
 * their calls to a shared log, so a test can check both which steps ran and in what order. The
 * object outlives each test and keeps its fields between them, so the tests set the command line,
 * and often stale field values, before calling Initialise. Two small watcher classes raise a flag
 * on destruction, which shows when Shutdown drops the last reference.
 */
#include <cstdlib>
#include "AppFakes.h"
#include "ScopedPlatform.h"
#include "app/KivaOptions.h"
#include "app/Entry.h"

namespace {

using KivaAppTest = FrameworkFakes;

TEST(KivaAppStatics, TheGlobalIsTheFrameworksApplicationAndHoldsItself) {
    EXPECT_EQ(Tarn::GetApplication(), static_cast<TarnApplication*>(&GetApp()));
    // A lower bound, because listener registrations add references of their own.
    EXPECT_GE(GetApp().GetRefCount(), 1);
}

// The name the failure report gives; the rest of the vendor information is read in the report
// itself (EntryTest).
TEST(KivaAppStatics, TheApplicationsNameIsKivaApp) { EXPECT_STREQ(GetApp().GetName().GetText(), "KivaApp"); }

// The match covers the whole text: a trailing space, a leading space or a doubled letter is enough
// to fail it, and a null command line is simply not the switch.
TEST(ScreenSaverSwitch, OnlyTheWholeSwitchInEitherCase) {
    struct Case {
        const char* text;
        bool starts;
    } cases[] = {
        {"/s", true}, {"/S", true},      {"/s ", false}, {"/s x", false}, {" /s", false}, {"/c", false},
        {"", false},  {"/p 123", false}, {"/", false},   {"s", false},    {"/ss", false}, {nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsScreenSaverSwitch(c.text), c.starts) << (c.text ? c.text : "(null)");
}

// Initialise returns false in every row, so the return value cannot tell a declined start from a
// failed window. The last log entry can: only a real start gets as far as the create call.
TEST_F(KivaAppTest, InitialiseDeclinesSilentlyWithoutTheSwitchOrWithAWindowShowing) {
    struct Case {
        const char* text;
        bool windowShowing;
        bool starts;
        bool claimedElsewhere = false;  // another instance between its claim and its window
    } cases[] = {
        {"/s", false, true},      {"/S", false, true},  {"/s ", false, false},
        {"/s x", false, false},   {"/c", false, false}, {"", false, false},
        {"/p 123", false, false}, {"/s", true, false},  {"/s", false, false, true},
    };
    KivaApp& app = GetApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' window " + (c.windowShowing ? "showing" : "absent"));
        log.clear();
        debugger->lines.clear();
        system.windowFound = c.windowShowing;
        system.instanceClaimed = c.claimedElsewhere;
        Tarn::SetCommandLine(c.text);
        // A marker unlike the start view's yaw of 20, so finding it afterwards proves Initialise
        // left the camera alone.
        app.cameraYaw = 123.0f;
        EXPECT_FALSE(app.Initialise());  // the fake window is never made
        const bool created = !log.empty() && log.back() == "create Kiva Application";
        EXPECT_EQ(created, c.starts);
        // The claim comes before the window search, and only with the switch.
        const bool claimed = !log.empty() && log.front() == "claim Kiva Application";
        // Compared with the switch, not with c.starts: the rows with "/s" and a window showing, or
        // claimed elsewhere, still make the claim and then decline.
        EXPECT_EQ(claimed, IsScreenSaverSwitch(c.text));
        if (!c.starts) {
            EXPECT_TRUE(debugger->lines.empty());
            EXPECT_EQ(app.cameraYaw, 123.0f);  // nothing changed
            EXPECT_EQ(app.fireworks.count, 0);
        }
        // A starting row launches fireworks even though its window fails. Emptying them here lets
        // the next declined row expect a count of zero.
        app.Shutdown();
    }
}

TEST_F(KivaAppTest, InitialiseSetsTheStartViewAndLaunchesThreeEvenWhenTheWindowFails) {
    KivaApp& app = GetApp();
    Tarn::SetCommandLine("/s");
    // Stale values, each different from the one expected below, so the checks pass only if
    // Initialise writes these fields.
    app.cameraPosition[0] = 1.0f;
    app.flashLevel = 0.3f;
    app.lastPointerX = 5;
    app.skyTexture = 9;
    EXPECT_FALSE(app.Initialise());
    EXPECT_EQ(app.fieldOfView, 60.0);
    EXPECT_EQ(app.cameraPitch, -17.0f);
    EXPECT_EQ(app.cameraYaw, 20.0f);
    EXPECT_EQ(app.cameraPosition[0], -3.0f);
    EXPECT_EQ(app.cameraPosition[1], -0.8f);
    EXPECT_EQ(app.cameraPosition[2], 7.0f);
    EXPECT_EQ(app.lastPointerX, -200);
    EXPECT_EQ(app.lastPointerY, -200);
    EXPECT_EQ(app.flashLevel, 0.0f);
    EXPECT_EQ(app.skyTexture, 0u);
    EXPECT_EQ(app.fireworks.count, 3);
    // Both listeners are registered before creation, and nothing follows the failed create: no
    // show, activate or cursor call.
    EXPECT_EQ(log, (CallLog{"claim Kiva Application", "find Kiva Application", "input listener", "window listener",
                            "create Kiva Application"}));
    EXPECT_EQ(debugger->lines,
              (std::vector<std::string>{"print: Creating window...\n", "error: Unable to create window\n"}));
}

// The fireworks setting is how many firecrackers are on their way: launched at
// the start, and kept so by every burst launching its successor.
TEST_F(KivaAppTest, TheFireworksSettingLaunchesThatManyAndTheCountHoldsOverBursts) {
    KivaApp& app = GetApp();
    for (int n : {1, 7, 20}) {
        SCOPED_TRACE(testing::Message() << n << " firecrackers");
        ScopedPlatform platform(ScopedPlatform::With(KivaOptions::kFireworks, n));
        Tarn::SetCommandLine("/s");
        std::srand(static_cast<unsigned>(n));
        // The result is ignored, since the launch happens whether or not the window is made.
        app.Initialise();
        ASSERT_EQ(app.fireworks.count, n);
        app.frameTime = 1.0f / 30.0f;
        int bursts = 0;
        // These references keep a firecracker readable after Update even if the list has dropped
        // it by then.
        std::vector<Pointer<Firecracker>> unburst;       // held over the frame, to see which burst
        for (int frame = 0; frame < 30 * 60; ++frame) {  // a minute of scene
            unburst.clear();
            for (int32_t i = 0; i < app.fireworks.count; ++i)
                if (!app.fireworks.items[i]->exploded) unburst.push_back(app.fireworks.items[i]);
            app.Update();
            // Each burst counts once: a firecracker already exploded is not collected for the next
            // frame.
            for (const Pointer<Firecracker>& f : unburst) bursts += f->exploded;
            // Counted by hand because the list may also hold exploded firecrackers, so its own
            // count can exceed n.
            int32_t waiting = 0;
            for (int32_t i = 0; i < app.fireworks.count; ++i) waiting += !app.fireworks.items[i]->exploded;
            ASSERT_EQ(waiting, n) << "frame " << frame;
        }
        // With n = 7 this asks for 28 bursts in 60 seconds, an average of four for each
        // firecracker launched at the start.
        EXPECT_GE(bursts, 4 * n) << "a minute holds several generations";
        app.Shutdown();
    }
}

TEST_F(KivaAppTest, InitialiseShowsTheWindowAndHidesTheCursorWhenTheWindowIsMade) {
    KivaApp& app = GetApp();
    Tarn::SetCommandLine("/s");
    window.createSucceeds = true;
    // Taken before Initialise so the check below measures only the references it adds.
    const int before = app.GetRefCount();
    EXPECT_TRUE(app.Initialise());
    EXPECT_EQ(log, (CallLog{"claim Kiva Application", "find Kiva Application", "input listener", "window listener",
                            "create Kiva Application", "show", "activate", "cursor off"}));
    ASSERT_FALSE(debugger->lines.empty());
    EXPECT_EQ(debugger->lines.front(), "print: Creating window...\n");
    EXPECT_EQ(debugger->lines.back(), "print: Window is displayed.\n");
    // The two listeners are the application itself, each a reference of its own.
    ASSERT_EQ(input.listeners.size(), 1u);
    ASSERT_EQ(window.listeners.size(), 1u);
    EXPECT_EQ(input.listeners[0].Get(), static_cast<InputListener*>(&app));
    EXPECT_EQ(window.listeners[0].Get(), static_cast<WindowListener*>(&app));
    EXPECT_EQ(app.GetRefCount(), before + 2);
}

TEST_F(KivaAppTest, TheKeyHelpIsShownOnlyWhereKeysCanReachTheApplication) {
    KivaApp& app = GetApp();
    Tarn::SetCommandLine("/s");
    for (bool reach : {false, true}) {
        SCOPED_TRACE(reach);
        input.keysReach = reach;
        // Starts at the opposite of the expected value, so Initialise has to write the flag in
        // both directions.
        app.showKeyHelp = !reach;
        app.Initialise();
        EXPECT_EQ(app.showKeyHelp, reach);
        app.Shutdown();
    }
}

// A playback the list alone holds, to see that Shutdown lets it go.
class Watched : public PlayingSound {
public:
    // The destructor writes through this pointer, so the flag must still exist when the last
    // reference goes.
    explicit Watched(bool* gone) : PlayingSound(nullptr, 0), destroyed(gone) {}
    ~Watched() override { *destroyed = true; }
    bool* destroyed;
};

// Model counterpart of Watched: the overrides do nothing, and only the destructor's flag matters.
class WatchedModel : public ZR3DObject {
public:
    explicit WatchedModel(bool* gone) : destroyed(gone) {}
    ~WatchedModel() override { *destroyed = true; }
    bool Load(Pointer<ZRFile>, const String&) override { return true; }
    void Draw() override {}
    void SetParameter(float) override {}
    bool* destroyed;
};

TEST_F(KivaAppTest, ShutdownEmptiesBothListsReleasesTheModelAndClosesAudio) {
    KivaApp& app = GetApp();
    Tarn::SetCommandLine("/s");
    app.Initialise();
    bool soundGone = false;
    // The list gets the only reference, so the flag turns true exactly when the list releases it.
    app.sounds.Add(new Watched(&soundGone));
    app.fireworks.Add(new Firecracker);
    bool modelGone = false;
    app.model = new WatchedModel(&modelGone);
    // Cleared so that the true value checked below can only come from this Shutdown, not from an
    // earlier one.
    app.audioClosing = false;
    app.Shutdown();
    EXPECT_EQ(app.fireworks.count, 0);
    EXPECT_EQ(app.fireworks.items, nullptr);
    EXPECT_EQ(app.sounds.count, 0);
    EXPECT_TRUE(soundGone);
    EXPECT_TRUE(app.model.IsNull());
    EXPECT_TRUE(modelGone);
    EXPECT_TRUE(app.audioClosing);
    app.Shutdown();  // a second time finds nothing to do
    EXPECT_EQ(app.fireworks.count, 0);
}

}  // namespace
