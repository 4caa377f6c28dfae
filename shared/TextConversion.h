// Conversions between wide (UTF-16) text and 8-bit text in the active code
// page. Exported entries take their texts as an untyped pointer and a
// wide-text flag; ToWString and ToAString turn such a pair into a string.
// Characters the code page cannot hold become "?". A null pointer gives an
// empty string.
#pragma once

#include <string>

std::u16string AnsiCharsToWide(const char* text);
std::u16string AnsiToWide(const std::string& text);
std::string WideCharsToAnsi(const char16_t* text);
std::string WideToAnsi(const std::u16string& text);

// isWide != 0: text points to zero-terminated UTF-16; else to 8-bit text.
std::u16string ToWString(const void* text, int isWide);
std::string ToAString(const void* text, int isWide);

// The text as it survives a trip through the active code page.
std::u16string AnsiSafeWide(const std::u16string& text);

// Texts in UTF-8 (XML files, native file names) both ways.
std::string WideToUtf8(const std::u16string& text);
std::u16string Utf8ToWide(const std::string& text);
