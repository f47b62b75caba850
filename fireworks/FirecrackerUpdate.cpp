#include <cmath>
#include <numbers>

#include "app/KivaApp.h"

namespace {

constexpr float kFuseBurnRate = 180.0f;  // fuse degrees per second
constexpr float kSmokeDelay = 0.3f;      // seconds from lighting to the first smoke
constexpr float kClimbRate = 10.0f;      // degrees per second the flight turns upwards

}  // namespace

void Firecracker::Update(float dt) {
    KivaApp& app = GetApp();

    if (exploded) {
        sparks.Update(dt);
        if (sparks.deadCount == SparkBurst::kSparkCount) {
            // The list holds the only other reference: this call destroys us.
            app.fireworks.RemoveAll(Pointer<Firecracker>(this));
            return;
        }
    }

    if (delay > 0) {
        delay -= dt;
        return;
    }

    if (!lit) {
        fuse -= kFuseBurnRate * dt;
        if (fuse > 0) return;
        smokeDelay = kSmokeDelay;
        lit = true;
        flame.Start();
        smoke.Start();
        return;
    }

    if (ignition > 0) {
        ignition -= dt;
        if (ignition <= 0) {
            ignition = 0;
            app.launchClip.Play();
        }
    } else {
        const double a = angle * std::numbers::pi / 180.0;
        position[2] -= dt * speed * std::cos(a);
        position[1] += dt * speed * std::sin(a);

        // Tested on the angle the previous step left, which the clamp below set
        // by assignment, so the comparison is exact and the burst comes one step
        // after the target was reached.
        if (angle == targetAngle && speed != 0) {
            speed = 0;
            exploded = true;
            sparks.Burst();
            app.FlashBurst();
            app.Launch();
            app.explodeClip.Play();
            return;
        }

        angle += kClimbRate * dt;
        if (angle > targetAngle) angle = targetAngle;
    }

    flame.Update(dt);
    if (smokeDelay >= 0) {
        smokeDelay -= dt;
    } else {
        smoke.Update(dt);
    }
}
