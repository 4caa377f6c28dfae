// Conversions between UTF-16 text and the 8-bit code pages the suite meets:
// the active code page of the process (Windows-1252 unless set otherwise)
// and the code pages a metafile's character sets need (874, 932, 936, 949,
// 950, 1250-1258). A character that cannot be mapped becomes "?".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::codepage {

constexpr int kWindows1252 = 1252;
constexpr int kUtf8 = 65001;

// The active 8-bit code page. It starts as the number in the environment
// variable FENWRIGHT_CODEPAGE when that names a supported code page, else
// 1252. Tests and callers may change it for the whole process.
int ActiveCodePage();
void SetActiveCodePage(int codePage);

// True for the code pages above and UTF-8.
bool IsSupported(int codePage);

// True when the code page uses two bytes for some characters.
bool IsDoubleByte(int codePage);

// True when the byte begins a two-byte character in the code page.
bool IsLeadByte(int codePage, uint8_t byte);

// 8-bit text to UTF-16. Bytes without a mapping become "?". An unsupported
// code page is taken as 1252.
std::u16string ToUtf16(std::string_view text, int codePage);
inline std::u16string ToUtf16(std::string_view text) { return ToUtf16(text, ActiveCodePage()); }

// UTF-16 to 8-bit text. Characters without a mapping become "?"; when
// lossy is given it tells whether that happened.
std::string FromUtf16(std::u16string_view text, int codePage, bool* lossy = nullptr);
inline std::string FromUtf16(std::u16string_view text) { return FromUtf16(text, ActiveCodePage()); }

// What the UTF-8 conversions make of text that is not well-formed.
enum class Malformed {
  // U+FFFD for each byte that begins no complete, valid sequence and for
  // each lone surrogate.
  kReplace,
  // Nothing is refused, as the Flash player reads and writes text: a
  // sequence is taken by its lead byte alone (the bytes after it are not
  // checked, overlong forms and surrogates are kept), a byte that begins
  // no complete sequence stands for the character of its own value, and a
  // lone surrogate is written as the three bytes of its value.
  kPassThrough,
};

// Whether the bytes are well-formed UTF-8: every sequence complete, none
// overlong, no surrogate, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view text);

// UTF-8 both ways.
std::u16string Utf8ToUtf16(std::string_view text, Malformed malformed = Malformed::kReplace);
std::string Utf16ToUtf8(std::u16string_view text, Malformed malformed = Malformed::kReplace);

}  // namespace platform::codepage
