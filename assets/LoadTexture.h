#pragma once
#include <cstdint>
#include "tarn/Files.h"
#include "tarn/Pointer.h"
#include "tarn/String.h"

// Reads an uncompressed 24- or 32-bit TGA into a mip-mapped GL texture. 0 on
// failure.
uint32_t LoadTexture(Pointer<ZRFile> file, const String& name);
