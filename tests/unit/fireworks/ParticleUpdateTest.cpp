/*
 * Tests sparks, smoke and flame directly, without running a firecracker's Update. A system reads
 * the position of the firecracker it belongs to when it emits, so the tests move that owner to
 * tell old places from new ones. Emission draws from std::rand in a fixed order; a test seeds,
 * lets the system emit, seeds again and replays the same expressions, comparing for exact
 * equality. Motion is checked on particles with values set by hand.
 */
#include "FireworksFixture.h"

namespace {

using ParticleUpdateTest = FireworksTest;

// Particle systems live inside a firecracker; one on the heap stands in as owner.
struct Owner {
    // The three coordinates differ, so a particle placed with two axes swapped is noticed.
    Owner() : f(new Firecracker) {
        f->position[0] = 1;
        f->position[1] = 2;
        f->position[2] = 3;
    }
    // Deleted by hand because no list or Pointer ever holds it. An Owner must not be copied, or
    // both copies would delete the same firecracker.
    ~Owner() { delete f; }
    void MoveTo(float x, float y, float z) {
        f->position[0] = x;
        f->position[1] = y;
        f->position[2] = z;
    }
    Firecracker* f;
};

void ExpectAt(float x, float y, float z, const float* at) {
    EXPECT_EQ(x, at[0]);
    EXPECT_EQ(y, at[1]);
    EXPECT_EQ(z, at[2]);
}

// A particle emitted at the owner's place with the next six draws, replayed in their order.
void ExpectEmittedSmoke(const SmokeParticle& p, const float* at) {
    // The generator must stand at this particle's first draw on entry, and the call uses up six.
    // Successive calls therefore have to follow the order of emission, and the lines below cannot
    // be rearranged.
    ExpectAt(p.x, p.y, p.z, at);
    EXPECT_EQ(p.grey, 0.3f + 0.6f * ReplayFraction());
    EXPECT_EQ(p.life, 0.3f + 0.7f * ReplayFraction());
    EXPECT_EQ(p.fadeRate, 0.5f + 0.5f * ReplayFraction());
    EXPECT_EQ(p.vy, -0.15f - 0.3f * ReplayFraction());
    EXPECT_EQ(p.vx, -0.15f + 0.3f * ReplayFraction());
    EXPECT_EQ(p.vz, 0.5f + 0.5f * ReplayFraction());
}

// The same for a flame particle: four draws, the green it starts at and the trail's phase as blue.
void ExpectEmittedFlame(const FlameParticle& p, const float* at, float blue) {
    ExpectAt(p.x, p.y, p.z, at);
    EXPECT_EQ(p.life, 0.6f + 0.4f * ReplayFraction());
    EXPECT_EQ(p.vy, -0.15f - 0.3f * ReplayFraction());
    EXPECT_EQ(p.vx, -0.15f + 0.3f * ReplayFraction());
    EXPECT_EQ(p.vz, 0.7f + 0.3f * ReplayFraction());
    EXPECT_EQ(p.green, 0.3f);
    EXPECT_EQ(p.blue, blue);
}

TEST_F(ParticleUpdateTest, BurstDrawsLifeVelocityAndQuadrantPerSpark) {
    Owner o;
    std::srand(21);
    o.f->sparks.Burst();
    EXPECT_EQ(o.f->sparks.deadCount, 0);

    std::srand(21);
    int quadrants[4] = {};
    for (const Spark& s : o.f->sparks.sparks) {
        ExpectAt(s.x, s.y, s.z, o.f->position);
        EXPECT_EQ(s.life, 0.8f + 0.2f * ReplayFraction());
        // The x and z speeds are drawn before the vertical one. They start positive, and the
        // quadrant drawn last gives them their signs: 0 turns x, 1 turns z, 2 turns both and 3
        // neither.
        float vx = 0.2f + 10 * ReplayFraction();
        float vz = 0.2f + 10 * ReplayFraction();
        EXPECT_EQ(s.vy, -1 + 10 * ReplayFraction());
        const int k = std::rand() % 4;
        ++quadrants[k];
        if (k == 0 || k == 2) vx = -vx;
        if (k == 1 || k == 2) vz = -vz;
        EXPECT_EQ(s.vx, vx);
        EXPECT_EQ(s.vz, vz);
    }
    for (int n : quadrants) EXPECT_GT(n, 0);
}

TEST_F(ParticleUpdateTest, SparkStepMovesThenFallsAndSkipsTheDead) {
    Owner o;
    SparkBurst& b = o.f->sparks;
    b.Burst();
    // Position, velocity, then life. A step of 0.1 takes 0.03 off the life, moves y by 0.1 * 2 and
    // then lowers the vertical speed from 2 to 1.
    b.sparks[0] = {0, 0, 0, 1, 2, 3, 0.5f};
    b.sparks[1] = {5, 5, 5, 1, 1, 1, 0};  // dead already
    b.sparks[2] = {5, 5, 5, 1, 1, 1, -0.1f};

    b.Update(0.1f);
    const Spark& s = b.sparks[0];
    EXPECT_FLOAT_EQ(s.life, 0.47f);
    EXPECT_FLOAT_EQ(s.x, 0.1f);
    EXPECT_FLOAT_EQ(s.y, 0.2f) << "moved with the velocity before gravity";
    EXPECT_FLOAT_EQ(s.z, 0.3f);
    EXPECT_FLOAT_EQ(s.vy, 1);
    EXPECT_EQ(b.sparks[1].x, 5);
    EXPECT_EQ(b.sparks[1].life, 0);
    EXPECT_EQ(b.sparks[2].life, -0.1f);
    // Two sparks are dead, yet the count stays 0: it rises when Update sees a spark die, and these
    // were dead before the step.
    EXPECT_EQ(b.deadCount, 0);

    b.Update(0);
    EXPECT_FLOAT_EQ(s.x, 0.1f) << "a zero step moves nothing";
    EXPECT_EQ(b.deadCount, 0);
}

TEST_F(ParticleUpdateTest, SmokeStartDrawsSixValuesPerParticleAtTheOwner) {
    Owner o;
    std::srand(8);
    o.f->smoke.Start();
    std::srand(8);
    for (const SmokeParticle& p : o.f->smoke.particles) ExpectEmittedSmoke(p, o.f->position);
}

TEST_F(ParticleUpdateTest, SmokeRiseIsScaledByLifeAndTheDeadReEmitAtTheOwnersNewPlace) {
    Owner o;
    SmokeTrail& t = o.f->smoke;
    t.Start();
    // Any other particle that died would take draws and shift the replay for particles 5 and 7.
    for (SmokeParticle& p : t.particles) p.life = 100;  // nothing else re-emits
    t.particles[0] = {0, 0, 0, 0.5f, 0.1f, -0.2f, 0.6f, 0.8f, 0.5f};
    t.particles[5].life = 0.01f;
    t.particles[7].life = 0;
    // Moved after Start, so a particle emitted again at the old place would fail the check.
    o.MoveTo(-4, 6, -8);

    std::srand(13);
    // The order inside the step shows in the results: life falls first, y moves by the old speed
    // times the new life, and then the speed rises from -0.2 to -0.13.
    t.Update(0.1f);
    const SmokeParticle& p = t.particles[0];
    EXPECT_FLOAT_EQ(p.life, 0.46f);
    EXPECT_FLOAT_EQ(p.x, 0.01f);
    EXPECT_FLOAT_EQ(p.z, 0.06f);
    EXPECT_FLOAT_EQ(p.y, -0.0092f) << "0.1 * -0.2 * the life left, 0.46";
    EXPECT_FLOAT_EQ(p.vy, -0.13f);

    std::srand(13);
    // Ascending, as the particles are visited and draw in array order. They sit exactly at the
    // owner, so a particle emitted again does not also move in that step.
    for (int i : {5, 7}) {
        SCOPED_TRACE(i);
        ExpectEmittedSmoke(t.particles[i], o.f->position);
    }
}

TEST_F(ParticleUpdateTest, FlameStartResetsThePhaseAndDrawsFourValues) {
    Owner o;
    FlameTrail& t = o.f->flame;
    // Values unlike the starting ones, so that the reset by Start can be seen.
    t.phase = 0.7f;
    t.phaseStep = -1;
    std::srand(4);
    t.Start();
    EXPECT_EQ(t.phase, 0);
    EXPECT_EQ(t.phaseStep, 1);
    std::srand(4);
    for (const FlameParticle& p : t.particles) ExpectEmittedFlame(p, o.f->position, 0);
}

TEST_F(ParticleUpdateTest, FlamePhaseIsATriangleWaveClampedAtItsTurningPoints) {
    struct Case {
        float phase, step, dt;
        float phaseAfter, stepAfter;
    };
    // The excess past a turning point is dropped, not reflected: 0.75 + 0.5 gives 1, not 0.75 on
    // the way down. The numbers are exact in binary, so the turning points are met without
    // rounding.
    const Case cases[] = {
        {0.5f, 1, 0.25f, 0.75f, 1},
        {0.75f, 1, 0.25f, 1, -1},  // reaches 1 exactly: turns
        {0.75f, 1, 0.5f, 1, -1},   // overshoots: clamped
        {0.5f, -1, 0.25f, 0.25f, -1},
        {0.25f, -1, 0.25f, 0, 1},  // reaches 0 exactly: turns
        {0.25f, -1, 3, 0, 1},
        {1, -1, 0, 1, -1},  // a zero step at the top stays put
        {0, 1, 0, 0, 1},
    };
    Owner o;
    FlameTrail& t = o.f->flame;
    t.Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phase << " step " << c.step << " dt " << c.dt);
        t.phase = c.phase;
        t.phaseStep = c.step;
        t.Update(c.dt);
        EXPECT_EQ(t.phase, c.phaseAfter);
        EXPECT_EQ(t.phaseStep, c.stepAfter);
    }
}

