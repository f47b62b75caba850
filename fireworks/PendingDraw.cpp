// Temporary link stubs while the firework drawing is being written; deleted as its real code lands.
#include "app/KivaApp.h"
void Firecracker::DrawBody() {}
void Firecracker::DrawParticles(float, float, float) {}
void SparkBurst::Draw(float, float, float) {}
void SmokeTrail::Draw(float, float, float) {}
void FlameTrail::Draw(float, float, float) {}
