/*
 * Steps the application's frame update by hand and feeds its key and pointer handlers, then checks
 * the flash, the list of fireworks and the camera. The tests share the one application that GetApp
 * returns, so the fixture puts its camera, flash, pointer and frame time back to known values
 * before each test. Held keys and buttons are set on the fake input and take effect in Update,
 * while single presses and pointer moves go straight to OnKey and OnPointer. Time passes only by
 * frameTime, and random draws are replayed from a seed, so results can be worked out beforehand.
 */
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <utility>
#include "AppFakes.h"
#include "ScopedPlatform.h"
#include "app/KivaOptions.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Expected moves are worked out in double, apart from the application's float camera, and so are
// compared with a small tolerance.
double Radians(double degrees) { return degrees * kPi / 180.0; }

// The key names the tests use carry the Windows virtual-key codes the display answers to.
TEST(VirtualKeys, EachNameIsItsWindowsCode) {
    using namespace VirtualKey;
    // The letters' codes equal their upper-case ASCII characters, which is why other tests can
    // pass 'Q' or 'E' for keys that have no name here.
    const std::pair<int, int> codes[] = {
        {W, 87},      {Up, 38},       {Numpad8, 104}, {A, 65},         {Left, 37},     {Numpad4, 100},
        {S, 83},      {Down, 40},     {Numpad2, 98},  {D, 68},         {Right, 39},    {Numpad6, 102},
        {PageUp, 33}, {PageDown, 34}, {Shift, 16},    {P, 80},         {Add, 107},     {Subtract, 109},
        {Escape, 27}, {Space, 32},    {Numpad0, 96},  {Multiply, 106}, {Decimal, 110}, {F1, 112},
    };
    for (const auto& [name, code] : codes) EXPECT_EQ(name, code);
}

class FrameUpdateTest : public FrameworkFakes {
protected:
    void SetUp() override {
        FrameworkFakes::SetUp();
        KivaApp& app = GetApp();
        app.flashLevel = 0.0f;
        // With this value the first burst may flash at once; a leftover time from an earlier flash
        // could hold it back.
        app.sinceFlashStart = kNoFlashYet;
        SetCamera(-3.0f, -0.8f, 7.0f, -17.0f, 20.0f);
        // Both at -200 means no pointer position is known yet, so the next move event records a
        // position and turns nothing.
        app.lastPointerX = app.lastPointerY = -200;
        app.frameTime = 0.1f;
    }
    // Angles are in degrees, with pitch before yaw. A negative pitch looks up, so the fixture's
    // -17 makes forward movement rise.
    static void SetCamera(float x, float y, float z, float pitch, float yaw) {
        KivaApp& app = GetApp();
        app.cameraPosition[0] = x;
        app.cameraPosition[1] = y;
        app.cameraPosition[2] = z;
        app.cameraPitch = pitch;
        app.cameraYaw = yaw;
    }
    // What a key or pointer event could change, gathered so that one comparison covers it. The
    // floats are compared exactly, since an ignored event must not even round them.
    struct View {
        float x, y, z, pitch, yaw;
        int32_t lastX, lastY;
        float flash;
        int32_t fireworks;
        bool operator==(const View&) const = default;
    };
    static View Snapshot() {
        const KivaApp& app = GetApp();
        return {app.cameraPosition[0], app.cameraPosition[1], app.cameraPosition[2], app.cameraPitch,    app.cameraYaw,
                app.lastPointerX,      app.lastPointerY,      app.flashLevel,        app.fireworks.count};
    }
};

// The expected values are float subtractions like the fade itself, so they can be compared
// exactly. A frame longer than what is left, such as 0.05 less 10, must end at 0 and not below.
TEST_F(FrameUpdateTest, FlashFadesByTheFrameTimeAndStopsAtExactlyZero) {
    struct Case {
        float flash, dt, expected;
    } cases[] = {
        {0.4f, 0.1f, 0.4f - 0.1f}, {0.4f, 0.5f, 0.0f}, {0.4f, 0.4f, 0.0f}, {0.05f, 10.0f, 0.0f}, {0.0f, 0.1f, 0.0f}};
    KivaApp& app = GetApp();
    for (const Case& c : cases) {
        app.flashLevel = c.flash;
        app.frameTime = c.dt;
        app.Update();
        EXPECT_EQ(app.flashLevel, c.expected) << c.flash << " - " << c.dt;
    }
}

