/*
 * Fills the application's model, textures and sound clips from one archive opened over a module
 * resource. If the archive cannot be opened, it returns before changing any of them. After that,
 * each load names its member in the same archive, and a failed texture or clip does not stop the
 * ones that follow.
 */
#include "app/KivaApp.h"
#include "assets/LoadTexture.h"
#include "tarn/Tarn.h"

namespace {

const char* const kArchiveDesignation = "IDR_DATA\nDAT";
const char* const kModelClass = "ZRObject";
const char* const kModelInterface = "ZR3DObject";
const char* const kModelMember = "cracker.cob";
constexpr float kModelParameter = 89.0f;

}  // namespace

void KivaApp::LoadAssets() {
    Pointer<ResourceFile> resource = new ResourceFile;
    System* system = Tarn::GetSystem();
    resource->SetModule(system ? system->GetModuleHandle() : nullptr);
    Pointer<MultiFile> archive = new MultiFile;
    if (!archive->OpenMultiFile(resource, kArchiveDesignation)) {
        archive.Reset();
        resource.Reset();
        return;
    }

    RTTIClass* modelClass = RTTIClass::FindClass(kModelClass);
    // A null class leaves the model null, and the remaining assets still load.
    model = modelClass ? static_cast<ZR3DObject*>(modelClass->CreateInstance(kModelInterface)) : nullptr;
    if (model) {
        model->Load(archive, kModelMember);
        model->SetParameter(kModelParameter);
    }

    // LoadTexture makes GL calls, so a GL context must be current by now; a failure leaves 0 here.
    wallTexture = LoadTexture(archive, "wall.tga");
    particleTexture = LoadTexture(archive, "particle.tga");
    helpTexture = LoadTexture(archive, "help.tga");
    // A playback may still be reading a loaded clip's samples: keep them.
    if (!launchClip.loaded) launchClip.Load(archive, "launch.wav");
    if (!explodeClip.loaded) explodeClip.Load(archive, "explode.wav");
    skyTexture = LoadTexture(archive, "sky.tga");
    floorTexture = LoadTexture(archive, "floor.tga");
    rightTexture = LoadTexture(archive, "right.tga");
    leftTexture = LoadTexture(archive, "left.tga");
    frontTexture = LoadTexture(archive, "front.tga");
    backTexture = LoadTexture(archive, "back.tga");

    archive.Reset();
    resource.Reset();
}
