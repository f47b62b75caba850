#include "fireworks/Firecracker.h"

#include <cstdlib>

// Owners are wired here so every particle system can find its emitter; all
// other state is left for Launch and the first update to write.
Firecracker::Firecracker() {
    sparks.owner = this;
    smoke.owner = this;
    flame.owner = this;
}

Firecracker::~Firecracker() {}

float RandomFraction() { return static_cast<float>(std::rand() % 1000) * 0.001f; }
