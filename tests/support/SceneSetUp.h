#pragma once
#include <fstream>
#include <iterator>
#include <vector>
#include "app/KivaApp.h"
#include "plugins/zrobject/ZRObject.h"

// The display as the program's start leaves it, for the programs that draw the real scene
// offscreen: the built archive in place of the embedded one, the model class linked in, the
// start view and no flash, then the GL state (which loads every asset) and the first resize.
// False when there was no archive to read (the scene is then drawn untextured).
inline bool SetUpScene(KivaApp& app, const char* archivePath, int width, int height) {
    std::ifstream file(archivePath, std::ios::binary);
    static const std::vector<char> archive{std::istreambuf_iterator<char>(file), {}};
    if (!archive.empty()) Tarn::AddResource("IDR_DATA", "DAT", archive.data(), archive.size());
    Pointer<ZRObject> linkTheModelClass(new ZRObject);
    app.fieldOfView = 60.0;
    app.cameraPosition[0] = -3, app.cameraPosition[1] = -0.8f, app.cameraPosition[2] = 7;
    app.cameraPitch = -17, app.cameraYaw = 20;
    app.flashLevel = 0;
    app.InitialiseGL();
    app.Resize(width, height);
    return !archive.empty();
}
