/*
 * Puts one unlit firecracker with a full fuse into the fireworks list, its place, timing, speed,
 * burst angle and colour drawn at random; Firecracker::Update calls this at each burst, so the
 * list is refilled.
 */
#include <cstdlib>

#include "app/KivaApp.h"
#include "fireworks/Launch.h"

// Each draw is its own statement: the order of draws is part of the behaviour.
void KivaApp::Launch() {
    Pointer<Firecracker> firecracker(new Firecracker);
    firecracker->exploded = false;
    firecracker->lit = false;
    firecracker->fuse = kFullFuse;

    // A fraction of 0.5 gives -2.5 + 5 * 0.5 = 0.
    firecracker->position[0] = kLaunchX.At(RandomFraction());
    firecracker->delay = kLaunchDelay.At(RandomFraction());
    firecracker->position[1] = kLaunchY;
    firecracker->position[2] = kLaunchZ;
    firecracker->angle = kStartAngle;
    firecracker->ignition = kLaunchIgnition.At(RandomFraction());
    firecracker->speed = kLaunchSpeed.At(RandomFraction());
    firecracker->targetAngle = kTargetAngle.At(RandomFraction());
    const float* colour = kLaunchColours[std::rand() % kColourCount];
    for (int i = 0; i < 3; ++i) firecracker->color[i] = colour[i];

    fireworks.Add(firecracker);
}
