#pragma once
#include <cstdint>
#include "tarn/Files.h"
#include "tarn/Pointer.h"
#include "tarn/String.h"
#include "tarn/WaveOut.h"

// One sound read from a RIFF/WAVE file: its sample bytes and declared format.
class SoundClip {
public:
    SoundClip();
    virtual ~SoundClip();
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    bool Load(Pointer<ZRFile> file, const String& name);
    void FreeSamples();
    // Starts one playback over the samples, without copying them.
    void Play();

    unsigned char* samples;
    uint32_t length;
    WaveFormat format;
    bool loaded;

private:
    bool ReadFormatChunk(Pointer<ZRFile> file);
    bool ReadDataChunk(Pointer<ZRFile> file);
    uint32_t lastChunkSize;  // body size of the chunk just read, for the pad byte
};
