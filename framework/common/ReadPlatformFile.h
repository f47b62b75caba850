#pragma once
#include "tarn/Tarn.h"

// Reads a settings file over out: the keys it holds replace those out has, the
// others stay. False on a missing or bad file, after one Print line naming the
// file, the line and the fault (the caller reports the failure itself, as one
// error line); out is untouched then.
bool ReadPlatformFile(const char* name, PlatformSettings& out);
