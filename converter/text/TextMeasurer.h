#pragma once
// How the static text layout measures its pieces: the sizes of a text in a
// FontSpec (height in points) in twips, and whether a font covers a
// character. The GDI measurer asks the installed fonts; tests put a font of
// known advances in its place.
#include <cstdint>
#include <string_view>

#include "converter/fonts/FontSpec.h"
#include "converter/fonts/StaticTextMeasure.h"

class SwfShape;

class TextMeasurer {
public:
  virtual ~TextMeasurer() = default;
  virtual TextSize Measure(const FontSpec& spec, std::u16string_view text) const = 0;
  virtual bool Covers(const FontSpec& spec, char16_t code) const = 0;
};

// The installed fonts through the font object of converter/fonts: the box
// of the text's outlines at an em of 4096, scaled to the FontSpec's size.
class GdiTextMeasurer : public TextMeasurer {
public:
  TextSize Measure(const FontSpec& spec, std::u16string_view text) const override;
  bool Covers(const FontSpec& spec, char16_t code) const override;
};

const TextMeasurer& DefaultTextMeasurer();

// The outline (em 1024) of one character into `glyph` and its advance
// (Shape::GetGDIInfo).
void GetGDIInfo(uint16_t code, FontSpec& spec, int16_t& advance, SwfShape* glyph, int32_t flag);
