#pragma once
#include <cstdint>
#include "tarn/WaveOut.h"

// The stream's completion handler: kWaveOutDone with the finished buffer's
// WaveHeader in param1 refills and requeues it, or releases it while the
// stream is closing. Every other message is ignored.
void WaveCallback(WaveOutDevice* device, unsigned message, uintptr_t instance, uintptr_t param1, uintptr_t param2);

// Output buffers the stream still holds (queued, or in the handler's hands). Only the stream can
// tell: it frees each buffer on whichever thread lets go of it last, out of the driver's sight,
// so this stays for the tests that hold every buffer to exactly one free.
int CountAudioBuffers();
