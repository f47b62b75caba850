/*
 * Turns the text of a settings file into option values laid over a PlatformSettings. SettingsText
 * supplies the lines, each is stripped of its comment and split into key and value, and the option
 * table decides whether both are good. One loop serves both file readers: the strict one stops at
 * the first fault and works on a copy, the tolerant one collects faults and writes straight into
 * the caller's settings.
 */
#include "ReadPlatformFile.h"
#include <string>
#include "SettingsText.h"
#include "tarn/Tarn.h"

namespace {

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    // For blank text first is npos, and substr would throw on it.
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Reads one "key = value" line into settings; on a fault writes what is wrong to fault.
bool ParseLine(const std::string& line, PlatformSettings& settings, std::string& fault) {
    // Only the first '=' divides the line: "a = b = c" gives key "a" and value "b = c".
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

// Reads the file's lines over settings, each fault into faults; stops at the first when
// stopAtFault. False when the file cannot be read as settings at all.
bool ReadLines(const char* name, PlatformSettings& settings, bool stopAtFault, std::vector<std::string>& faults) {
    SettingsText text;
    std::string fault;
    if (!text.Read(name, fault)) {
        faults.push_back(fault);
        return false;
    }
    std::string line;
    for (;;) {
        // NextLine returns false both at the end and at a spoilt line, and only an empty fault
        // marks the end. A fault left from an earlier line would keep this loop running forever.
        fault.clear();
        if (!text.NextLine(line, fault) && fault.empty()) break;
        if (fault.empty()) ReadSettingsLine(line, settings, fault);
        if (fault.empty()) continue;
        faults.push_back(std::string(name) + ":" + std::to_string(text.LineNumber()) + ": " + fault);
        if (stopAtFault) break;
    }
    return true;
}

}  // namespace

bool ReadSettingsLine(const std::string& line, PlatformSettings& settings, std::string& fault) {
    // Without a '#', find gives npos and substr takes the whole line.
    const std::string code = Trim(line.substr(0, line.find('#')));
    return code.empty() || ParseLine(code, settings, fault);
}

bool ReadPlatformFile(const char* name, PlatformSettings& out, std::string* faultLine) {
    PlatformSettings settings = out;
    std::vector<std::string> faults;
    // The result can be ignored, since an unreadable file leaves a fault too.
    ReadLines(name, settings, true, faults);
    if (!faults.empty()) {
        Tarn::GetDebugger()->PrintError("%s\n", faults.front().c_str());
        if (faultLine) *faultLine = faults.front();
        return false;
    }
    out = settings;
    return true;
}

bool ReadPlatformFilePastFaults(const char* name, PlatformSettings& out, std::vector<std::string>& faults) {
    return ReadLines(name, out, false, faults);
}
