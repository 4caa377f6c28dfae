// Text encodings shared by every deliverable: percent-encoding for URLs
// (UTF-8 above the 8-bit range), the decoders, XML escaping, a test for
// characters outside Latin-1, smart-quote folding, line-break removal and
// hex text. Pure functions, safe from any thread.
//
// Each operation has a UTF-16 form and an 8-bit form; unless said otherwise
// the 8-bit form widens its text with the active code page, runs the UTF-16
// form and narrows the result again. Encoders stop at a zero code unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// "%" and two uppercase hex digits of value (0-255).
std::string PercentEscapeChar(unsigned value);
// True when "%" and two hex digits (either case) stand at pos, all before end.
bool IsPercentHexEscape(const char16_t* pos, const char16_t* end);
bool IsPercentHexEscape(const char* pos, const char* end);
// The byte of two hex digits, the first high (either case; non-digits count 0).
int HexPairValue(char16_t high, char16_t low);
// Number of leading one bits of a byte, at most 6.
int Utf8SequenceLength(uint8_t byte);

std::u16string UrlEscape(const std::u16string& text);
std::string UrlEscape(const std::string& text);
std::u16string UrlUnescape(const std::u16string& text);
std::string UrlUnescape(const std::string& text);

std::u16string UrlEncodeUtf8(const std::u16string& text);
std::string UrlEncodeUtf8(const std::string& text);
std::string UrlEncodeUtf8(const char* text);
std::u16string UrlDecodeUtf8(const std::u16string& text);
std::string UrlDecodeUtf8(const std::string& text);
std::string UrlDecodeUtf8(const char* text);

std::u16string XmlEscape(const std::u16string& text);
std::string XmlEscape(const std::string& text);
// Inverts XmlEscape for every text: the table's entities and numeric
// character references ("&#xe9;", "&#233;") are decoded; "+" stays.
std::u16string XmlUnescape(const std::u16string& text);
std::string XmlUnescape(const std::string& text);

bool IsCp1252Punctuation(char16_t c);
// True when the text holds a code unit above 0xFF that is not typographic
// punctuation excused by allowPunctuation. The 8-bit form answers false.
bool HasCharsAboveLatin1(const std::u16string& text, bool allowPunctuation);
bool HasCharsAboveLatin1(const std::string& text, bool allowPunctuation);

// 0x92 (the right single quotation mark of Windows-1252) becomes "'".
char16_t FoldSmartQuote(char16_t c);
char FoldSmartQuote(char c);
std::u16string FoldSmartQuotes(const std::u16string& text);
std::string FoldSmartQuotes(const std::string& text);

// Removes vertical tabs, line feeds and carriage returns.
std::u16string StripLineBreaks(const std::u16string& text);
std::string StripLineBreaks(const std::string& text);

// Uppercase hex digits, a blank before every group of groupSize bytes
// (none when groupSize <= 0).
std::string BytesToHexText(const uint8_t* bytes, size_t count, int groupSize);
// The text's bytes (low byte of each code unit first) as hex digits.
std::u16string Utf16TextToHexText(const char16_t* text, size_t length);
