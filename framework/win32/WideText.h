#pragma once
#include <string>

// The system's strings are UTF-8; Windows' wide calls take UTF-16. The ANSI calls would pass
// through the code page, which cannot spell every folder a user may have. Both are false on
// text that is not valid in its encoding.
bool WideFromUtf8(const char* text, std::wstring& wide);
bool Utf8FromWide(const wchar_t* wide, std::string& text);
