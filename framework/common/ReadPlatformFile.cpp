#include <string>
#include "ReadPlatformFile.h"
#include "SettingsText.h"
#include "tarn/Tarn.h"

namespace {

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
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
    const Option* option = FindOption(key);
    if (option == nullptr) {
        fault = key.empty() ? "missing key before '='" : "unknown key '" + ShownSettingsText(key) + "'";
        return false;
    }
    int number = 0;
    if (!ParseOptionValue(*option, value, number)) {
        fault = "bad value '" + ShownSettingsText(value) + "' for " + key + " (expected " + ExpectedValue(*option) +
                ")";
        return false;
    }
    SetOption(*option, number, settings);
    return true;
}

}  // namespace

bool ReadPlatformFile(const char* name, PlatformSettings& out, std::string* faultLine) {
    SettingsText text;
    std::string fault;
    if (!text.Read(name, fault)) {
        Tarn::GetDebugger()->PrintError("%s\n", fault.c_str());
        if (faultLine) *faultLine = fault;
        return false;
    }
    PlatformSettings settings = out;
    std::string line;
    while (fault.empty() && text.NextLine(line, fault)) {
        line = Trim(line.substr(0, line.find('#')));
        if (!line.empty()) ParseLine(line, settings, fault);
    }
    if (!fault.empty()) {
        const std::string line = std::string(name) + ":" + std::to_string(text.LineNumber()) + ": " + fault;
        Tarn::GetDebugger()->PrintError("%s\n", line.c_str());
        if (faultLine) *faultLine = line;
        return false;
    }
    out = settings;
    return true;
}
