#pragma once
#include "tarn/WaveOut.h"

// The Linux wave-output device on SDL2 audio.
WaveOutDriver* LinuxWaveOutDriver();
// Closes any device still open (bounded wait for its worker) and stops the
// audio subsystem; called from Tarn::CleanUp. False when a device did not
// stop in time: SDL's audio is then still in use and must not be shut down.
bool LinuxWaveOutCleanUp();
