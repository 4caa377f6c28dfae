#pragma once
// What the static text export of shapes measures and draws glyphs with:
// the installed fonts unless a test puts a font of known advances in their
// place. The setting is process-wide, like the conversion itself.
#include "converter/text/SharedFonts.h"
#include "converter/text/TextMeasurer.h"

struct StaticTextServices {
  const TextMeasurer* measurer = nullptr;  // null: the installed fonts
  GlyphSource glyphs;                      // empty: Shape::GetGDIInfo
};

void SetStaticTextServices(StaticTextServices services);
const StaticTextServices& GetStaticTextServices();
