#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The framework's text object: built from zero-terminated text or copied.
class String {
public:
    String();
    String(const char* text);
    String(const String& other);
    String& operator=(const String& other);
    virtual ~String();

    const char* GetText() const { return text.c_str(); }
    int GetLength() const { return static_cast<int>(text.size()); }
    bool IsEmpty() const { return text.empty(); }
    bool operator==(const char* other) const;
    bool operator==(const String& other) const { return text == other.text; }

private:
    std::string text;
};

// 'A' to 'Z' lowered; every other byte, UTF-8's included, as it is.
char AsciiLower(char c);

// Where the folder part of a path ends: the index of its last '/' or '\\' (both
// systems' separators), or std::string_view::npos when it has none.
size_t LastPathSeparator(std::string_view path);
