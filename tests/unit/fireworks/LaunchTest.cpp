/*
 * Checks what a launch puts into a new firecracker by steering the C library's generator. A test
 * of drawn values seeds std::rand, launches, and reads the last item of the application's list.
 * One test then replays the same draws from the same seed; the table tests instead search for a
 * seed that yields a chosen draw. Generator and list are shared state, so the seed must be set
 * straight before the launch it is meant for.
 */
#include "FireworksFixture.h"
#include "fireworks/Launch.h"

namespace {

// Launch draws, in order: x, delay, ignition, speed, target angle, colour.
enum Draw { kX, kDelay, kIgnition, kSpeed, kTarget, kColour, kDrawsPerLaunch };

// A seed whose draw number `index` gives `value` modulo `modulus`.
unsigned SeedGiving(int index, int value, int modulus = 1000) {
    // Each try reseeds and discards the draws before `index`: index 3 skips three and tests the
    // fourth. The value must lie below the modulus, or no seed matches and the search never ends.
    // The search itself uses up draws, so the caller must seed again with the result.
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        SkipDraws(index);
        if (std::rand() % modulus == value) return seed;
    }
}

Firecracker& LaunchOne(KivaApp& app) {
    app.Launch();
    return *app.fireworks.items[app.fireworks.count - 1];
}

using LaunchTest = FireworksTest;

// The count stays 0 although three members point back at the firecracker, so those links hold no
// reference; counted ones would keep it alive through its own parts.
TEST_F(LaunchTest, ConstructorWiresOwnersAndStartsUncounted) {
    Firecracker f;
    EXPECT_EQ(f.GetRefCount(), 0);
    EXPECT_EQ(f.sparks.owner, &f);
    EXPECT_EQ(f.smoke.owner, &f);
    EXPECT_EQ(f.flame.owner, &f);
}

// The launch's own ranges and colours are the input here; what they are is pinned once, by
// the bounds and colour cases below.
TEST_F(LaunchTest, DrawsEveryValueInOrderAndNoMore) {
    for (unsigned seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        app.fireworks.Clear();
        std::srand(seed);
        Firecracker& f = LaunchOne(app);
        // The seventh draw if the launch made six; the replay below has to arrive at the same
        // number.
        const int afterLaunch = std::rand();

        std::srand(seed);
        EXPECT_EQ(f.position[0], kLaunchX.At(ReplayFraction()));
        EXPECT_EQ(f.delay, kLaunchDelay.At(ReplayFraction()));
        EXPECT_EQ(f.ignition, kLaunchIgnition.At(ReplayFraction()));
        EXPECT_EQ(f.speed, kLaunchSpeed.At(ReplayFraction()));
        EXPECT_EQ(f.targetAngle, kTargetAngle.At(ReplayFraction()));
        const int colour = std::rand() % kColourCount;
        EXPECT_EQ(std::rand(), afterLaunch) << "Launch draws exactly six values";
        for (int c = 0; c < 3; ++c) EXPECT_EQ(f.color[c], kLaunchColours[colour][c]);

        EXPECT_EQ(f.position[1], 0);
        EXPECT_EQ(f.position[2], 2);
        EXPECT_EQ(f.angle, 20);
        EXPECT_EQ(f.fuse, 180);
        EXPECT_FALSE(f.lit);
        EXPECT_FALSE(f.exploded);
    }
}

TEST_F(LaunchTest, DrawsOfZeroAndNineNineNineGiveTheBounds) {
    struct Case {
        Draw draw;
        int value;
        float Firecracker::*member;  // null for x
        float expected;
        float upper;
    };
    // A draw of 999 is the fraction 0.999, so x reaches -2.5 + 5 * 0.999 = 2.495 and stays below
    // its upper bound.
    const Case cases[] = {
        {kX, 0, nullptr, -2.5f, 2.5f},
        {kX, 999, nullptr, 2.495f, 2.5f},
        {kDelay, 0, &Firecracker::delay, 0, 3},
        {kDelay, 999, &Firecracker::delay, 2.997f, 3},
        {kIgnition, 0, &Firecracker::ignition, 1, 3},
        {kIgnition, 999, &Firecracker::ignition, 2.998f, 3},
        {kSpeed, 0, &Firecracker::speed, 10, 15},
        {kSpeed, 999, &Firecracker::speed, 14.995f, 15},
        {kTarget, 0, &Firecracker::targetAngle, 50, 70},
        {kTarget, 999, &Firecracker::targetAngle, 69.98f, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.draw << " value " << c.value);
        std::srand(SeedGiving(c.draw, c.value));
        Firecracker& f = LaunchOne(app);
        // A pointer to member cannot name one element of an array, hence null for position[0].
        const float got = c.member ? f.*c.member : f.position[0];
        EXPECT_FLOAT_EQ(got, c.expected);
        EXPECT_LT(got, c.upper);
    }
}

// The six burst colours, by the generator's pick modulo 6.
TEST_F(LaunchTest, ColourIndexPicksFromTheTable) {
    const float expected[6][3] = {{1, 0, 0}, {0, 1, 0}, {0.5f, 0.5f, 1}, {1, 1, 0}, {1, 0.5f, 1}, {0, 1, 1}};
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        std::srand(SeedGiving(kColour, index, 6));
        Firecracker& f = LaunchOne(app);
        EXPECT_EQ(f.color[0], expected[index][0]);
        EXPECT_EQ(f.color[1], expected[index][1]);
        EXPECT_EQ(f.color[2], expected[index][2]);
    }
}

TEST_F(LaunchTest, AppendsAtTheEndWithTheListAsOnlyReference) {
    std::srand(3);
    app.Launch();
    app.Launch();
    Firecracker* first = app.fireworks.items[0].Get();
    app.Launch();
    ASSERT_EQ(app.fireworks.count, 3);
    EXPECT_EQ(app.fireworks.items[0].Get(), first);
    // A count of 1 means that taking the item off the list destroys it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(app.fireworks.items[i]->GetRefCount(), 1);
}

}  // namespace
