/*
 * Wraps a std::string so that a null C string becomes empty text, and adds small ASCII and path
 * helpers.
 */
#include "tarn/String.h"
#include <cstring>

String::String() = default;
String::String(const char* t) : text(t ? t : "") {}
String::String(const String& other) = default;
String& String::operator=(const String& other) = default;
String::~String() = default;

// Null equals no String, not even an empty one.
bool String::operator==(const char* other) const { return other && text == other; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

size_t LastPathSeparator(std::string_view path) { return path.find_last_of("/\\"); }
