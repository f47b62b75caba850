#pragma once
#include <cstdint>
#include "tarn/WaveOut.h"

// The stream the system plays, and what the tests play it by: unsigned 8-bit mono samples at
// 11025 a second, silence at 128, in blocks of 882 bytes (80 ms), three of them in flight.
inline constexpr uint32_t kStreamRate = 11025;
inline constexpr uint32_t kStreamBlockBytes = 882;
inline constexpr int kStreamBlocks = 3;
inline constexpr unsigned char kStreamSilence = 128;
inline constexpr WaveFormat kStreamFormat = {kWaveFormatPcm, 1, kStreamRate, kStreamRate, 1, 8, 0};

// The stream's completion handler: kWaveOutDone with the finished buffer's
// WaveHeader in param1 refills and requeues it, or releases it while the
// stream is closing. Every other message is ignored.
void WaveCallback(WaveOutDevice* device, unsigned message, uintptr_t instance, uintptr_t param1, uintptr_t param2);

// Output buffers the stream still holds (queued, or in the handler's hands). Only the stream can
// tell: it frees each buffer on whichever thread lets go of it last, out of the driver's sight,
// so this stays for the tests that hold every buffer to exactly one free.
int CountAudioBuffers();
