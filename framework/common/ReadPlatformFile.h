#pragma once
#include <string>
#include "tarn/Tarn.h"

// Reads a settings file over out: the keys it holds replace those out has, the
// others stay. False on a missing or bad file, after one failure line naming
// the file (and the line and the fault; the caller then says what the failure
// means, in a line of its own); out is untouched then. faultLine, when given, gets that line
// without its line end.
bool ReadPlatformFile(const char* name, PlatformSettings& out, std::string* faultLine = nullptr);
