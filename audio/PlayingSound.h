#pragma once
#include <cstdint>
#include "tarn/BaseObject.h"

// One playback of a clip; borrows the clip's samples.
class PlayingSound : public BaseObject {
public:
    PlayingSound(const unsigned char* samples, int32_t length);
    ~PlayingSound() override;
    // Mixes into buffer; true while samples remain.
    bool MixInto(unsigned char* buffer, int32_t n);

    const unsigned char* samples;
    int32_t length;
    int32_t cursor;
};
