#pragma once
#include <cstdint>
#include <mutex>
#include "app/FrameRate.h"
#include "assets/SoundClip.h"
#include "audio/PlayingSound.h"
#include "fireworks/Firecracker.h"
#include "app/PointerList.h"
#include "zrobject/ZR3DObject.h"
#include "tarn/Tarn.h"

// lastPointerX and lastPointerY before the pointer has been seen.
inline constexpr int32_t kNoPointerYet = -200;

// The least time between two flashes' starts.
inline constexpr float kMinFlashGap = 1.0f / 3.0f;
inline constexpr float kNoFlashYet = kMinFlashGap;

// The one application object: all shared state of the display.
class KivaApp : public TarnApplication, public WindowListener, public InputListener {
public:
    KivaApp();
    ~KivaApp() override;

    // TarnApplication
    bool Initialise() override;
    void Update() override;
    void Shutdown() override;
    String GetName() override;
    String GetCompanyName() override;
    String GetAuthors() override;
    String GetContact() override;

    // WindowListener
    void InitialiseGL() override;
    void ReleaseGL() override;
    void Render() override;
    void Resize(int width, int height) override;

    // InputListener
    void OnKey(int kind, int keyCode) override;
    void OnPointer(int kind, int x, int y) override;

    void LoadAssets();
    void Launch();
    void StartAudio();
    void StopAudio();
    // The sound state a new application object starts with: no device, no playback, not
    // closing. Only while no device is open (tests run one stream after another).
    void ResetAudio();
    void MixBlock(unsigned char* buffer, int32_t n);
    // A burst's flash, at the flash setting's strength, unless the last one
    // started less than kMinFlashGap ago: at most three start in any second.
    void FlashBurst();

    float flashLevel;
    float sinceFlashStart = kNoFlashYet;  // scene seconds, counted up to kMinFlashGap
    bool showKeyHelp = true;              // the help image, for keys that can reach us
    FrameRate frameRate;                  // for the show_fps setting's corner
    PointerList<Firecracker> fireworks;
    Pointer<ZR3DObject> model;
    uint32_t particleTexture;
    uint32_t wallTexture;
    uint32_t helpTexture;
    uint32_t skyTexture;
    uint32_t floorTexture;
    uint32_t leftTexture;
    uint32_t rightTexture;
    uint32_t frontTexture;
    uint32_t backTexture;
    double fieldOfView;
    double aspectRatio;
    int32_t viewWidth, viewHeight;
    float cameraPosition[3];
    float cameraPitch;
    float cameraYaw;
    int32_t lastPointerX, lastPointerY;  // kNoPointerYet until the first pointer event
    SoundClip launchClip;
    SoundClip explodeClip;
    WaveOutDevice* waveOut;
    bool audioClosing;  // guarded by soundLock
    // Buffers the device has handed back since the close began; guarded by soundLock. Nothing
    // decides on it: the stream's tests read it to see that each buffer came back once.
    int32_t returnedBuffers;
    PointerList<PlayingSound> sounds;

    // Guards sounds, the playbacks in it, audioClosing, returnedBuffers and
    // waveOut between the main thread and the audio worker.
    std::mutex soundLock;
};

KivaApp& GetApp();
