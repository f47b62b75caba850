#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "ReadPlatformFile.h"
#include "SettingsText.h"
#include "tarn/Tarn.h"

namespace {

// Sizes beyond any display, rates beyond any limiter: a value outside is a typing slip.
constexpr long kMaxWindowSide = 16384;
constexpr long kMaxFramesPerSecond = 1000;

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool ParseYesNo(const std::string& value, bool& out) {
    if (value == "yes") {
        out = true;
        return true;
    }
    if (value == "no") {
        out = false;
        return true;
    }
    return false;
}

bool ParseNumber(const std::string& value, long low, long high, int& out) {
    if (value.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long number = std::strtol(value.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || number < low || number > high) return false;
    out = static_cast<int>(number);
    return true;
}

// Reads one "key = value" line into settings; on a fault writes what is wrong to fault.
bool ParseLine(const std::string& line, PlatformSettings& settings, std::string& fault) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
        fault = "expected 'key = value', found '" + ShownSettingsText(line) + "'";
        return false;
    }
    std::string key = Trim(line.substr(0, equals));
    std::string value = Trim(line.substr(equals + 1));
    bool good;
    const char* expected;
    if (key == "fullscreen") {
        good = ParseYesNo(value, settings.fullscreen);
        expected = "yes or no";
    } else if (key == "vsync") {
        good = ParseYesNo(value, settings.vsync);
        expected = "yes or no";
    } else if (key == "width") {
        good = ParseNumber(value, 1, kMaxWindowSide, settings.width);
        expected = "a whole number of pixels from 1 to 16384";
    } else if (key == "height") {
        good = ParseNumber(value, 1, kMaxWindowSide, settings.height);
        expected = "a whole number of pixels from 1 to 16384";
    } else if (key == "max_fps") {
        good = ParseNumber(value, 1, kMaxFramesPerSecond, settings.maxFps);
        expected = "a whole number of frames per second from 1 to 1000";
    } else {
        fault = key.empty() ? "missing key before '='" : "unknown key '" + ShownSettingsText(key) + "'";
        return false;
    }
    if (!good) fault = "bad value '" + ShownSettingsText(value) + "' for " + key + " (expected " + expected + ")";
    return good;
}

}  // namespace

bool ReadPlatformFile(const char* name, PlatformSettings& out) {
    SettingsText text;
    std::string fault;
    if (!text.Read(name, fault)) {
        Tarn::GetDebugger()->PrintError("%s\n", fault.c_str());
        return false;
    }
    PlatformSettings settings;
    std::string line;
    while (fault.empty() && text.NextLine(line, fault)) {
        line = Trim(line.substr(0, line.find('#')));
        if (!line.empty()) ParseLine(line, settings, fault);
    }
    if (!fault.empty()) {
        Tarn::GetDebugger()->PrintError("%s:%d: %s\n", name, text.LineNumber(), fault.c_str());
        return false;
    }
    out = settings;
    return true;
}
