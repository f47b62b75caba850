#pragma once
#include "tarn/Tarn.h"

// Reads platform.cfg into out, starting from the defaults. False on a missing or
// bad file, after one failure line naming the file, the line and the fault (the
// caller then says what the failure means, in a line of its own); out is
// untouched then.
bool ReadPlatformFile(const char* name, PlatformSettings& out);
