#include "tarn/String.h"
#include <cstring>

String::String() = default;
String::String(const char* t) : text(t ? t : "") {}
String::String(const String& other) = default;
String& String::operator=(const String& other) = default;
String::~String() = default;

bool String::operator==(const char* other) const { return other && text == other; }
