#pragma once
#include <string>
#include <vector>
#include "tarn/Tarn.h"

// Reads a settings file over out: the keys it holds replace those out has, the
// others stay. False on a missing or bad file, after one failure line naming
// the file (and the line and the fault; the caller then says what the failure
// means, in a line of its own); out is untouched then. faultLine, when given, gets that line
// without its line end.
bool ReadPlatformFile(const char* name, PlatformSettings& out, std::string* faultLine = nullptr);

// Reads what can be read of a settings file over out, for a reader that must go on past a fault
// (the settings dialog, which opens with what it can read): every good line is taken, every
// faulty one passed over, and each fault is a line of faults as ReadPlatformFile words it
// ("name:line: fault", or the file's own line for one that cannot be read as settings), without
// its line end. False when the file cannot be read at all.
bool ReadPlatformFilePastFaults(const char* name, PlatformSettings& out, std::vector<std::string>& faults);

// One line of a settings file, without its line end, over settings: a blank or comment line
// changes nothing. False, with fault as the reader words it, for a line that is not
// "key = value" with a known key and a good value.
bool ReadSettingsLine(const std::string& line, PlatformSettings& settings, std::string& fault);
