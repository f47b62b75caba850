// Temporary link stubs while the fireworks are being written; each is deleted as its real code lands.
#include "app/KivaApp.h"
Firecracker::Firecracker() {}
Firecracker::~Firecracker() {}
void Firecracker::Update(float) {}
void KivaApp::Launch() {}
float RandomFraction() { return 0; }
void SparkBurst::Burst() {}
void SparkBurst::Update(float) {}
void SmokeTrail::Start() {}
void SmokeTrail::Update(float) {}
void FlameTrail::Start() {}
void FlameTrail::Update(float) {}