// Firecrackers in chosen states, to watch the pass over the list.
Firecracker* Waiting(float delay) {
    // Allocated here and handed over raw: the tests pass it on to the fireworks list or to a
    // Pointer. With a delay of 2 and frames of 0.1 s it only counts down, so a changed delay tells
    // whether the pass visited it.
    auto* f = new Firecracker;
    f->exploded = false;
    f->lit = false;
    f->fuse = 180.0f;
    f->delay = delay;
    f->position[0] = f->position[1] = f->position[2] = 0.0f;
    // Short of its target angle, so it isn't due to burst; AboutToBurst closes this gap.
    f->angle = 20.0f;
    f->targetAngle = 60.0f;
    f->ignition = 1.0f;
    f->speed = 10.0f;
    f->smokeDelay = 0.3f;
    return f;
}

// Burst, with one spark left that dies in the next step.
Firecracker* Dying() {
    Firecracker* f = Waiting(0.0f);
    f->exploded = true;
    f->lit = true;
    f->ignition = 0.0f;
    f->speed = 0.0f;
    for (Spark& s : f->sparks.sparks) s.life = 0.0f;
    // Less life than one 0.1 s frame, so this spark runs out in the next update.
    f->sparks.sparks[0].life = 0.001f;
    // Must agree with the lives set above: one spark is alive and the rest are counted dead. The
    // last death then completes the count and the entry is removed.
    f->sparks.deadCount = SparkBurst::kSparkCount - 1;
    return f;
}

// Flying with its angle at the target: bursts in the next step.
Firecracker* AboutToBurst() {
    Firecracker* f = Waiting(0.0f);
    f->lit = true;
    f->ignition = 0.0f;
    f->angle = f->targetAngle;
    return f;
}

// The level is 0.4 times the setting over 100, so 50 gives 0.2 and 0 gives no flash, though the
// firework still bursts.
TEST_F(FrameUpdateTest, TheFlashSettingSetsTheBurstFlashsStrength) {
    struct Case {
        int setting;
        float level;
    } cases[] = {{100, 0.4f}, {50, 0.2f}, {1, 0.004f}, {0, 0.0f}};
    KivaApp& app = GetApp();
    for (const Case& c : cases) {
        ScopedPlatform platform(ScopedPlatform::With(KivaOptions::kFlash, c.setting));
        app.flashLevel = 0.0f;
        // Without this the guard on flash starts would hold back the bursts of the later cases, as
        // no time passes between them beyond single frames.
        app.sinceFlashStart = kNoFlashYet;
        app.fireworks.Add(AboutToBurst());
        app.Update();
        ASSERT_TRUE(app.fireworks.items[0]->exploded);
        EXPECT_FLOAT_EQ(app.flashLevel, c.level) << "flash " << c.setting;
        // A burst also launches a successor, so the list holds more than the burst firework.
        // Emptying it makes items[0] the next case's own.
        app.fireworks.Clear();
    }
}

