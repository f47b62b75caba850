// Temporary link stubs while the rendering is being written; each is deleted as its real code lands.
#include "app/KivaApp.h"
#include "render/DrawBox.h"
#include "render/Vector.h"
void KivaApp::InitialiseGL() {}
void KivaApp::ReleaseGL() {}
void KivaApp::Render() {}
void KivaApp::Resize(int, int) {}
void VecLength(float, float, float, float&) {}
void VecNormalize(float, float, float, float&, float&, float&) {}
void VecCross(float, float, float, float, float, float, float&, float&, float&) {}
void VecScale(float, float, float, float, float&, float&, float&) {}
void VecSubtract(float, float, float, float, float, float, float&, float&, float&) {}
void DrawBillboard(float, float, float, float, float, float, float) {}
void DrawBox(float, float, float, float, float, float, float) {}
