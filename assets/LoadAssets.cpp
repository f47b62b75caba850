#include "app/KivaApp.h"
#include "assets/LoadTexture.h"
#include "tarn/Tarn.h"

namespace {

const char* const kArchiveDesignation = "IDR_DATA\nDAT";
const char* const kDamagedArchiveLine = "The program's data is damaged (archive IDR_DATA): nothing is loaded\n";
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
        // A program built without its data has nothing to report; data that is there but is no
        // archive (a damaged executable) is a fault to be named, or the display is bare unexplained.
        if (resource->Open(kArchiveDesignation, "rb")) {
            resource->Close();
            Tarn::GetDebugger()->PrintError("%s", kDamagedArchiveLine);
        }
        archive.Reset();
        resource.Reset();
        return;
    }

    RTTIClass* modelClass = RTTIClass::FindClass(kModelClass);
    model = modelClass ? static_cast<ZR3DObject*>(modelClass->CreateInstance(kModelInterface)) : nullptr;
    if (model) {
        model->Load(archive, kModelMember);
        model->SetParameter(kModelParameter);
    }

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