// Bursts at the given frames of 10 ms: a flash starts only a third of a second
// or more after the last one started, so never more than three in a second,
// and a burst it holds back leaves the fading flash alone. At a weaker flash the
// fade is over long before the third of a second, and the guard counts on all the same.
TEST_F(FrameUpdateTest, FlashesStartAtMostThreeTimesASecondHoweverOftenFireworksBurst) {
    // A third of a second falls between 33 and 34 of these frames: 0.33 s is too soon, 0.34 s is
    // enough. In the first case the bursts at 20 and 30 wait, 34 flashes, 50 is only 16 frames
    // later and waits, and 70 is 36 later and flashes.
    constexpr float kStep = 0.01f;
    struct Case {
        const char* name;
        std::vector<int> bursts;  // frames with a burst
        std::vector<int> starts;  // frames whose burst starts a flash
    } cases[] = {
        {"CloseBurstsAreHeldBack", {0, 20, 30, 34, 50, 70}, {0, 34, 70}},
        {"ThirtyFourFramesApartEachFlashes", {0, 34, 68, 102}, {0, 34, 68, 102}},
        {"ThirtyThreeFramesApartEverySecondOneWaits", {0, 33, 66, 99}, {0, 66}},
        {"ABurstEveryFrame", {}, {0, 34, 68, 102, 136, 170, 204, 238, 272}},
    };
    KivaApp& app = GetApp();
    app.frameTime = kStep;
    // At 100 a flash of 0.4 has still about 0.06 left after 34 frames; at 20 it starts at 0.08 and
    // is gone after about 8, so the guard can't be relying on the level.
    for (int strength : {100, 20})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at flash " << strength);
            ScopedPlatform platform(ScopedPlatform::With(KivaOptions::kFlash, strength));
            app.flashLevel = 0.0f;
            app.sinceFlashStart = kNoFlashYet;
            std::vector<int> starts;
            const std::set<int> bursts(c.bursts.begin(), c.bursts.end());
            for (int frame = 0; frame < 300; ++frame) {
                // Frame 0 has no update before it, so its burst meets the untouched starting
                // state.
                if (frame > 0) app.Update();
                // Taken after the fade and before the burst, so a difference afterwards can only
                // come from FlashBurst starting a flash.
                const float fading = app.flashLevel;
                // An empty list of bursts stands for a burst in each frame, not for none.
                if (!c.bursts.empty() && bursts.count(frame) == 0) continue;
                app.FlashBurst();  // as a burst does, after the frame's fade
                if (app.flashLevel != fading) {
                    EXPECT_FLOAT_EQ(app.flashLevel, 0.4f * float(strength) / 100.0f);
                    starts.push_back(frame);
                }
            }
            EXPECT_EQ(starts, c.starts);
            // Compares each start with the third one before it: 100 frames are one second, and
            // three shortest gaps make 102.
            for (size_t i = 3; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 3], 100) << "four in a second";
        }
}

// Removing entry 0 moves the waiting one from place 1 into place 0, which the pass has already
// gone by. Its delay therefore stays 2.0 in that frame and drops to 1.9 only in the next.
TEST_F(FrameUpdateTest, TheEntryMovingIntoARemovedPlaceWaitsForTheNextFrame) {
    KivaApp& app = GetApp();
    app.fireworks.Add(Dying());
    Firecracker* next = Waiting(2.0f);
    app.fireworks.Add(next);
    app.Update();
    ASSERT_EQ(app.fireworks.count, 1);
    EXPECT_EQ(app.fireworks.items[0].Get(), next);
    EXPECT_EQ(next->delay, 2.0f);
    app.Update();
    EXPECT_EQ(next->delay, 2.0f - 0.1f);
}

// The successor is appended behind the bursting entry while the pass runs, and the pass must still
// reach it. Its delay is then already one frame shorter than the value drawn.
TEST_F(FrameUpdateTest, ASuccessorLaunchedDuringThePassIsUpdatedInTheSamePass) {
    KivaApp& app = GetApp();
    Firecracker* bursting = AboutToBurst();
    app.fireworks.Add(bursting);

    // The same draws the burst and the launch make, to know the successor's wait.
    const unsigned seed = 1234;
    std::srand(seed);
    {
        // A throwaway firework makes the burst's draws, in the same order as the real one will;
        // the Pointer frees it at the end of the block.
        Pointer<Firecracker> scratch(Waiting(0.0f));
        scratch->sparks.Burst();
    }
    // The value is dropped, but the draw must be made: without it the next one would give the x
    // and not the delay.
    RandomFraction();  // the successor's x
    const float drawnDelay = 3.0f * RandomFraction();
    ASSERT_GT(drawnDelay, 0.0f) << "pick another seed";

    // Seeded again right before the update, so that the real burst and launch get the same numbers
    // as the rehearsal.
    std::srand(seed);
    app.Update();
    EXPECT_TRUE(bursting->exploded);
    EXPECT_EQ(app.flashLevel, 0.4f);  // set after this frame's fade
    ASSERT_EQ(app.fireworks.count, 2);
    EXPECT_EQ(app.fireworks.items[1]->delay, drawnDelay - 0.1f);
}

