// An OfficeArt colour value of a shape as an opaque SWF colour.
#include "converter/base/WException.h"
#include "converter/geometry/PPTColor.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Shape.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"

#include "shared/Encoding.h"
#include "shared/TextConversion.h"
#include "converter/swf/SwfRecords.h"

// Looks a scheme index up through the shape for the given slide and falls back to white when that
// yields no colour, so callers get no sign of a failed lookup.
SwfColor ResolveColor(const Shape& shape, uint32_t color, const Presentation* presentation,
                      const Slide* slide) {
  // The red byte doubles as the scheme index: 0x08000004 asks for scheme colour 4, while
  // 0x000000FF is plain red.
  const PPTColor value(color);
  if (!value.IsSchemeColor()) return SwfColor(value.Red(), value.Green(), value.Blue(), 255);
  const PPTColor* scheme = shape.GetColor(presentation, slide, value.Red());
  if (!scheme) return SwfColor(255, 255, 255, 255);
  return SwfColor(scheme->Red(), scheme->Green(), scheme->Blue(), 255);
}
