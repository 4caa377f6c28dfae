#include "converter/fonts/StaticTextMeasure.h"

#include <string>

#include "converter/base/WException.h"
#include "converter/fonts/CFlashFontObj.h"
#include "converter/fonts/StaticTextItem.h"
#include "converter/reader/Shape.h"

TextSize MeasureStaticText(const FontSpec& spec, std::u16string_view text) {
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

// Defined beside the measure rather than with the rest of the text export:
// the metafile interpreter, below the text layer, measures its texts here too.
void Shape::SetStaticStrWH(StaticTextItem* item, int32_t narrow) {
  Guarded("Shape::SetStaticStrWH", [&] {
    if (!item || !item->font) throw WException("The text has no font", "", "Shape::SetStaticStrWH", 0);
    std::u16string text = item->text;
    if (narrow) {
      // 8-bit text kept one character a unit: its bytes are its codes.
      for (auto& c : text) c = char16_t(c & 0xFF);
    }
    TextSize size = MeasureStaticText(*item->font, text);
    item->width = size.width, item->height = size.height;
  });
}