TEST_F(FrameUpdateTest, HeldKeysMoveTheCameraAsTheMoveTable) {
    // From the start view, pitch -17 and yaw 20; A is the yaw less 90 degrees.
    const double p = Radians(-17.0), y = Radians(20.0), a = Radians(20.0 - 90.0 + 360.0);
    // Five units a second for a tenth of a second: 0.5 units in a frame.
    const double step = 5.0 * 0.1;
    // The view direction times the step. At pitch -17 the y part is -sin(-17°) times 0.5, about
    // +0.146, so moving forward climbs.
    const double fx = std::cos(p) * std::sin(y) * step, fy = -std::sin(p) * step,
                 fz = -std::cos(p) * std::cos(y) * step;
    // Sideways movement takes the yaw alone: 20 less 90 is 290 degrees, which gives about -0.470
    // in x and -0.171 in z. Right is the same with the signs turned.
    const double lx = std::sin(a) * step, lz = -std::cos(a) * step;
    // Looking steeply down and back (pitch 60, yaw 200, so A is 110 degrees): left stays level.
    const double steepLx = std::sin(Radians(110.0)) * step, steepLz = -std::cos(Radians(110.0)) * step;
    using namespace VirtualKey;
    // Pitch, yaw and frame time default to the fixture's view and 0.1 s, so a row names them only
    // when it departs from those.
    struct Case {
        const char* name;
        std::set<int> keys;
        bool first, second;
        double dx, dy, dz;
        float pitch = -17.0f, yaw = 20.0f, dt = 0.1f;
    } cases[] = {
        {"W", {W}, false, false, fx, fy, fz},
        {"Up", {Up}, false, false, fx, fy, fz},
        {"keypad 8", {Numpad8}, false, false, fx, fy, fz},
        {"W and Up together move once", {W, Up}, false, false, fx, fy, fz},
        // From the start view forward rises: y grows by sin 17 degrees times v times dt.
        {"W for a quarter second", {W}, false, false, 2.5 * fx, 2.5 * fy, 2.5 * fz, -17.0f, 20.0f, 0.25f},
        {"A", {A}, false, false, lx, 0, lz},
        {"Left", {Left}, false, false, lx, 0, lz},
        {"keypad 4", {Numpad4}, false, false, lx, 0, lz},
        {"A looking steeply down", {A}, false, false, steepLx, 0, steepLz, 60.0f, 200.0f},
        {"S", {S}, false, false, -fx, -fy, -fz},
        {"Down", {Down}, false, false, -fx, -fy, -fz},
        {"keypad 2", {Numpad2}, false, false, -fx, -fy, -fz},
        {"D", {D}, false, false, -lx, 0, -lz},
        {"Right", {Right}, false, false, -lx, 0, -lz},
        {"keypad 6", {Numpad6}, false, false, -lx, 0, -lz},
        {"Page Up", {PageUp}, false, false, 0, step, 0},
        {"second button", {}, false, true, 0, step, 0},
        {"Page Down", {PageDown}, false, false, 0, -step, 0},
        {"first button", {}, true, false, 0, -step, 0},
        {"W and S cancel", {W, S}, false, false, 0, 0, 0},
        {"A and D cancel", {A, D}, false, false, 0, 0, 0},
        {"both buttons cancel", {}, true, true, 0, 0, 0},
        {"Shift doubles", {Shift, W}, false, false, 2 * fx, 2 * fy, 2 * fz},
        {"Shift alone", {Shift}, false, false, 0, 0, 0},
        {"forward and right", {W, D}, false, false, fx - lx, fy, fz - lz},
        {"unbound keys", {'Q', 'E', Space}, false, false, 0, 0, 0},
    };
    KivaApp& app = GetApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the same place for each row, because the expected moves are measured from it and
        // would otherwise add up.
        SetCamera(-3.0f, -0.8f, 7.0f, c.pitch, c.yaw);
        // Replaces the whole set, so no key stays held from the row before.
        input.keys = c.keys;
        input.firstButton = c.first;
        input.secondButton = c.second;
        app.frameTime = c.dt;
        app.Update();
        EXPECT_NEAR(app.cameraPosition[0], -3.0 + c.dx, 1e-5);
        EXPECT_NEAR(app.cameraPosition[1], -0.8 + c.dy, 1e-5);
        EXPECT_NEAR(app.cameraPosition[2], 7.0 + c.dz, 1e-5);
        // Exact, because held keys and buttons move the camera but must never turn it.
        EXPECT_EQ(app.cameraPitch, c.pitch);
        EXPECT_EQ(app.cameraYaw, c.yaw);
    }
}

