#pragma once
// A font description in the shape of a Windows LOGFONT: what text records
// and metafiles say about the font a text is drawn with.
#include <cstdint>
#include <string>

struct FontSpec {
  std::int16_t height = 0;  // negative: character height; positive: cell height
  std::int16_t width = 0;
  std::int16_t escapement = 0;   // tenths of a degree
  std::int16_t orientation = 0;  // tenths of a degree
  std::int16_t weight = 400;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::string faceName;      // 8-bit text
  std::u16string faceNameW;  // UTF-16 text
  // What static text adds to the description of a piece of text.
  std::int16_t script = 0;      // percent: above 0 superscript, below 0 subscript
  std::uint16_t fontIndex = 0;  // number of the font in the presentation's font list
  std::uint8_t shadow = 0;      // character shadow
  // Copying duplicates every field and both names.
  bool operator==(const FontSpec&) const = default;
};
