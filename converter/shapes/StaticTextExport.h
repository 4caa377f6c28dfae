#pragma once
// What the static text export of shapes measures and draws glyphs with:
// the installed fonts unless a test puts a font of known advances in their
// place. The setting is process-wide, like the conversion itself.
#include <functional>
#include <string>
#include <vector>

#include "converter/fonts/StaticTextItem.h"
#include "converter/text/SharedFonts.h"
#include "converter/text/TextMeasurer.h"

class Shape;

struct StaticTextServices {
  const TextMeasurer* measurer = nullptr;  // null: the installed fonts
  GlyphSource glyphs;                      // empty: Shape::GetGDIInfo
  // Told of every text once it is laid out (checks of the styles the export
  // resolves): the shape, its text after field substitution and the pieces
  // in text order, bullets apart. Empty: nobody is told.
  std::function<void(const Shape&, const std::u16string&, const std::vector<const StaticTextItem*>&)> laidOut;
};

void SetStaticTextServices(StaticTextServices services);
const StaticTextServices& GetStaticTextServices();
