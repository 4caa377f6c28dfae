#include "converter/fonts/SymbolFaces.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/base/AsciiCase.h"

namespace {

// The Symbol face: every code of 0x20..0x7E and 0xA0..0xFE, as the face
// draws it (Greek letters on the Latin ones, mathematical signs, the pieces
// of tall brackets and braces); 0 where it draws nothing. The arrow
// extenders are drawn as box lines, the angle brackets as the mathematical
// ones, which the wide-coverage face holds.
constexpr char16_t kSymbolLow[95] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B,
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C,
};
constexpr char16_t kSymbolHigh[95] = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x2502, 0x2500, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x27E8, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0x0000, 0x27E9, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD,
};

std::optional<char16_t> SymbolCode(char16_t code) {
  char16_t u = 0;
  if (code >= 0x20 && code <= 0x7E) u = kSymbolLow[code - 0x20];
  if (code >= 0xA0 && code <= 0xFE) u = kSymbolHigh[code - 0xA0];
  if (u == 0) return std::nullopt;
  return u;
}

// Code, Unicode character.
constexpr std::array<std::pair<char16_t, char16_t>, 93> kWingdings = {{
    {0x21, 0x270F},  // pencil
    {0x22, 0x2702},  // scissors
    {0x28, 0x260E},  // telephone
    {0x2A, 0x2709},  // envelope
    {0x37, 0x2328},  // keyboard
    {0x3F, 0x270D},  // writing hand
    {0x41, 0x270C},  // victory hand
    {0x45, 0x261C},  // white left pointing index
    {0x46, 0x261E},  // white right pointing index
    {0x4A, 0x263A},  // smiling face
    {0x4C, 0x2639},  // frowning face
    {0x4E, 0x2620},  // skull and crossbones
    {0x51, 0x2708},  // airplane
    {0x52, 0x263C},  // sun
    {0x54, 0x2744},  // snowflake
    {0x56, 0x271E},  // shadowed white latin cross
    {0x58, 0x2720},  // maltese cross
    {0x59, 0x2721},  // star of david
    {0x5A, 0x262A},  // star and crescent
    {0x5B, 0x262F},  // yin yang
    {0x5D, 0x2638},  // wheel of dharma
    {0x5E, 0x2648},  // aries
    {0x5F, 0x2649},
    {0x60, 0x264A},
    {0x61, 0x264B},
    {0x62, 0x264C},
    {0x63, 0x264D},
    {0x64, 0x264E},
    {0x65, 0x264F},
    {0x66, 0x2650},
    {0x67, 0x2651},
    {0x68, 0x2652},
    {0x69, 0x2653},  // pisces
    {0x6C, 0x25CF},  // black circle
    {0x6D, 0x274D},  // shadowed white circle
    {0x6E, 0x25A0},  // black square
    {0x6F, 0x25A1},  // white square
    {0x71, 0x2751},  // lower right shadowed white square
    {0x72, 0x2752},  // upper right shadowed white square
    {0x73, 0x29EB},  // black medium lozenge, as the black lozenge
    {0x74, 0x29EB},  // black lozenge
    {0x75, 0x25C6},  // black diamond
    {0x76, 0x2756},  // black diamond minus white x
    {0x77, 0x25C6},  // black medium diamond, as the black diamond
    {0x78, 0x2327},  // x in a rectangle box
    {0x7A, 0x2318},  // place of interest sign
    {0x7B, 0x2740},  // white florette
    {0x7C, 0x273F},  // black florette
    {0x7D, 0x275D},  // heavy double turned comma quotation mark
    {0x7E, 0x275E},  // heavy double comma quotation mark
    {0x81, 0x2460},  // circled digit one
    {0x82, 0x2461},
    {0x83, 0x2462},
    {0x84, 0x2463},
    {0x85, 0x2464},
    {0x86, 0x2465},
    {0x87, 0x2466},
    {0x88, 0x2467},
    {0x89, 0x2468},
    {0x8A, 0x2469},  // circled number ten
    {0x8C, 0x2776},  // negative circled digit one
    {0x8D, 0x2777},
    {0x8E, 0x2778},
    {0x8F, 0x2779},
    {0x90, 0x277A},
    {0x91, 0x277B},
    {0x92, 0x277C},
    {0x93, 0x277D},
    {0x94, 0x277E},
    {0x95, 0x277F},  // negative circled number ten
    {0x9E, 0x00B7},  // middle dot
    {0x9F, 0x2022},  // bullet
    {0xA1, 0x25CB},  // white circle
    {0xA4, 0x25C9},  // fisheye
    {0xA5, 0x25CE},  // bullseye
    {0xA7, 0x25AA},  // black small square
    {0xA8, 0x25FB},  // white medium square
    {0xAA, 0x2726},  // four-pointed star
    {0xAB, 0x2605},  // black star
    {0xD8, 0x27A2},  // arrowhead
    {0xDF, 0x2190},  // arrow left
    {0xE0, 0x2192},  // arrow right
    {0xE1, 0x2191},  // arrow up
    {0xE2, 0x2193},  // arrow down
    {0xE8, 0x2794},  // heavy wide-headed arrow
    {0xEF, 0x21E6},  // white arrow left
    {0xF0, 0x21E8},  // white arrow right
    {0xF1, 0x21E7},  // white arrow up
    {0xF2, 0x21E9},  // white arrow down
    {0xFB, 0x2717},  // ballot x
    {0xFC, 0x2714},  // heavy check mark
    {0xFD, 0x2612},  // ballot box with x
    {0xFE, 0x2611},  // ballot box with check
}};

