// Temporary link stubs while the framework is being written; deleted as the real code lands.
#include "tarn/Tarn.h"
bool Tarn::LoadPlatform(const String&) { return false; }
bool Tarn::LoadLibraryA(const String&) { return false; }
void Tarn::UnloadLibrary(const String&) {}
void Tarn::AddResource(const char*, const char*, const void*, size_t) {}
bool Tarn::FindResource(void*, const char*, const char*, const void**, size_t*) { return false; }
void Tarn::CleanUp() {}
bool TarnApplication::Run() { return false; }
