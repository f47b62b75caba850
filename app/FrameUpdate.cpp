#include <cmath>
#include <cstdlib>
#include "app/KivaApp.h"
#include "app/KivaOptions.h"
#include "render/Vector.h"

namespace {

constexpr float kWalkSpeed = 5.0f;  // world units per second
constexpr float kRunSpeed = 10.0f;  // with Shift held
constexpr float kDegreesPerPixel = 0.5f;
constexpr float kPitchLimit = 90.0f;
constexpr float kFullFlash = 0.4f;  // a burst's flash at the flash setting's 100 %
// Set to log the fireworks a keypad + or - acts on (the soak run checks the count).
constexpr const char* kTraceFireworksVariable = "KIVA_TRACE_FIREWORKS";

bool AnyKeyDown(Input* input, int a, int b, int c) {
    return input->IsKeyDown(a) || input->IsKeyDown(b) || input->IsKeyDown(c);
}

}  // namespace

void KivaApp::Update() {
    const float dt = frameTime;
    frameRate.Add(dt);

    if (flashLevel > 0.0f) {
        flashLevel -= dt;
        if (flashLevel < 0.0f) flashLevel = 0.0f;
    }
    if (sinceFlashStart < kMinFlashGap) sinceFlashStart += dt;

    // The count is read again before every step: an update may remove its own
    // firework or launch a successor, which is then updated in this same pass.
    for (int32_t i = 0; i < fireworks.count; ++i) fireworks.items[i]->Update(dt);

    Input* input = Tarn::GetInput();
    const float step = (input->IsKeyDown(VirtualKey::Shift) ? kRunSpeed : kWalkSpeed) * dt;
    const float pitch = cameraPitch * kRadiansPerDegree<float>;
    const float yaw = cameraYaw * kRadiansPerDegree<float>;
    float sideDegrees = cameraYaw - 90.0f;
    if (sideDegrees < 0.0f) sideDegrees += 360.0f;
    const float side = sideDegrees * kRadiansPerDegree<float>;

    // Forward and back follow the full view direction; the sideways moves stay level.
    float& x = cameraPosition[0];
    float& y = cameraPosition[1];
    float& z = cameraPosition[2];
    if (AnyKeyDown(input, VirtualKey::W, VirtualKey::Up, VirtualKey::Numpad8)) {
        x += std::cos(pitch) * std::sin(yaw) * step;
        y -= std::sin(pitch) * step;
        z -= std::cos(pitch) * std::cos(yaw) * step;
    }
    if (AnyKeyDown(input, VirtualKey::A, VirtualKey::Left, VirtualKey::Numpad4)) {
        x += std::sin(side) * step;
        z -= std::cos(side) * step;
    }
    if (AnyKeyDown(input, VirtualKey::S, VirtualKey::Down, VirtualKey::Numpad2)) {
        x -= std::cos(pitch) * std::sin(yaw) * step;
        y += std::sin(pitch) * step;
        z += std::cos(pitch) * std::cos(yaw) * step;
    }
    if (AnyKeyDown(input, VirtualKey::D, VirtualKey::Right, VirtualKey::Numpad6)) {
        x -= std::sin(side) * step;
        z += std::cos(side) * step;
    }
    if (input->IsSecondButtonDown() || input->IsKeyDown(VirtualKey::PageUp)) y += step;
    if (input->IsFirstButtonDown() || input->IsKeyDown(VirtualKey::PageDown)) y -= step;
}

void KivaApp::FlashBurst() {
    // However many firecrackers burst together, the flash stays below the
    // rate at which flashing light is a hazard; the one already fading goes on.
    if (sinceFlashStart < kMinFlashGap) return;
    const int strength = Tarn::GetPlatform().Get(KivaOptions::kFlash);
    if (strength <= 0) return;
    flashLevel = kFullFlash * (static_cast<float>(strength) / 100.0f);
    sinceFlashStart = 0.0f;
}

void KivaApp::OnKey(int kind, int keyCode) {
    if (kind != kInputKeyPressed) return;
    static const bool traceFireworks = std::getenv(kTraceFireworksVariable) != nullptr;
    if (traceFireworks && (keyCode == VirtualKey::Add || keyCode == VirtualKey::Subtract)) {
        int32_t unburst = 0;
        for (int32_t i = 0; i < fireworks.count; ++i) unburst += fireworks.items[i]->exploded ? 0 : 1;
        Tarn::GetDebugger()->Print("fireworks: %d, %d unburst, oldest %s\n", static_cast<int>(fireworks.count),
                                   static_cast<int>(unburst),
                                   fireworks.count == 0           ? "none"
                                   : fireworks.items[0]->exploded ? "burst"
                                                                  : "unburst");
    }
    switch (keyCode) {
    case VirtualKey::P:
        Tarn::GetDebugger()->Print("px = %f;\npy = %f;\npz = %f;\nrx = %f;\nry = %f;\n",
                                   static_cast<double>(cameraPosition[0]), static_cast<double>(cameraPosition[1]),
                                   static_cast<double>(cameraPosition[2]), static_cast<double>(cameraPitch),
                                   static_cast<double>(cameraYaw));
        break;
    case VirtualKey::Add: Launch(); break;
    case VirtualKey::Subtract:
        if (fireworks.count > 0) fireworks.RemoveAt(0);
        break;
    default: break;
    }
}

void KivaApp::OnPointer(int kind, int x, int y) {
    if (kind != kInputPointerMoved) return;
    // The first event after start only records where the pointer is.
    if (!(lastPointerX == kNoPointerYet && lastPointerY == kNoPointerYet)) {
        cameraPitch += kDegreesPerPixel * static_cast<float>(y - lastPointerY);
        cameraYaw += kDegreesPerPixel * static_cast<float>(x - lastPointerX);
        while (cameraYaw >= 360.0f) cameraYaw -= 360.0f;
        while (cameraYaw < 0.0f) cameraYaw += 360.0f;
        if (cameraPitch > kPitchLimit) cameraPitch = kPitchLimit;
        if (cameraPitch < -kPitchLimit) cameraPitch = -kPitchLimit;
    }
    lastPointerX = -1;
    lastPointerY = -1;
    Tarn::GetInput()->GetPointerPosition(lastPointerX, lastPointerY);
}