TEST_F(FrameUpdateTest, TheFirstPointerEventOnlyRecordsWhereThePointerIs) {
    KivaApp& app = GetApp();
    // Deliberately different from the 900 in the event, to show which of the two is recorded.
    input.pointerX = 300;
    input.pointerY = 400;
    app.OnPointer(kInputPointerMoved, 900, 900);
    EXPECT_EQ(app.cameraPitch, -17.0f);
    EXPECT_EQ(app.cameraYaw, 20.0f);
    EXPECT_EQ(app.lastPointerX, 300);  // from the input, not the event
    EXPECT_EQ(app.lastPointerY, 400);

    // Half a degree per pixel from there: right turns right, down looks down.
    input.pointerX = 310;
    // Four pixels up, as pointer y grows downwards: the pitch goes from -17 to -19, while ten
    // pixels right take the yaw from 20 to 25.
    input.pointerY = 396;
    app.OnPointer(kInputPointerMoved, 310, 396);
    EXPECT_EQ(app.cameraYaw, 25.0f);
    EXPECT_EQ(app.cameraPitch, -19.0f);
    EXPECT_EQ(app.lastPointerX, 310);
    EXPECT_EQ(app.lastPointerY, 396);
}

// Yaw wraps and pitch stops. From 20, -1441 pixels are -720.5 degrees, giving -700.5 and then
// 19.5, so more than one full turn may have to be taken off. From 80, 30 pixels down would give
// 95, which is held at 90.
TEST_F(FrameUpdateTest, PointerKeepsYawInRangeAndClampsPitch) {
    struct Case {
        float pitch, yaw;
        int dx, dy;
        float expectedPitch, expectedYaw;
    } cases[] = {
        {0, 359.5f, 2, 0, 0, 0.5f},    {0, 0.0f, -1, 0, 0, 359.5f},    {0, 359.5f, 1, 0, 0, 0.0f},
        {0, 20.0f, 1440, 0, 0, 20.0f}, {0, 20.0f, -1441, 0, 0, 19.5f}, {0, 20.0f, 1410, 0, 0, 5.0f},
        {80, 0, 0, 30, 90, 0},         {-80, 0, 0, -30, -90, 0},       {0, 0, 0, 1000, 90, 0},
        {89.5f, 0, 0, 1, 90, 0},       {10, 0, 0, -4, 8, 0},
    };
    KivaApp& app = GetApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << " yaw " << c.yaw << " by " << c.dx << "," << c.dy);
        app.cameraPitch = c.pitch;
        app.cameraYaw = c.yaw;
        // A known position away from the sentinel; otherwise the event would only be recorded.
        app.lastPointerX = 1000;
        app.lastPointerY = 1000;
        input.pointerX = 1000 + c.dx;
        input.pointerY = 1000 + c.dy;
        app.OnPointer(kInputPointerMoved, 1000 + c.dx, 1000 + c.dy);
        EXPECT_EQ(app.cameraPitch, c.expectedPitch);
        EXPECT_EQ(app.cameraYaw, c.expectedYaw);
        EXPECT_GE(app.cameraYaw, 0.0f);
        // 360 itself is out of range: 359.5 and one pixel more must give 0.
        EXPECT_LT(app.cameraYaw, 360.0f);
    }
}

// An x of -200 beside a y of 0 is a real position, so ten pixels from there turn the yaw by 5
// degrees.
TEST_F(FrameUpdateTest, OnlyBothCoordinatesAtTheSentinelMeanNoPositionYet) {
    KivaApp& app = GetApp();
    app.lastPointerX = -200;
    app.lastPointerY = 0;
    input.pointerX = -190;
    input.pointerY = 0;
    app.OnPointer(kInputPointerMoved, -190, 0);
    EXPECT_EQ(app.cameraYaw, 25.0f);
}

