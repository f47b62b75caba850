#include "RewriteSettings.h"
#include <algorithm>
#include "ReadPlatformFile.h"
#include "SettingsText.h"

namespace {

const std::string kByteOrderMark = "\xEF\xBB\xBF";
const char* const kBlanks = " \t";

struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n" or none (the last line)
};

std::vector<Line> SplitLines(const std::string& bytes, size_t from) {
    std::vector<Line> lines;
    while (from < bytes.size()) {
        size_t end = bytes.find('\n', from);
        Line line;
        if (end == std::string::npos) {
            line.text = bytes.substr(from);
            from = bytes.size();
        } else {
            const bool crlf = end > from && bytes[end - 1] == '\r';
            line.text = bytes.substr(from, end - from - (crlf ? 1 : 0));
            line.end = crlf ? "\r\n" : "\n";
            from = end + 1;
        }
        lines.push_back(line);
    }
    return lines;
}

// As the reader counts a line: without a CR at its end, which belongs to the line end.
bool SpoiltBytes(const Line& line) {
    const size_t length = line.text.size() - (!line.text.empty() && line.text.back() == '\r' ? 1 : 0);
    return line.text.find('\0') != std::string::npos || length > SettingsText::kMaxLineLength;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The key of a "key = value" line, empty for a blank or comment line and one without '='.
std::string KeyOf(const std::string& text) {
    const std::string code = text.substr(0, text.find('#'));
    const size_t equals = code.find('=');
    return equals == std::string::npos ? std::string() : Trimmed(code.substr(0, equals));
}

// The line with its value replaced by value, the spacing around it and a comment after it kept.
std::string WithValue(const std::string& text, const std::string& value) {
    const size_t equals = text.find('=');
    const size_t comment = std::min(text.find('#'), text.size());
    size_t first = text.find_first_not_of(kBlanks, equals + 1);
    if (first == std::string::npos || first > comment) first = comment;
    size_t last = first;
    for (size_t i = first; i < comment; ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r') last = i + 1;
    // A value that was missing gets a blank on either side it touches.
    const std::string before = first == equals + 1 && first == comment ? " " : "";
    const std::string after = last == first && last < text.size() && text[last] == '#' ? " " : "";
    return text.substr(0, first) + before + value + after + text.substr(last);
}

// A line the reader refuses, kept for the user to see as a comment: what made it unreadable as
// a line (a NUL byte, its length) goes.
std::string SetAside(const std::string& text) {
    std::string kept = text;
    kept.erase(std::remove(kept.begin(), kept.end(), '\0'), kept.end());
    kept = "# " + kept;
    if (kept.size() > SettingsText::kMaxLineLength) kept.resize(SettingsText::kMaxLineLength);
    return kept;
}

}  // namespace

std::string RewriteSettings(const std::string& bytes, const std::vector<const Option*>& shown,
                            const PlatformSettings& settings, const std::string& newFileComment,
                            const std::string& newLineEnd) {
    const bool marked = bytes.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0;
    std::vector<Line> lines = SplitLines(bytes, marked ? kByteOrderMark.size() : 0);
    // Lines the file gains end as its own lines do.
    std::string lineEnd = newLineEnd;
    for (const Line& line : lines) {
        if (!line.end.empty()) {
            lineEnd = line.end;
            break;
        }
    }
    if (lines.empty()) lines.push_back({"# " + newFileComment, lineEnd});
    std::vector<bool> present(shown.size(), false);
    for (Line& line : lines) {
        const std::string key = KeyOf(line.text);
        const auto found = std::find_if(shown.begin(), shown.end(), [&](const Option* o) { return key == o->key; });
        if (found != shown.end()) {
            const size_t index = static_cast<size_t>(found - shown.begin());
            const std::string value = ValueText(**found, GetOption(**found, settings));
            present[index] = true;
            Line rewritten{WithValue(line.text, value), line.end};
            line.text = SpoiltBytes(line) || SpoiltBytes(rewritten) ? key + " = " + value : rewritten.text;
            continue;
        }
        PlatformSettings scratch;
        std::string fault;
        if (SpoiltBytes(line) || !ReadSettingsLine(line.text, scratch, fault)) line.text = SetAside(line.text);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        if (present[i]) continue;
        // The line before gets the end it lacked.
        if (lines.back().end.empty()) lines.back().end = lineEnd;
        const std::string value = ValueText(*shown[i], GetOption(*shown[i], settings));
        lines.push_back({std::string(shown[i]->key) + " = " + value, lineEnd});
    }
    std::string out = marked ? kByteOrderMark : std::string();
    for (const Line& line : lines) out += line.text + line.end;
    // A file of almost nothing but faulty lines can outgrow what the reader takes once they are
    // comments: then only the shown keys are kept, in a new file.
    if (out.size() > SettingsText::kMaxFileSize)
        return RewriteSettings("", shown, settings, newFileComment, newLineEnd);
    return out;
}
