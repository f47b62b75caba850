/*
 * Holds the whole state of a firework by value: body, fuse, and fixed pools of sparks, smoke and
 * flame, so stepping and drawing need no list of particles. Each pool points back to the
 * Firecracker that contains it and takes shared data such as the colour from there. The exploded
 * and lit flags decide which of the pools is drawn.
 */
#pragma once
#include <cstdint>
#include "tarn/BaseObject.h"

class Firecracker;

struct Spark {
    float x, y, z;
    float vx, vy, vz;
    // Doubles as the alpha when drawn; at zero or below the spark is skipped.
    float life;
};

struct SmokeParticle {
    float x, y, z;
    float life;
    float vx, vy, vz;
    float fadeRate;
    float grey;
};

struct FlameParticle {
    float x, y, z;
    float life;
    float vx, vy, vz;
    float green;
    float blue;
};

class SparkBurst {
public:
    enum { kSparkCount = 500 };
    virtual ~SparkBurst() = default;
    void Burst();
    void Update(float dt);
    void Draw(float facingX, float facingY, float facingZ);

    // Set by the Firecracker constructor; a member-wise copy would still point at the original.
    Firecracker* owner;
    int32_t deadCount;
    Spark sparks[kSparkCount];
};

class SmokeTrail {
public:
    enum { kParticleCount = 3000 };
    virtual ~SmokeTrail() = default;
    void Start();
    void Update(float dt);
    void Draw(float facingX, float facingY, float facingZ);

    Firecracker* owner;
    SmokeParticle particles[kParticleCount];
};

class FlameTrail {
public:
    enum { kParticleCount = 1000 };
    virtual ~FlameTrail() = default;
    void Start();
    void Update(float dt);
    void Draw(float facingX, float facingY, float facingZ);

    Firecracker* owner;
    float phase;
    float phaseStep;
    FlameParticle particles[kParticleCount];
};

// One firework from launch to removal, in one allocation.
class Firecracker : public BaseObject {
public:
    Firecracker();
    ~Firecracker() override;

    void Update(float dt);
    void DrawBody();
    // Each particle a billboard turned towards the facing point (the scene gives the camera's
    // position negated).
    void DrawParticles(float facingX, float facingY, float facingZ);

    float position[3];
    bool exploded;
    float color[3];
    SparkBurst sparks;
    SmokeTrail smoke;
    FlameTrail flame;
    // Measured in degrees of the drawn arc: 180 spans 0.5 units, 90 spans 0.25.
    float fuse;
    bool lit;
    float delay;
    float ignition;
    float speed;
    // Smoke is drawn only once this has fallen below zero.
    float smokeDelay;
    float angle;
    float targetAngle;
};

// A random fraction in [0, 0.999] in steps of 0.001 from the standard generator.
float RandomFraction();
