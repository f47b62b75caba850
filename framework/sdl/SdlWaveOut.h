#pragma once
#include "tarn/WaveOut.h"

// The Linux wave-output device on SDL2 audio.
WaveOutDriver* SdlWaveOutDriver();
// Closes any device still open (bounded wait for its worker) and stops the
// audio subsystem; called from Tarn::CleanUp.
void SdlWaveOutCleanUp();
