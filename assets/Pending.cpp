// Temporary link stubs while the asset readers are being written; each is deleted as its real code lands.
#include "app/KivaApp.h"
#include "assets/LoadTexture.h"
void KivaApp::LoadAssets() {}
uint32_t LoadTexture(Pointer<ZRFile>, const String&) { return 0; }
SoundClip::SoundClip() : samples(nullptr), length(0), format{}, loaded(false), lastChunkSize(0) {}
SoundClip::~SoundClip() {}
bool SoundClip::Load(Pointer<ZRFile>, const String&) { return false; }
void SoundClip::FreeSamples() {}
