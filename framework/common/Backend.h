#pragma once
#include <cstddef>
#include "tarn/Tarn.h"

// What each platform backend (framework/linux, framework/win32) supplies to the
// portable part of the framework.
namespace TarnBackend {
Window* DefaultWindow();
Input* DefaultInput();
System* DefaultSystem();
WaveOutDriver* DefaultWaveOut();
// Plug-in modules: the platform's file suffix (".so", ".dll") and loading.
const char* ModuleSuffix();
void* LoadModule(const char* path);
void UnloadModule(void* module);
// Resources of a module other than those registered with Tarn::AddResource
// (Windows: FindResourceA and friends). False when there is none.
bool FindModuleResource(void* module, const char* name, const char* type, const void** data, size_t* size);
// The message loop: returns when the window has closed (false when there is no
// window). Once per frame it sets frameTime, calls Update and renders.
bool RunMessageLoop(TarnApplication* application);
// Releases the backend's window, devices and threads.
void CleanUp();
}  // namespace TarnBackend
