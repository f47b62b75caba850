/*
 * Moves the particles of one firecracker: a burst of sparks that dies out once, and smoke and
 * flame trails whose particles are placed again at the owner when their life runs out. Burst and
 * Start fill the arrays before the matching Update advances them by dt seconds. The owner's
 * position is read only when a particle is placed, so those already in flight do not follow it.
 * The deadCount kept here tells Firecracker::Update when the whole firework can go.
 */
#include <cstdlib>

#include "fireworks/Firecracker.h"

namespace {

// Sparks
constexpr float kSparkLifeMin = 0.8f;
constexpr float kSparkLifeSpan = 0.2f;
constexpr float kSparkSpeedMin = 0.2f;  // horizontal, before the quadrant sign
constexpr float kSparkSpeedSpan = 10.0f;
constexpr float kSparkRiseMin = -1.0f;
constexpr float kSparkRiseSpan = 10.0f;
constexpr float kSparkFadeRate = 0.3f;  // life per second
constexpr float kGravity = 10.0f;       // units per second squared

// Smoke
constexpr float kSmokeGreyMin = 0.3f;
constexpr float kSmokeGreySpan = 0.6f;
constexpr float kSmokeLifeMin = 0.3f;
constexpr float kSmokeLifeSpan = 0.7f;
constexpr float kSmokeFadeMin = 0.5f;
constexpr float kSmokeFadeSpan = 0.5f;
constexpr float kSmokeFadeScale = 0.5f;
constexpr float kSmokeRiseMin = -0.15f;  // starts sinking...
// The span is negative too, so the starting speed lies between -0.15 and -0.45 for fractions from
// 0 to 1.
constexpr float kSmokeRiseSpan = -0.3f;
constexpr float kSmokeBuoyancy = 0.7f;  // ...then rises
constexpr float kSmokeSideMin = -0.15f;
constexpr float kSmokeSideSpan = 0.3f;
constexpr float kSmokeBackMin = 0.5f;
constexpr float kSmokeBackSpan = 0.5f;

// Flame
constexpr float kFlameLifeMin = 0.6f;
constexpr float kFlameLifeSpan = 0.4f;
constexpr float kFlameRiseMin = -0.15f;
constexpr float kFlameRiseSpan = -0.3f;
constexpr float kFlameSideMin = -0.15f;
constexpr float kFlameSideSpan = 0.3f;
constexpr float kFlameBackMin = 0.7f;
constexpr float kFlameBackSpan = 0.3f;
constexpr float kFlameGreenStart = 0.3f;
constexpr float kFlameFadeRate = 2.0f;  // life and green per second
constexpr float kFlameDriftScale = 3.0f;

// A new particle starts at the owner's place.
template <class Particle>
void PlaceAt(Particle& p, const float* at) {
    p.x = at[0];
    p.y = at[1];
    p.z = at[2];
}

// Each draw is its own statement: the order of draws is part of the behaviour.
void EmitSmoke(SmokeParticle& p, const float* at) {
    PlaceAt(p, at);
    p.grey = kSmokeGreyMin + kSmokeGreySpan * RandomFraction();
    p.life = kSmokeLifeMin + kSmokeLifeSpan * RandomFraction();
    p.fadeRate = kSmokeFadeMin + kSmokeFadeSpan * RandomFraction();
    p.vy = kSmokeRiseMin + kSmokeRiseSpan * RandomFraction();
    p.vx = kSmokeSideMin + kSmokeSideSpan * RandomFraction();
    // Always positive, while the firecracker flies towards -z, so the smoke is left behind it.
    p.vz = kSmokeBackMin + kSmokeBackSpan * RandomFraction();
}

void EmitFlame(FlameParticle& p, const float* at, float phase) {
    PlaceAt(p, at);
    p.life = kFlameLifeMin + kFlameLifeSpan * RandomFraction();
    p.vy = kFlameRiseMin + kFlameRiseSpan * RandomFraction();
    p.vx = kFlameSideMin + kFlameSideSpan * RandomFraction();
    p.vz = kFlameBackMin + kFlameBackSpan * RandomFraction();
    p.green = kFlameGreenStart;
    // Fixed for this particle's life: later changes of phase only reach flame placed after them.
    p.blue = phase;
}

}  // namespace

