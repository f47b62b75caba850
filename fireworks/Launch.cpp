#include <cstdlib>

#include "app/KivaApp.h"

namespace {

constexpr float kFullFuse = 180.0f;  // degrees of drawn fuse arc
constexpr float kLaunchXMin = -2.5f;
constexpr float kLaunchXSpan = 5.0f;
constexpr float kMaxDelay = 3.0f;  // seconds before the fuse starts
constexpr float kLaunchY = 0.0f;
constexpr float kLaunchZ = 2.0f;
constexpr float kStartAngle = 20.0f;  // degrees above the -z axis
constexpr float kIgnitionMin = 1.0f;  // seconds on the ground once lit
constexpr float kIgnitionSpan = 2.0f;
constexpr float kSpeedMin = 10.0f;  // units per second
constexpr float kSpeedSpan = 5.0f;
constexpr float kTargetAngleMin = 50.0f;  // degrees at which it bursts
constexpr float kTargetAngleSpan = 20.0f;

constexpr int kColourCount = 6;
constexpr float kColours[kColourCount][3] = {
    {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 1.0f},
    {1.0f, 1.0f, 0.0f}, {1.0f, 0.5f, 1.0f}, {0.0f, 1.0f, 1.0f},
};

}  // namespace

// Each draw is its own statement: the order of draws is part of the behaviour.
void KivaApp::Launch() {
    Pointer<Firecracker> firecracker(new Firecracker);
    firecracker->exploded = false;
    firecracker->lit = false;
    firecracker->fuse = kFullFuse;

    firecracker->position[0] = kLaunchXMin + kLaunchXSpan * RandomFraction();
    firecracker->delay = kMaxDelay * RandomFraction();
    firecracker->position[1] = kLaunchY;
    firecracker->position[2] = kLaunchZ;
    firecracker->angle = kStartAngle;
    firecracker->ignition = kIgnitionMin + kIgnitionSpan * RandomFraction();
    firecracker->speed = kSpeedMin + kSpeedSpan * RandomFraction();
    firecracker->targetAngle = kTargetAngleMin + kTargetAngleSpan * RandomFraction();
    const float* colour = kColours[std::rand() % kColourCount];
    for (int i = 0; i < 3; ++i) firecracker->color[i] = colour[i];

    fireworks.Add(firecracker);
}
