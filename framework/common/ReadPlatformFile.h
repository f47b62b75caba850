#pragma once
#include "tarn/Tarn.h"

// Reads platform.cfg into out, starting from the defaults. False on a missing or
// bad file, after one Print line naming the file, the line and the fault (the
// caller reports the failure itself, as one error line); out is untouched then.
bool ReadPlatformFile(const char* name, PlatformSettings& out);
