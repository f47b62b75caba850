#pragma once
#include <cstddef>
#include <string>

// The bytes of a settings file (platform.cfg, or any other the framework reads) as lines, checked
// before any line is parsed: the file is read whole, without waiting on it, and only when it is
// a regular file of a settings file's size, in an 8-bit text (UTF-8 or ASCII).
class SettingsText {
public:
    // Far beyond any settings file: a larger one is something else under that name.
    static constexpr size_t kMaxFileSize = 64 * 1024;
    // The longest line, without its line end.
    static constexpr size_t kMaxLineLength = 1022;

    // Reads the file name. False when it cannot be read as settings (missing, unreadable, not a
    // regular file, too large, UTF-16), with fault the whole line that says why, without its line
    // end ("platform.cfg is not a regular file").
    bool Read(const char* name, std::string& fault);

    // The next line, without its line end (a UTF-8 byte-order mark before the first is skipped).
    // False at the end of the text, and at a line its bytes spoil (a NUL byte, a line too long),
    // with fault what is wrong with it; LineNumber is that line's.
    bool NextLine(std::string& line, std::string& fault);
    int LineNumber() const { return lineNumber; }
    // The whole file as read, byte-order mark included.
    const std::string& Bytes() const { return bytes; }

private:
    std::string bytes;
    size_t next = 0;
    int lineNumber = 0;
};

// The file's own text as a line of the log can show it: a control byte or one outside ASCII
// would reach the terminal as it is (an escape sequence, half a character), so it is written as
// \xHH (a NUL as \x00).
std::string ShownSettingsText(const std::string& text);

// name made whole against the working directory (name itself when it cannot be), in UTF-8.
std::string WholePath(const std::string& name);
