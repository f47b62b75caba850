/*
 * Converts between UTF-8 and UTF-16 in two passes: the first system call validates and measures
 * the text, the second fills a string of that size. Null or malformed input returns false before
 * the output is touched.
 */
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "WideText.h"

bool WideFromUtf8(const char* text, std::wstring& wide) {
    if (text == nullptr) return false;
    // The lengths count the terminating zero.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (length <= 0) return false;
    wide.assign(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &wide[0], length) != length) return false;
    // Drops the terminator the call wrote: "abc" measures 4 and ends at 3, empty text 1 and 0.
    wide.resize(static_cast<size_t>(length) - 1);
    return true;
}

bool Utf8FromWide(const wchar_t* wide, std::string& text) {
    if (wide == nullptr) return false;
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return false;
    text.assign(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, &text[0], length, nullptr, nullptr) != length)
        return false;
    text.resize(static_cast<size_t>(length) - 1);
    return true;
}