TEST_F(FrameUpdateTest, KeysAndKindsThatChangeNothing) {
    KivaApp& app = GetApp();
    // With one firework in the list, both a wrongly taken launch and a wrongly taken removal would
    // show in the count.
    app.fireworks.Add(new Firecracker);
    app.flashLevel = 0.2f;
    app.lastPointerX = 50;
    app.lastPointerY = 60;
    // Twenty pixels from the last position on both axes, so an event wrongly taken as a move would
    // turn the camera by 10 degrees.
    input.pointerX = 70;
    input.pointerY = 80;
    const View before = Snapshot();
    using namespace VirtualKey;
    // 108 is the keypad's separator, 187 and 189 the main keyboard's = and -.
    for (int key : std::initializer_list<int>{'Q', Escape, W, S, Shift, Numpad0, Multiply, 108, Decimal, 187, 189, F1})
        app.OnKey(kInputKeyPressed, key);
    // These three keys do something when pressed; here they come with other kinds of event, which
    // must leave them without effect.
    for (int key : std::initializer_list<int>{P, Add, Subtract}) {
        app.OnKey(0, key);
        app.OnKey(kInputKeyReleased, key);
        app.OnKey(3, key);
    }
    for (int kind : std::initializer_list<int>{0, kInputKeyPressed, kInputKeyReleased, 9, 11})
        app.OnPointer(kind, 500, 500);
    EXPECT_TRUE(Snapshot() == before);
    // The snapshot can't show that P printed the camera, so the log is checked as well.
    EXPECT_TRUE(debugger->lines.empty());
}

// What the printed lines are for: pasted back, they give the camera it was at, each value to
// six decimals, in one log line of five.
TEST_F(FrameUpdateTest, PPrintsTheCameraInFiveLinesOfSixDecimals) {
    KivaApp& app = GetApp();
    // Each value is an exact binary fraction with few decimals, so it survives printing and
    // reading back and can be compared exactly.
    SetCamera(1.5f, -0.25f, 7.0f, -17.125f, 20.5f);
    app.OnKey(kInputKeyPressed, VirtualKey::P);
    ASSERT_EQ(debugger->lines.size(), 1u);
    const std::string prefix = "print: ";
    ASSERT_EQ(debugger->lines[0].rfind(prefix, 0), 0u);
    std::istringstream text(debugger->lines[0].substr(prefix.size()));
    const std::pair<const char*, float> expected[] = {
        {"px", 1.5f}, {"py", -0.25f}, {"pz", 7.0f}, {"rx", -17.125f}, {"ry", 20.5f}};
    std::string line;
    for (const auto& [name, value] : expected) {
        ASSERT_TRUE(std::getline(text, line)) << "fewer than five lines";
        SCOPED_TRACE(line);
        char got[8] = {};
        double number = 0;
        int end = 0;
        // The %n isn't counted in the result, hence 2. If the semicolon is missing, end stays 0
        // and the length check below fails.
        ASSERT_EQ(std::sscanf(line.c_str(), "%7s = %lf;%n", got, &number, &end), 2);
        EXPECT_STREQ(got, name);
        EXPECT_EQ(number, value);
        EXPECT_EQ(static_cast<size_t>(end), line.size()) << "the line ends at its semicolon";
        EXPECT_EQ(line.size() - line.find('.') - 1, 7u) << "six decimals and the semicolon";
    }
    EXPECT_FALSE(std::getline(text, line)) << "more than five lines";
}

TEST_F(FrameUpdateTest, KeypadMinusRemovesTheFrontEntryOnlyWhenThereIsOne) {
    KivaApp& app = GetApp();
    // On an empty list the key must do nothing, and the count must not go below 0.
    app.OnKey(kInputKeyPressed, VirtualKey::Subtract);
    EXPECT_EQ(app.fireworks.count, 0);

    Firecracker* first = new Firecracker;
    Firecracker* second = new Firecracker;
    app.fireworks.Add(first);
    app.fireworks.Add(second);
    app.OnKey(kInputKeyPressed, VirtualKey::Subtract);
    // Stops the test here if the count is wrong, before items[0] is read. The second entry must
    // have moved up into the front place.
    ASSERT_EQ(app.fireworks.count, 1);
    EXPECT_EQ(app.fireworks.items[0].Get(), second);
}

// No update runs between the presses, so each launch has to happen in the key handler itself.
TEST_F(FrameUpdateTest, KeypadPlusLaunchesOneMore) {
    KivaApp& app = GetApp();
    app.OnKey(kInputKeyPressed, VirtualKey::Add);
    EXPECT_EQ(app.fireworks.count, 1);
    app.OnKey(kInputKeyPressed, VirtualKey::Add);
    EXPECT_EQ(app.fireworks.count, 2);
}

}  // namespace
