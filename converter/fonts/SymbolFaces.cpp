#include "converter/fonts/SymbolFaces.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/base/AsciiCase.h"

namespace {

// Code, Unicode character.
constexpr std::array<std::pair<char16_t, char16_t>, 14> kSymbol = {{
    {0xB7, 0x2022},  // bullet
    {0xA8, 0x2663},  // club
    {0xA9, 0x2666},  // diamond
    {0xAA, 0x2665},  // heart
    {0xAB, 0x2660},  // spade
    {0xAE, 0x2192},  // arrow right
    {0xDE, 0x21D2},  // double arrow right
    {0xE0, 0x25CA},  // lozenge
    {0x2D, 0x2212},  // minus
    {0x2A, 0x2217},  // asterisk
    {0xB0, 0x00B0},  // degree
    {0xC4, 0x2297},  // circled times
    {0xC5, 0x2295},  // circled plus
    {0xD6, 0x221A},  // square root
}};

constexpr std::array<std::pair<char16_t, char16_t>, 30> kWingdings = {{
    {0x45, 0x261C},  // white left pointing index
    {0x46, 0x261E},  // white right pointing index
    {0x4A, 0x263A},  // smiling face
    {0x4C, 0x2639},  // frowning face
    {0x6C, 0x25CF},  // black circle
    {0x6D, 0x274D},  // shadowed white circle
    {0x6E, 0x25A0},  // black square
    {0x6F, 0x25A1},  // white square
    {0x71, 0x2751},  // lower right shadowed white square
    {0x72, 0x2752},  // upper right shadowed white square
    {0x73, 0x29EB},  // black lozenge
    {0x74, 0x29EB},  // black lozenge
    {0x75, 0x25C6},  // black diamond
    {0x76, 0x2756},  // black diamond minus white x
    {0x77, 0x25C6},  // black medium diamond, as the black diamond
    {0x78, 0x2327},  // x in a rectangle box
    {0x9F, 0x2022},  // bullet
    {0xA1, 0x25CB},  // white circle
    {0xA7, 0x25AA},  // black small square
    {0xA8, 0x25FB},  // white medium square
    {0xAA, 0x2726},  // four-pointed star
    {0xAB, 0x2605},  // black star
    {0xD8, 0x27A2},  // arrowhead
    {0xDF, 0x2190},  // arrow left
    {0xE0, 0x2192},  // arrow right
    {0xE8, 0x2794},  // heavy wide-headed arrow
    {0xF0, 0x21E8},  // white arrow right
    {0xFB, 0x2717},  // ballot x
    {0xFC, 0x2714},  // heavy check mark
    {0xFD, 0x2612},  // ballot box with x
}};

constexpr std::array<std::pair<char16_t, char16_t>, 8> kWebdings = {{
    {0x33, 0x25C0},  // black left-pointing triangle
    {0x34, 0x25B6},  // black right-pointing triangle
    {0x35, 0x25B2},  // black up-pointing triangle
    {0x36, 0x25BC},  // black down-pointing triangle
    {0x61, 0x2714},  // heavy check mark
    {0x72, 0x2716},  // heavy multiplication x
    {0x3D, 0x25A0},  // black square
    {0x6E, 0x25CF},  // black circle
}};

// The dingbat faces ("Monotype Sorts", "Zapf Dingbats"): Unicode's
// Dingbats block follows their order, but for the characters that were in
// Unicode before it.
constexpr std::array<std::pair<char16_t, char16_t>, 14> kDingbatExceptions = {{
    {0x25, 0x260E},  // black telephone
    {0x2A, 0x261B},  // black right pointing index
    {0x2B, 0x261E},  // white right pointing index
    {0x48, 0x2605},  // black star
    {0x6C, 0x25CF},  // black circle
    {0x6E, 0x25A0},  // black square
    {0x73, 0x25B2},  // black up-pointing triangle
    {0x74, 0x25BC},  // black down-pointing triangle
    {0x75, 0x25C6},  // black diamond
    {0x77, 0x25D7},  // right half black circle
    {0xD5, 0x2192},  // arrow right
    {0xD6, 0x2194},  // left right arrow
    {0xD7, 0x2195},  // up down arrow
    {0xA8, 0x2663},  // club
}};

constexpr std::u16string_view kDingbatFaces[] = {u"Monotype Sorts", u"Zapf Dingbats", u"ZapfDingbats",
                                                 u"ITC Zapf Dingbats"};

bool IsDingbatFace(std::u16string_view face) {
  for (std::u16string_view f : kDingbatFaces)
    if (platform::base::EqualsNoCase(face, f)) return true;
  return false;
}

std::optional<char16_t> Dingbat(char16_t code) {
  for (auto [from, to] : kDingbatExceptions)
    if (from == code) return to;
  if (code >= 0x21 && code <= 0x7E) return char16_t(0x2700 + code - 0x20);
  if (code >= 0x80 && code <= 0x8D) return char16_t(0x2768 + code - 0x80);  // ornamental brackets
  if (code >= 0xA1 && code <= 0xA7) return char16_t(0x2761 + code - 0xA1);
  if (code == 0xA9) return u'\u2666';  // diamond
  if (code == 0xAA) return u'\u2665';  // heart
  if (code == 0xAB) return u'\u2660';  // spade
  if (code >= 0xAC && code <= 0xB5) return char16_t(0x2460 + code - 0xAC);  // circled digits
  if (code >= 0xB6 && code <= 0xFE && code != 0xF0) return char16_t(0x2776 + code - 0xB6);
  return std::nullopt;
}

template <size_t N>
std::optional<char16_t> Find(const std::array<std::pair<char16_t, char16_t>, N>& table, char16_t code) {
  for (auto [from, to] : table)
    if (from == code) return to;
  return std::nullopt;
}

}  // namespace

std::optional<char16_t> MapSymbolBullet(std::u16string_view face, char16_t code) {
  if (code >= 0xF000 && code < 0xF100) code = char16_t(code - 0xF000);
  if (platform::base::EqualsNoCase(face, u"Symbol")) return Find(kSymbol, code);
  if (platform::base::EqualsNoCase(face, u"Wingdings")) return Find(kWingdings, code);
  if (platform::base::EqualsNoCase(face, u"Webdings")) return Find(kWebdings, code);
  if (IsDingbatFace(face)) return Dingbat(code);
  return std::nullopt;
}

bool IsSymbolFace(std::u16string_view face) {
  return platform::base::EqualsNoCase(face, u"Symbol") || platform::base::EqualsNoCase(face, u"Wingdings") ||
         platform::base::EqualsNoCase(face, u"Webdings") || IsDingbatFace(face);
}
