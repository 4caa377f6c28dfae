#include "converter/text/TextMeasurer.h"

#include <cmath>
#include <string>

#include "converter/base/WException.h"
#include "converter/fonts/CFlashFontObj.h"
#include "converter/fonts/StaticTextItem.h"
#include "converter/reader/Shape.h"
#include "converter/swf/SwfShapeTags.h"

TextSize GdiTextMeasurer::Measure(const FontSpec& spec, std::u16string_view text) const {
  FontSpec probe = spec;
  const double points = spec.height;
  probe.height = -4096;
  std::u16string copy(text);
  CFlashFontObj font;
  font.GetTextBounds(probe, copy.c_str(), nullptr, true);
  const OutlineState& s = GetOutlineState();
  return TextSize{points * (s.maxX - s.minX) * kTwipsPerPointPerEm4096,
                  points * (s.maxY - s.minY) * kTwipsPerPointPerEm4096};
}

bool GdiTextMeasurer::Covers(const FontSpec& spec, char16_t code) const {
  FontSpec copy = spec;
  return FontCoversText(copy, code);
}

const TextMeasurer& DefaultTextMeasurer() {
  static const GdiTextMeasurer measurer;
  return measurer;
}

void Shape::SetStaticStrWH(StaticTextItem* item, int32_t narrow) {
  Guarded("Shape::SetStaticStrWH", [&] {
    if (!item || !item->font) throw WException("The text has no font", "", "Shape::SetStaticStrWH", 0);
    std::u16string text = item->text;
    if (narrow) {
      // 8-bit text kept one character a unit: its bytes are its codes.
      for (auto& c : text) c = char16_t(c & 0xFF);
    }
    TextSize size = DefaultTextMeasurer().Measure(*item->font, text);
    item->width = size.width, item->height = size.height;
  });
}

void Shape::GetGDIInfo(uint16_t code, FontSpec& spec, int16_t& advance, SwfShape* glyph, int32_t flag) {
  Guarded("Shape::GetGDIInfo", [&] {
    CFlashFontObj font;
    (void)flag;                                            // the font object has no use for it
    advance = font.GetGlyphData(spec, code, true, glyph);  // always a wide character
  });
}
