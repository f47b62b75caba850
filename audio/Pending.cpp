// Temporary link stubs while the audio is being written; each is deleted as its real code lands.
#include "app/KivaApp.h"
void KivaApp::StartAudio() {}
void KivaApp::StopAudio() {}
void KivaApp::MixBlock(unsigned char*, int32_t) {}
bool KivaApp::WaitForAudioClosed(int) { return true; }
PlayingSound::PlayingSound(const unsigned char* s, int32_t n) : samples(s), length(n), cursor(0) {}
PlayingSound::~PlayingSound() {}
bool PlayingSound::MixInto(unsigned char*, int32_t) { return false; }
void SoundClip::Play() {}