TEST_F(ParticleUpdateTest, FlameMovesThreeTimesItsDriftGreensUpToOneAndReEmits) {
    Owner o;
    FlameTrail& t = o.f->flame;
    t.Start();
    for (FlameParticle& p : t.particles) p.life = 100;
    // Position, life, velocity, green, blue. In 0.1 seconds life loses 0.2 and green gains 0.2,
    // while x moves 3 * 0.1 * 0.1 = 0.03 and z 3 * 0.8 * 0.1 = 0.24.
    t.particles[0] = {0, 0, 0, 0.9f, 0.1f, -0.2f, 0.8f, 0.5f, 0.25f};
    // Green would come to 0.9 + 0.2 = 1.1 without the cap.
    t.particles[1] = {0, 0, 0, 0.9f, 0, 0, 0, 0.9f, 0};
    t.particles[3].life = 0.2f;  // 0.2 - 2 * 0.1 reaches 0: re-emitted
    t.phase = 0.5f;
    t.phaseStep = 1;
    o.MoveTo(7, 8, 9);

    std::srand(17);
    t.Update(0.1f);
    const FlameParticle& p = t.particles[0];
    EXPECT_FLOAT_EQ(p.life, 0.7f);
    EXPECT_FLOAT_EQ(p.green, 0.7f);
    EXPECT_FLOAT_EQ(p.x, 0.03f);
    EXPECT_FLOAT_EQ(p.y, -0.06f);
    EXPECT_FLOAT_EQ(p.z, 0.24f);
    // A living particle keeps the blue it was given, though the trail's phase has moved on.
    EXPECT_EQ(p.blue, 0.25f);
    EXPECT_EQ(t.particles[1].green, 1) << "capped";

    std::srand(17);
    // Blue is the phase after this step's advance.
    ExpectEmittedFlame(t.particles[3], o.f->position, 0.6f);
}

}  // namespace
