/*
 * Passes the layout's questions about text size and character coverage on to the font functions,
 * and fetches single glyph outlines.
 */
#include "converter/text/TextMeasurer.h"

#include "converter/base/WException.h"
#include "converter/fonts/CFlashFontObj.h"
#include "converter/reader/Shape.h"
#include "converter/swf/SwfShapeTags.h"

TextSize GdiTextMeasurer::Measure(const FontSpec& spec, std::u16string_view text) const {
  return MeasureStaticText(spec, text);
}

bool GdiTextMeasurer::Covers(const FontSpec& spec, char16_t code) const {
  // The check works on a copy, so nothing it does to the spec reaches the caller.
  FontSpec copy = spec;
  return FontCoversText(copy, code);
}

const TextMeasurer& DefaultTextMeasurer() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const GdiTextMeasurer measurer;
  return measurer;
}

void GetGDIInfo(uint16_t code, FontSpec& spec, int16_t& advance, SwfShape* glyph, int32_t flag) {
  Guarded("Shape::GetGDIInfo", [&] {
    CFlashFontObj font;
    (void)flag;                                            // the font object has no use for it
    advance = font.GetGlyphData(spec, code, true, glyph);  // always a wide character
  });
}
