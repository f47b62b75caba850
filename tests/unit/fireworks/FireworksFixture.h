#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "StillInput.h"
#include "app/KivaApp.h"

// Replays the generator the fireworks draw from, for expected values.
inline float ReplayFraction() { return static_cast<float>(std::rand() % 1000) * 0.001f; }

inline void SkipDraws(int n) {
    for (int i = 0; i < n; ++i) std::rand();
}

// Counts its own destruction, so a removal can be seen to destroy.
class ProbeFirecracker : public Firecracker {
public:
    ~ProbeFirecracker() override { ++destroyed; }
    static inline int destroyed = 0;
};

// The application global with empty lists, a stand-in device so that Play
// records its playbacks, and clips told apart by their sample buffers.
class FireworksTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.fireworks.Clear();
        app.sounds.Clear();
        app.flashLevel = 0;
        app.sinceFlashStart = kNoFlashYet;
        savedWaveOut = app.waveOut;
        app.waveOut = reinterpret_cast<WaveOutDevice*>(&deviceStandIn);
        app.audioClosing = false;
        SwapClip(app.launchClip, launchSamples, savedLaunch);
        SwapClip(app.explodeClip, explodeSamples, savedExplode);
        ProbeFirecracker::destroyed = 0;
    }

    void TearDown() override {
        app.fireworks.Clear();
        app.sounds.Clear();
        app.waveOut = savedWaveOut;
        RestoreClip(app.launchClip, savedLaunch);
        RestoreClip(app.explodeClip, savedExplode);
    }

    // A firecracker in the list, flying at the given angle, fuse and ignition spent.
    ProbeFirecracker* AddFlying(float angle, float targetAngle, float speed = 10) {
        auto* f = new ProbeFirecracker;
        f->position[0] = 0;
        f->position[1] = 0;
        f->position[2] = 2;
        f->exploded = false;
        f->color[0] = f->color[1] = f->color[2] = 1;
        f->fuse = -1;
        f->lit = true;
        f->delay = 0;
        f->ignition = 0;
        f->speed = speed;
        f->smokeDelay = 0.3f;
        f->angle = angle;
        f->targetAngle = targetAngle;
        f->flame.Start();
        f->smoke.Start();
        app.fireworks.Add(Pointer<Firecracker>(f));
        return f;
    }

    // One frame of the application's own update, with no key held: the fireworks
    // are stepped by KivaApp::Update, so its pass is what these tests see.
    void StepFrame(float dt) {
        StillInput still;
        Tarn::SetInput(&still);
        app.frameTime = dt;
        app.Update();
        Tarn::SetInput(nullptr);
    }

    bool IsLaunchSound(int i) const { return app.sounds.items[i]->samples == launchSamples; }
    bool IsExplodeSound(int i) const { return app.sounds.items[i]->samples == explodeSamples; }

    KivaApp& app = GetApp();

private:
    struct SavedClip {
        unsigned char* samples;
        uint32_t length;
    };
    static void SwapClip(SoundClip& clip, unsigned char* samples, SavedClip& saved) {
        saved = {clip.samples, clip.length};
        clip.samples = samples;
        clip.length = 4;
    }
    static void RestoreClip(SoundClip& clip, const SavedClip& saved) {
        clip.samples = saved.samples;
        clip.length = saved.length;
    }

    unsigned char launchSamples[4] = {128, 128, 128, 128};
    unsigned char explodeSamples[4] = {128, 128, 128, 128};
    int deviceStandIn = 0;
    WaveOutDevice* savedWaveOut = nullptr;
    SavedClip savedLaunch{}, savedExplode{};
};
