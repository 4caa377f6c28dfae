// Small text helpers: replace-all, comparisons of 8-bit texts as characters
// of the active code page, affix tests ignoring case, number formatting,
// URL cutting and joining, and the build date as sortable text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/AsciiCase.h"

// Replaces every occurrence of search, searching again from the start after
// each replacement (so "aa" -> "a" turns "aaaa" into "a"). An empty search
// text leaves the text as it is; a replacement that holds the search text
// (where searching from the start would never end) is done in one pass from
// left to right instead.
std::u16string ReplaceAll(const std::u16string& text, const std::u16string& search,
                          const std::u16string& replacement);
std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement);
std::string ReplaceAllText(const std::string& text, const std::string& search,
                           const std::string& replacement);

// The text with the five characters XML gives meaning to (& < > " ') written
// as entities, for element text and attribute values alike (standard XML,
// unlike the house escaping of Encoding.h, which adds its own entities).
std::u16string XmlEscapeStandard(const std::u16string& text);

// A value for an attribute in double quotes: & < > " as entities and the
// control characters as character references, so that a value can neither
// end the attribute nor break the file.
std::u16string XmlAttributeEscape(const std::u16string& text);

// Equal texts, ASCII letters compared without case (names, extensions,
// switches: other characters must match exactly); ASCII-only case folding
// of characters and texts.
using platform::base::AsciiLower;
using platform::base::EqualsNoCase;

// 0 when equal, else -1 or 1 by the first differing character. Two-byte
// characters of the active code page are compared whole; case folding
// applies to single-byte letters. A null pointer counts as an empty text.
int CompareText(const char* a, const char* b);
int CompareTextNoCase(const char* a, const char* b);

bool StartsWithNoCase(const std::string& text, const std::string& prefix);
bool EndsWithNoCase(const std::string& text, const std::string& suffix);
bool MatchAffixNoCase(const std::string& text, const std::string& affix, bool atStart);

// value in base 10, 16 (lowercase) or 8 (other bases give 10), padded on the
// left with fill up to width unless width is -1. Like the runtime library,
// bases other than 10 show a negative value as its 32-bit pattern.
std::string NumberToText(int32_t value, int base, int width, char fill);

std::string CutAtFirstDot(const std::string& text);
std::string StripUrlQueryAndFragment(const std::string& url);
std::string CombineUrl(const std::string& base, const std::string& relative);

// The build date of this library as "YYYYMMDD".
std::string GetBuildDateText();
// The same from a date in the compiler's form "Apr 11 2007" (the day may be
// padded with a blank, as in "Apr  1 2007").
std::string BuildDateTextFrom(const std::string& compilerDate);
