#pragma once
#include "tarn/Tarn.h"

// Reads platform.cfg into out, starting from the defaults. False on a missing or
// bad file, after one PrintError line naming the file, the line and the fault;
// out is untouched then.
bool ReadPlatformFile(const char* name, PlatformSettings& out);
