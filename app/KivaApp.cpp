#include "app/KivaApp.h"
#include "app/KivaOptions.h"
#include <mutex>
#include "app/Entry.h"
#include "app/Vendor.h"

namespace {

const char* const kScreenSaverSwitch = "/s";
const char* const kModelLibrary = "ZRObject.dll";

constexpr double kDefaultFieldOfView = 60.0;
constexpr float kDefaultPitch = -17.0f;
constexpr float kDefaultYaw = 20.0f;
constexpr float kDefaultPosition[3] = {-3.0f, -0.8f, 7.0f};

}  // namespace

bool IsScreenSaverSwitch(const char* argumentText) {
    if (argumentText == nullptr) return false;
    const char* expected = kScreenSaverSwitch;
    for (; *argumentText && *expected; ++argumentText, ++expected)
        if (AsciiLower(*argumentText) != *expected) return false;
    return *argumentText == '\0' && *expected == '\0';
}

KivaApp::KivaApp() : fireworks(), model(nullptr), launchClip(), explodeClip(), sounds() {
    // Held by itself for good: the listeners' references never bring the
    // count to zero, only static destruction ends the object.
    AddRef();
    ResetAudio();
}

void KivaApp::ResetAudio() {
    std::lock_guard<std::mutex> lock(soundLock);
    sounds.Clear();
    waveOut = nullptr;
    audioClosing = false;
    returnedBuffers = 0;
}

KivaApp::~KivaApp() = default;

bool KivaApp::Initialise() {
    // Only the screen-saver switch starts the display, and only once.
    if (!IsScreenSaverSwitch(Tarn::GetCommandLineA().GetText()) || !Tarn::GetSystem()->ClaimInstance(kWindowTitle) ||
        Tarn::GetSystem()->FindTopLevelWindow(kWindowTitle))
        return false;

    fieldOfView = kDefaultFieldOfView;
    cameraPitch = kDefaultPitch;
    cameraYaw = kDefaultYaw;
    for (int i = 0; i < 3; ++i) cameraPosition[i] = kDefaultPosition[i];
    lastPointerX = kNoPointerYet;
    lastPointerY = kNoPointerYet;
    flashLevel = 0.0f;
    sinceFlashStart = kNoFlashYet;
    showKeyHelp = Tarn::GetInput()->KeysReachListeners();

    // Each burst launches its successor, so this many stay on their way.
    for (int i = 0; i < Tarn::GetPlatform().Get(KivaOptions::kFireworks); ++i) Launch();

    particleTexture = wallTexture = helpTexture = skyTexture = floorTexture = 0;
    leftTexture = rightTexture = frontTexture = backTexture = 0;

    // Before the window: its context-ready callback loads the model through it.
    Tarn::LoadLibraryA(kModelLibrary);

    // Before the window too, so that its first callbacks reach us.
    Tarn::GetInput()->AddListener(Pointer<InputListener>(this));
    Tarn::GetWindow()->AddListener(Pointer<WindowListener>(this));

    Tarn::GetDebugger()->Print("Creating window...\n");
    if (!Tarn::GetWindow()->Create(kWindowTitle)) {
        Tarn::GetDebugger()->PrintError("Unable to create window\n");
        Tarn::MarkFailed();
        return false;
    }
    StartAudio();
    Tarn::GetWindow()->Show();
    Tarn::GetWindow()->Activate();
    Tarn::GetSystem()->ShowCursor(false);
    Tarn::GetDebugger()->Print("Window is displayed.\n");
    return true;
}

void KivaApp::Shutdown() {
    {
        // The audio worker walks sounds under this lock.
        std::lock_guard<std::mutex> lock(soundLock);
        if (sounds.count > 0) sounds.Clear();
    }
    StopAudio();
    if (fireworks.count > 0) fireworks.Clear();
    model.Reset();
    Tarn::UnloadLibrary(kModelLibrary);
}

String KivaApp::GetName() { return "KivaApp"; }
String KivaApp::GetCompanyName() { return KIVA_COMPANY_NAME; }
String KivaApp::GetAuthors() { return "\t" KIVA_AUTHORS; }
String KivaApp::GetContact() { return "\tTel: " KIVA_TELEPHONE "\r\n\tEmail: " KIVA_EMAIL; }
