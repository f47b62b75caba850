#pragma once

// What KivaApp::Launch gives a new firecracker: each random value is min + span times a random
// fraction, and the burst's colour is one of six.
struct LaunchRange {
    float min;
    float span;
    constexpr float At(float fraction) const { return min + span * fraction; }
};

inline constexpr float kFullFuse = 180.0f;                 // degrees of drawn fuse arc
inline constexpr LaunchRange kLaunchX{-2.5f, 5.0f};        // units across the yard
inline constexpr LaunchRange kLaunchDelay{0.0f, 3.0f};     // seconds before the fuse starts
inline constexpr LaunchRange kLaunchIgnition{1.0f, 2.0f};  // seconds on the ground once lit
inline constexpr LaunchRange kLaunchSpeed{10.0f, 5.0f};    // units per second
inline constexpr LaunchRange kTargetAngle{50.0f, 20.0f};   // degrees at which it bursts
inline constexpr float kLaunchY = 0.0f;
inline constexpr float kLaunchZ = 2.0f;
inline constexpr float kStartAngle = 20.0f;  // degrees above the -z axis

inline constexpr int kColourCount = 6;
inline constexpr float kLaunchColours[kColourCount][3] = {
    {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 1.0f},
    {1.0f, 1.0f, 0.0f}, {1.0f, 0.5f, 1.0f}, {0.0f, 1.0f, 1.0f},
};
