#pragma once
#include "tarn/WaveOut.h"

// The Windows wave-output device on winmm.
WaveOutDriver* Win32WaveOutDriver();
// Closes any device still open (bounded wait for its worker); called from
// Tarn::CleanUp.
void Win32WaveOutCleanUp();