// Webdings: most of its pictures have no character that the wide-coverage
// face holds; these do (the media keys as the nearest shapes it has).
constexpr std::array<std::pair<char16_t, char16_t>, 17> kWebdings = {{
    {0x33, 0x25C0},  // black left-pointing triangle
    {0x34, 0x25B6},  // black right-pointing triangle
    {0x35, 0x25B2},  // black up-pointing triangle
    {0x36, 0x25BC},  // black down-pointing triangle
    {0x3B, 0x2016},  // pause: double vertical line
    {0x3C, 0x25A0},  // stop: black square
    {0x3D, 0x25CF},  // record: black circle
    {0x61, 0x2714},  // heavy check mark
    {0x63, 0x25A1},  // white square
    {0x67, 0x25A0},  // black square
    {0x6E, 0x25CF},  // black circle
    {0x72, 0x2716},  // cancellation: heavy multiplication x
    {0x79, 0x2296},  // circled minus
    {0x7C, 0x007C},  // vertical line
    {0x98, 0x272F},  // pinwheel star
    {0xD9, 0x2601},  // cloud
    {0xE9, 0x267F},  // wheelchair symbol
}};

// StarBats, the symbol face of the office suite whose files set their
// bullets in it: the bullets and marks such files use.
constexpr std::array<std::pair<char16_t, char16_t>, 16> kStarBats = {{
    {0x22, 0x25CF},  // black circle
    {0x24, 0x25A0},  // black square
    {0x25, 0x25A1},  // white square
    {0x27, 0x2751},  // lower right shadowed white square
    {0x28, 0x2752},  // upper right shadowed white square
    {0x2C, 0x2756},  // black diamond minus white x
    {0x2F, 0x27A2},  // three-d top-lighted arrowhead
    {0x31, 0x2794},  // heavy wide-headed arrow
    {0x39, 0x2713},  // check mark
    {0x3A, 0x2714},  // heavy check mark
    {0x43, 0x25C6},  // black diamond
    {0x95, 0x2022},  // bullet
    {0x96, 0x2013},  // en dash
    {0x97, 0x2014},  // em dash
    {0xB5, 0x2192},  // arrow right
    {0xD5, 0x2663},  // club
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
  if (platform::base::EqualsNoCase(face, u"Symbol")) return SymbolCode(code);
  if (platform::base::EqualsNoCase(face, u"Wingdings")) return Find(kWingdings, code);
  if (platform::base::EqualsNoCase(face, u"Webdings")) return Find(kWebdings, code);
  if (platform::base::EqualsNoCase(face, u"StarBats")) return Find(kStarBats, code);
  if (IsDingbatFace(face)) return Dingbat(code);
  return std::nullopt;
}

bool IsSymbolFace(std::u16string_view face) {
  return platform::base::EqualsNoCase(face, u"Symbol") || platform::base::EqualsNoCase(face, u"Wingdings") ||
         platform::base::EqualsNoCase(face, u"Webdings") || platform::base::EqualsNoCase(face, u"StarBats") ||
         IsDingbatFace(face);
}