void SparkBurst::Burst() {
    deadCount = 0;
    const float* at = owner->position;
    for (Spark& s : sparks) {
        PlaceAt(s, at);
        s.life = kSparkLifeMin + kSparkLifeSpan * RandomFraction();
        s.vx = kSparkSpeedMin + kSparkSpeedSpan * RandomFraction();
        s.vz = kSparkSpeedMin + kSparkSpeedSpan * RandomFraction();
        s.vy = kSparkRiseMin + kSparkRiseSpan * RandomFraction();
        // One of the four horizontal quadrants.
        switch (std::rand() % 4) {
        case 0: s.vx = -s.vx; break;
        case 1: s.vz = -s.vz; break;
        case 2:
            s.vx = -s.vx;
            s.vz = -s.vz;
            break;
        default: break;
        }
    }
}

void SparkBurst::Update(float dt) {
    const float fade = kSparkFadeRate * dt;
    const float fall = kGravity * dt;
    for (Spark& s : sparks) {
        // A spark that is already dead must not be counted again, or deadCount would reach
        // kSparkCount while others still fly.
        if (s.life <= 0) continue;
        s.life -= fade;
        if (s.life <= 0) {
            ++deadCount;
            continue;
        }
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        s.z += s.vz * dt;
        // Gravity acts after the move: with vy 5 and dt 0.1 the spark rises 0.5, then vy drops to
        // 4 for the next step.
        s.vy -= fall;
    }
}

void SmokeTrail::Start() {
    for (SmokeParticle& p : particles) EmitSmoke(p, owner->position);
}

void SmokeTrail::Update(float dt) {
    const float buoyancy = kSmokeBuoyancy * dt;
    for (SmokeParticle& p : particles) {
        // A life of 0.6 with fadeRate 0.75 falls by 0.375 per second and lasts about 1.6 seconds.
        p.life -= dt * p.fadeRate * kSmokeFadeScale;
        if (p.life > 0) {
            p.x += dt * p.vx;
            p.z += dt * p.vz;
            // Scaled by the life left, so the vertical drift weakens as the smoke fades even while
            // vy grows.
            p.y += dt * p.vy * p.life;
            p.vy += buoyancy;
        } else {
            // Placed again without moving in this step, so the trail keeps its full number of
            // particles.
            EmitSmoke(p, owner->position);
        }
    }
}

void FlameTrail::Start() {
    phase = 0;
    phaseStep = 1;
    for (FlameParticle& p : particles) EmitFlame(p, owner->position, phase);
}

void FlameTrail::Update(float dt) {
    // A triangle wave between 0 and 1 that colours newly placed flame.
    phase += phaseStep * dt;
    // Clamping drops the overshoot: 0.95 plus a step of 0.1 becomes 1, and the next such step
    // gives 0.9.
    if (phase >= 1) {
        phaseStep = -1;
        phase = 1;
    } else if (phase <= 0) {
        phaseStep = 1;
        phase = 0;
    }

    // One amount both ages the flame and raises its green: a life of 0.8 lasts 0.4 seconds, and
    // green goes from 0.3 to its cap of 1 in 0.35.
    const float s = kFlameFadeRate * dt;
    for (FlameParticle& p : particles) {
        p.life -= s;
        if (p.life > 0) {
            p.green += s;
            if (p.green > 1) p.green = 1;
            p.z += dt * p.vz * kFlameDriftScale;
            p.y += dt * p.vy * kFlameDriftScale;
            p.x += dt * p.vx * kFlameDriftScale;
        } else {
            EmitFlame(p, owner->position, phase);
        }
    }
}
