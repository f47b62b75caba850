/*
 * Steps firecrackers through Update, by hand or one frame at a time, and checks their fields, the
 * playback list and the firework list afterwards. The phases run in a fixed order: delay, fuse,
 * ignition, climb, burst and removal; time left over from one phase is dropped, not passed to the
 * next. Expected random values come from seeding std::rand, running the code, seeding it again
 * with the same number and replaying the draws, so the order of draws is itself under test. A
 * burst appends a successor to the same list, which is why the counts rise before a removal brings
 * them down.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "FireworksFixture.h"

namespace {

using FirecrackerUpdateTest = FireworksTest;

constexpr int kSparks = SparkBurst::kSparkCount;
constexpr float kFrame = 1.0f / 60;

// One firecracker through every state, with zero steps and long steps that
// overshoot each counter.
TEST_F(FirecrackerUpdateTest, StateMachineStepByStep) {
    // The list takes ownership at Add below. This raw pointer is good until the removing step
    // destroys the object; from then on it may be compared but not followed.
    auto* f = new ProbeFirecracker;
    f->position[0] = 0.5f;
    f->position[1] = 0;
    f->position[2] = 2;
    f->exploded = false;
    f->lit = false;
    f->fuse = 180;
    f->delay = 0.5f;
    f->ignition = 1;
    f->speed = 10;
    f->angle = 20;
    f->targetAngle = 50;
    app.fireworks.Add(Pointer<Firecracker>(f));

    struct Step {
        const char* what;
        float dt;
        float delay, fuse;
        bool lit;
        float ignition, smokeDelay, angle;
        bool exploded;
        int sounds, fireworks;
        bool removed;
    };
    constexpr float kAny = -999;  // smokeDelay before lighting
    // The rows build on each other: each starts from the fields the row before left, so none can
    // be moved or dropped alone. Delay goes 0.25 - 10 = -9.75 and fuse 90 - 180 * 10 = -1710, and
    // both then stay there, since a spent counter is not run down further. Apart from smokeDelay
    // the values are exact in binary, which lets the checks below use plain equality.
    const Step steps[] = {
        {"zero step while waiting", 0, 0.5f, 180, false, 1, kAny, 20, false, 0, 1, false},
        {"waiting", 0.25f, 0.25f, 180, false, 1, kAny, 20, false, 0, 1, false},
        {"long wait overshoots; the fuse waits a step", 10, -9.75f, 180, false, 1, kAny, 20, false, 0, 1, false},
        {"zero step burns no fuse", 0, -9.75f, 180, false, 1, kAny, 20, false, 0, 1, false},
        {"fuse burns 180 a second", 0.5f, -9.75f, 90, false, 1, kAny, 20, false, 0, 1, false},
        {"long burn overshoots and lights", 10, -9.75f, -1710, true, 1, 0.3f, 20, false, 0, 1, false},
        {"zero step while ignited", 0, -9.75f, -1710, true, 1, 0.3f, 20, false, 0, 1, false},
        {"ignited", 0.5f, -9.75f, -1710, true, 0.5f, -0.2f, 20, false, 0, 1, false},
        {"long ignition resets to 0 and plays the launch", 10, -9.75f, -1710, true, 0, -0.2f, 20, false, 1, 1, false},
        {"zero step while flying", 0, -9.75f, -1710, true, 0, -0.2f, 20, false, 1, 1, false},
        {"climbs 10 degrees a second", 1, -9.75f, -1710, true, 0, -0.2f, 30, false, 1, 1, false},
        {"long climb clamps, no burst in the same step", 10, -9.75f, -1710, true, 0, -0.2f, 50, false, 1, 1, false},
        {"burst one step after the clamp, even a zero step", 0, -9.75f, -1710, true, 0, -0.2f, 50, true, 2, 2, false},
        {"all sparks die in one long step: removed", 10, 0, 0, false, 0, 0, 0, false, 2, 1, true},
    };

    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Read before the step, because the step may destroy the firecracker.
        const float y = f->position[1];
        f->Update(s.dt);
        EXPECT_EQ(app.sounds.count, s.sounds);
        // Must stop the test on a mismatch: the lines below follow f or read items[0], and a wrong
        // count can mean that either is gone.
        ASSERT_EQ(app.fireworks.count, s.fireworks);
        if (s.removed) {
            EXPECT_EQ(ProbeFirecracker::destroyed, 1);
            // Compares addresses without touching f. The successor was allocated while f was still
            // alive, so it cannot have been given the same address. The zeros in this last row are
            // not read, as the loop ends here.
            EXPECT_NE(app.fireworks.items[0].Get(), f) << "the successor remains";
            break;
        }
        EXPECT_EQ(ProbeFirecracker::destroyed, 0);
        EXPECT_EQ(f->delay, s.delay);
        EXPECT_EQ(f->fuse, s.fuse);
        EXPECT_EQ(f->lit, s.lit);
        EXPECT_EQ(f->ignition, s.ignition);
        // The test sets no smokeDelay and lighting gives it 0.3, so before that there is no value
        // to compare. The match is approximate because 0.3 has no exact binary form.
        if (s.smokeDelay != kAny) {
            EXPECT_FLOAT_EQ(f->smokeDelay, s.smokeDelay);
        }
        EXPECT_EQ(f->angle, s.angle);
        EXPECT_EQ(f->exploded, s.exploded);
        // An expected angle of 20 covers the rows before the climb begins; the zero steps add the
        // later ones that must not move it either.
        if (s.dt == 0 || s.angle == 20) {
            EXPECT_EQ(f->position[1], y) << "no flight";
        }
    }
    ASSERT_EQ(app.sounds.count, 2);
    EXPECT_TRUE(IsLaunchSound(0));
    EXPECT_TRUE(IsExplodeSound(1));
    // SetUp puts the level at 0, so the updates raised it. It is read after the ten-second step,
    // which shows that a firecracker's own Update does not fade it.
    EXPECT_FLOAT_EQ(app.flashLevel, 0.4f);
}

TEST_F(FirecrackerUpdateTest, FlightFollowsTheAngle) {
    Firecracker* f = AddFlying(20, 60);
    f->Update(0.1f);
    // The move uses the angle from before the step, which then climbs to 21. At 20 degrees y is
    // 0.342 and at 21 it would be 0.358, far outside the tolerance.
    const double a = 20 * std::numbers::pi / 180;
    EXPECT_NEAR(f->position[2], 2 - 0.1 * 10 * std::cos(a), 1e-6);
    EXPECT_NEAR(f->position[1], 0.1 * 10 * std::sin(a), 1e-6);
    EXPECT_EQ(f->position[0], 0);
    EXPECT_FLOAT_EQ(f->angle, 21);
}

TEST_F(FirecrackerUpdateTest, BurstPlacesSparksWhereTheStepEndedWithoutMovingThem) {
    Firecracker* f = AddFlying(50, 50, 12);
    // Seeded after AddFlying, because starting the flame and the smoke draws from the same
    // generator. The angle is already at its target, so the next step bursts.
    std::srand(99);
    f->Update(0.1f);
    ASSERT_TRUE(f->exploded);
    EXPECT_EQ(f->speed, 0);
    EXPECT_EQ(f->sparks.deadCount, 0);
    const double a = 50 * std::numbers::pi / 180;
    // 0.1 * 12 * sin(50) is about 0.919. The burst sets speed to 0, so this distance shows that
    // the move came first, and the sparks below must start from the moved position.
    EXPECT_NEAR(f->position[1], 0.1 * 12 * std::sin(a), 1e-6) << "moved before bursting";

    std::srand(99);
    for (const Spark& s : f->sparks.sparks) {
        EXPECT_EQ(s.x, f->position[0]);
        EXPECT_EQ(s.y, f->position[1]);
        EXPECT_EQ(s.z, f->position[2]);
        EXPECT_EQ(s.life, 0.8f + 0.2f * ReplayFraction());
        // A spark takes five draws: its life, checked above, then three for velocity and one for
        // the quadrant. Skipping four puts the generator at the next spark's life.
        SkipDraws(4);
    }
    // The successor's draws follow the sparks'.
    ASSERT_EQ(app.fireworks.count, 2);
    EXPECT_EQ(app.fireworks.items[1]->position[0], -2.5f + 5 * ReplayFraction());

    const float y = f->sparks.sparks[0].y;
    // Copied before the step, since the step moves the spark with this velocity and then lets
    // gravity change it.
    const float vy = f->sparks.sparks[0].vy;
    f->Update(0.1f);
    EXPECT_FLOAT_EQ(f->sparks.sparks[0].y, y + vy * 0.1f) << "sparks move from the next step";
    // One playback, the explosion: AddFlying starts past ignition, where the launch sound would
    // have been played.
    EXPECT_EQ(app.sounds.count, 1);
    EXPECT_EQ(app.fireworks.count, 2) << "bursts only once";
}

TEST_F(FirecrackerUpdateTest, LastSparkDyingAtExactlyZeroRemovesAndDestroys) {
    AddFlying(30, 50);  // a neighbour that must stay
    ProbeFirecracker* f = AddFlying(50, 50);
    f->Update(0);  // the burst appends a successor
    ASSERT_EQ(app.fireworks.count, 3);
    for (Spark& s : f->sparks.sparks) s.life = 0;
    // Kept in line with the lives zeroed by hand. Update counts a spark when it dies and skips
    // those already dead, so without this the total would never reach kSparks and the firecracker
    // would stay.
    f->sparks.deadCount = kSparks - 1;
    Spark& last = f->sparks.sparks[kSparks - 1];
    last.life = 0.3f;

    f->Update(0.5f);  // 0.3 - 0.15 leaves it alive; the dead ones are not counted again
    EXPECT_EQ(f->sparks.deadCount, kSparks - 1);
    EXPECT_EQ(app.fireworks.count, 3);

    // Set afresh rather than left at about 0.15, so that the subtraction of 0.3 lands on zero
    // without rounding.
    last.life = 0.3f;
    f->Update(1);  // 0.3 - 0.3 is exactly 0: dead, and with it the firecracker
    // The list held the last reference, so both f and last are dangling from here; the loop below
    // compares pointers and nothing more.
    EXPECT_EQ(ProbeFirecracker::destroyed, 1);
    ASSERT_EQ(app.fireworks.count, 2);
    for (int i = 0; i < app.fireworks.count; ++i) EXPECT_NE(app.fireworks.items[i].Get(), f);
}

TEST_F(FirecrackerUpdateTest, SuccessorIsUpdatedInTheSamePass) {
    AddFlying(50, 50);
    std::srand(5);
    // The burst at index 0 appends the successor at index 1, and the pass reads the count again
    // before going on, so it reaches the newcomer with the same 0.1.
    StepFrame(0.1f);
    ASSERT_EQ(app.fireworks.count, 2);
    const Firecracker& successor = *app.fireworks.items[1];

    std::srand(5);
    SkipDraws(5 * kSparks + 1);  // the sparks, then the successor's x
    const float delay = 3 * ReplayFraction();
    // Which branch runs depends on the platform's rand. A draw of 0 gives no delay, so the fuse
    // burns at once, 180 - 18 = 162; otherwise the step comes off the delay, even if that takes it
    // below zero.
    if (delay > 0) {
        EXPECT_EQ(successor.delay, delay - 0.1f);
    } else {
        EXPECT_EQ(successor.fuse, 180 - 180 * 0.1f);
    }
}

TEST_F(FirecrackerUpdateTest, RemovedBeforeLiftOffPlaysNothing) {
    std::srand(11);
    app.Launch();
    while (!app.fireworks.items[0]->lit) StepFrame(kFrame);
    // Ignition lasts at least a second, so one frame after lighting the launch sound is still to
    // come.
    StepFrame(kFrame);
    app.fireworks.RemoveAt(0);
    // Ten seconds, well past the longest ignition of just under three. The list must stay empty
    // too, as a successor comes from a burst and there was none.
    for (int i = 0; i < 600; ++i) StepFrame(kFrame);
    EXPECT_EQ(app.sounds.count, 0);
    EXPECT_EQ(app.fireworks.count, 0);
}

// Launch to removal at 60 steps a second: each phase lasts what the launch
// parameters say, within the published ranges.
TEST_F(FirecrackerUpdateTest, WholeLifeTakesTheDurationsOfItsParameters) {
    for (unsigned seed : {1u, 2u, 42u, 2024u, 77777u}) {
        SCOPED_TRACE(seed);
        // The round before leaves its successor and two playbacks behind, and the loop below
        // relies on index 0 and on sound counts starting from nothing.
        app.fireworks.Clear();
        app.sounds.Clear();
        std::srand(seed);
        app.Launch();
        const Firecracker* f = app.fireworks.items[0].Get();
        // Copied now because delay and ignition are run down by the updates.
        const float delay = f->delay;
        const float ignition = f->ignition;
        const float target = f->targetAngle;
        float maxLife = 0;

        int waited = -1, lit = -1, lifted = -1, burst = -1, removed = -1;
        // Twenty seconds bound the loop. The longest life is about 3 + 1 + 3 + 5 + 3.34 = 15.34
        // seconds.
        for (int frame = 1; frame < 60 * 20 && removed < 0; ++frame) {
            StepFrame(kFrame);
            // Has to come before any read through f, which is destroyed once it leaves the list.
            // By then the successor has moved to index 0, so there is an item to compare.
            if (app.fireworks.items[0].Get() != f) {
                removed = frame;
                break;
            }
            if (waited < 0 && f->delay <= 0) waited = frame;
            if (lit < 0 && f->lit) lit = frame;
            if (lifted < 0 && app.sounds.count > 0) {
                lifted = frame;
                EXPECT_TRUE(IsLaunchSound(0));
                EXPECT_EQ(f->ignition, 0);
            }
            if (burst < 0 && f->exploded) {
                burst = frame;
                ASSERT_EQ(app.sounds.count, 2);
                EXPECT_TRUE(IsExplodeSound(1));
                // The sparks do not age in the step that bursts, so these are still their starting
                // lives. The longest one decides when the firecracker goes.
                for (const Spark& s : f->sparks.sparks) maxLife = std::max(maxLife, s.life);
            }
        }
        ASSERT_GT(removed, 0);
        const auto seconds = [](int frames) { return frames * (1.0 / 60); };
        // Two frames, because a phase ends on the first whole step that finds its counter spent
        // and its leftover time is lost.
        constexpr double kSlack = 2.0 / 60;
        // A zero delay still takes the step that finds it spent.
        EXPECT_NEAR(seconds(waited), delay, kSlack);
        EXPECT_NEAR(seconds(lit - waited), 1, kSlack);
        EXPECT_NEAR(seconds(lifted - lit), ignition, kSlack);
        // The climb starts at 20 degrees and gains 10 a second: a target of 60 takes 4 seconds,
        // and targets from 50 to 70 give the 3 to 5 checked below.
        EXPECT_NEAR(seconds(burst - lifted), (target - 20) / 10, kSlack);
        EXPECT_NEAR(seconds(removed - burst), maxLife / 0.3, kSlack);

        EXPECT_LE(seconds(waited), 3 + kSlack);
        EXPECT_GE(seconds(lifted - lit), 1 - kSlack);
        EXPECT_LE(seconds(lifted - lit), 3 + kSlack);
        EXPECT_GE(seconds(burst - lifted), 3 - kSlack);
        EXPECT_LE(seconds(burst - lifted), 5 + kSlack);
        // Lives lie from 0.8 to just under 1 and fade by 0.3 a second: 0.8 / 0.3 is 2.67 and 1 /
        // 0.3 is 3.33.
        EXPECT_GE(seconds(removed - burst), 2.67 - kSlack);
        EXPECT_LE(seconds(removed - burst), 3.34 + kSlack);
        EXPECT_EQ(app.sounds.count, 2);
        EXPECT_EQ(app.fireworks.count, 1) << "its successor";
    }
}

}  // namespace
