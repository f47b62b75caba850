#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include "ReadPlatformFile.h"
#include "tarn/Tarn.h"

namespace {

constexpr size_t kMaxLineLength = 1024;
// What Notepad's "UTF-8 with BOM" and PowerShell put before the first line.
const char kByteOrderMark[] = "\xEF\xBB\xBF";

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The file's own text as a line of the log can show it: a control byte or one outside ASCII
// would reach the terminal as it is (an escape sequence, half a character), so it is
// written as \xHH.
std::string Shown(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    return shown;
}

// Reads one "key = value" line into settings; on a fault writes what is wrong to fault.
bool ParseLine(const std::string& line, PlatformSettings& settings, std::string& fault) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
        fault = "expected 'key = value', found '" + Shown(line) + "'";
        return false;
    }
    std::string key = Trim(line.substr(0, equals));
    std::string value = Trim(line.substr(equals + 1));
    const Option* option = FindOption(key);
    if (option == nullptr) {
        fault = key.empty() ? "missing key before '='" : "unknown key '" + Shown(key) + "'";
        return false;
    }
    int number = 0;
    if (!ParseOptionValue(*option, value, number)) {
        fault = "bad value '" + Shown(value) + "' for " + key + " (expected " + ExpectedValue(*option) + ")";
        return false;
    }
    SetOption(*option, number, settings);
    return true;
}

}  // namespace

bool ReadPlatformFile(const char* name, PlatformSettings& out) {
    std::FILE* file = std::fopen(name, "rb");
    if (!file) {
        Tarn::GetDebugger()->Print("%s: cannot open the file: %s\n", name, std::strerror(errno));
        return false;
    }
    PlatformSettings settings = out;
    std::string fault;
    int lineNumber = 0;
    char buffer[kMaxLineLength];
    while (fault.empty() && std::fgets(buffer, sizeof buffer, file)) {
        ++lineNumber;
        std::string line = buffer;
        if (line.size() == sizeof buffer - 1 && line.back() != '\n' && !std::feof(file)) {
            fault = "line too long";
            break;
        }
        if (lineNumber == 1 && line.compare(0, sizeof kByteOrderMark - 1, kByteOrderMark) == 0)
            line.erase(0, sizeof kByteOrderMark - 1);
        line = Trim(line.substr(0, line.find('#')));
        if (!line.empty()) ParseLine(line, settings, fault);
    }
    bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (fault.empty() && readFailed) {
        Tarn::GetDebugger()->Print("%s: read error\n", name);
        return false;
    }
    if (!fault.empty()) {
        Tarn::GetDebugger()->Print("%s:%d: %s\n", name, lineNumber, fault.c_str());
        return false;
    }
    out = settings;
    return true;
}
