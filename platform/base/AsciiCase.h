// Case of ASCII letters only, for 8-bit and UTF-16 text: names, switches,
// extensions and schemes. Every other character, any byte or code unit
// above 0x7F among them, is left as it is and compared exactly.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform::base {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }
constexpr char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c; }
constexpr char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c; }

inline std::string AsciiLower(std::string s) {
  for (char& c : s) c = AsciiLower(c);
  return s;
}

inline std::u16string AsciiLower(std::u16string s) {
  for (char16_t& c : s) c = AsciiLower(c);
  return s;
}

inline std::string AsciiUpper(std::string s) {
  for (char& c : s) c = AsciiUpper(c);
  return s;
}

inline std::u16string AsciiUpper(std::u16string s) {
  for (char16_t& c : s) c = AsciiUpper(c);
  return s;
}

namespace detail {
template <class C>
int CompareNoCase(std::basic_string_view<C> a, std::basic_string_view<C> b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = std::make_unsigned_t<C>(AsciiLower(a[i])), y = std::make_unsigned_t<C>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
}  // namespace detail

// Below 0 when a sorts first, 0 when the texts are equal, above 0 else. The
// letters compare as lower case, the rest by their unsigned value; a text
// that is the start of the other sorts first.
inline int CompareNoCase(std::string_view a, std::string_view b) { return detail::CompareNoCase(a, b); }
inline int CompareNoCase(std::u16string_view a, std::u16string_view b) { return detail::CompareNoCase(a, b); }

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

inline bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

inline bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

inline bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The case of the letters of Latin-1 as well (A-Z and U+00C0-U+00DE but the
// multiplication sign, with their small forms): how the names of settings
// keys, paths and compound-file entries compare.
constexpr char16_t Latin1Lower(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? char16_t(c + 32) : c;
}
constexpr char16_t Latin1Upper(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ? char16_t(c - 32) : c;
}

}  // namespace platform::base
