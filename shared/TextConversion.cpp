/*
 * Carries text between UTF-16, the active code page and UTF-8 through the code page library. The
 * pointer forms turn null into an empty string before anything is read, while the code page forms
 * for strings pass c_str() on, so their text ends at the first zero.
 */
#include "shared/TextConversion.h"

#include "platform/codepage/CodePage.h"

namespace cp = platform::codepage;

std::u16string AnsiCharsToWide(const char* text) { return text ? cp::ToUtf16(text) : std::u16string(); }

std::u16string AnsiToWide(const std::string& text) {
  // Like the system conversion, the text ends at its first zero byte.
  return cp::ToUtf16(std::string_view(text.c_str()));
}

std::string WideCharsToAnsi(const char16_t* text) {
  return text ? cp::FromUtf16(std::u16string_view(text)) : std::string();
}

std::string WideToAnsi(const std::u16string& text) {
  return cp::FromUtf16(std::u16string_view(text.c_str()));
}

std::u16string ToWString(const void* text, int isWide) {
  if (!text) return {};
  if (isWide) return std::u16string(static_cast<const char16_t*>(text));
  return AnsiCharsToWide(static_cast<const char*>(text));
}

std::string ToAString(const void* text, int isWide) {
  if (!text) return {};
  if (isWide) return WideCharsToAnsi(static_cast<const char16_t*>(text));
  // Already 8-bit, so the bytes are copied without any conversion.
  return std::string(static_cast<const char*>(text));
}

// Characters that the code page lacks are replaced on the way out and stay replaced.
std::u16string AnsiSafeWide(const std::u16string& text) { return AnsiToWide(WideToAnsi(text)); }

std::string WideToUtf8(const std::u16string& text) { return cp::Utf16ToUtf8(text); }

std::u16string Utf8ToWide(const std::string& text) { return cp::Utf8ToUtf16(text); }
