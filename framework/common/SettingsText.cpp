#include "SettingsText.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include "Backend.h"

namespace {

// What Notepad's "UTF-8 with BOM" and PowerShell put before the first line.
const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Notepad's "Unicode" and PowerShell's older default: a mark (FF FE or FE FF) first, or else, for
// text in the ASCII range, a NUL in one half of almost every pair of bytes and hardly any in the
// other (a file that only holds NULs somewhere has them in both halves).
bool IsUtf16(const std::string& bytes) {
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return true;
    const size_t pairs = bytes.size() / 2;
    size_t evenNuls = 0, oddNuls = 0;
    for (size_t i = 0; i < pairs; ++i) {
        evenNuls += bytes[2 * i] == '\0';
        oddNuls += bytes[2 * i + 1] == '\0';
    }
    const size_t most = evenNuls > oddNuls ? evenNuls : oddNuls;
    const size_t fewest = evenNuls > oddNuls ? oddNuls : evenNuls;
    return pairs > 0 && most * 2 > pairs && fewest * 8 < pairs;
}

}  // namespace

std::string WholePath(const std::string& name) {
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(std::u8string(name.begin(), name.end()), error);
    if (error) return name;
    const std::u8string text = whole.u8string();
    return std::string(text.begin(), text.end());
}

bool SettingsText::Read(const char* name, std::string& fault) {
    bytes.clear();
    next = 0;
    lineNumber = 0;
    const std::string file = name;
    std::string reason;
    std::unique_ptr<TarnBackend::OpenedFile> opened = TarnBackend::OpenWithoutWaiting(name, reason);
    if (!opened) {
        // Where it was looked for, whole: a name alone does not say which folder lacks it.
        fault = WholePath(file) + ": cannot open the file: " + reason;
        return false;
    }
    unsigned long long size = 0;
    if (!opened->Regular(size)) {
        fault = file + " is not a regular file";
        return false;
    }
    // To its end, however it has grown since its size was taken, but never past the limit.
    char buffer[4096];
    long length = 0;
    while (size <= kMaxFileSize && (length = opened->Read(buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<size_t>(length));
        size = bytes.size();
    }
    if (size > kMaxFileSize) {
        fault = file + " is over 64 KiB: too large for a settings file";
        return false;
    }
    if (length < 0) {
        fault = file + ": read error: " + std::strerror(errno);
        return false;
    }
    if (IsUtf16(bytes)) {
        fault = file + " is UTF-16; save it as UTF-8";
        return false;
    }
    if (bytes.compare(0, sizeof kByteOrderMark - 1, kByteOrderMark) == 0) next = sizeof kByteOrderMark - 1;
    return true;
}

bool SettingsText::NextLine(std::string& line, std::string& fault) {
    if (next >= bytes.size()) return false;
    size_t end = bytes.find('\n', next);
    if (end == std::string::npos) end = bytes.size();
    line.assign(bytes, next, end - next);
    next = end + 1;
    ++lineNumber;
    // The limit is the text's: a CR before the LF (a file saved on Windows) is part of the line end.
    const size_t length = !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
    if (length > kMaxLineLength) {
        fault = "line too long (over " + std::to_string(kMaxLineLength) + " characters)";
        return false;
    }
    // A NUL would end the line early for anything that reads it as C text.
    if (line.find('\0') != std::string::npos) {
        const size_t shown = !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
        fault = "a NUL byte in '" + ShownSettingsText(line.substr(0, shown)) + "'";
        return false;
    }
    return true;
}

std::string ShownSettingsText(const std::string& text) {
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
