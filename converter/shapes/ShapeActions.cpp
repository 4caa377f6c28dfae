// Actions, buttons and hyperlinks of shapes and text ranges.
#include "converter/reader/Shape.h"
#include "converter/shapes/MissingPart.h"
#include "converter/swf/SwfButton.h"
#include "converter/swf/SwfRecords.h"

std::unique_ptr<SwfButtonCondAction> Shape::CreateActionCondition(Presentation*, const InteractiveInfo*,
                                                                  const Hyperlink*, int32_t) {
  MissingConverterPart("Shape::CreateActionCondition");
}
void Shape::CreateButton(Presentation*, SwfDefineSprite*, uint16_t, const InteractiveInfo*, const Hyperlink*,
                         int32_t, int32_t, int32_t, int32_t) {
  MissingConverterPart("Shape::CreateButton");
}
void Shape::ExportHyperlink2SWF(Presentation*, List*, List*) {
  MissingConverterPart("Shape::ExportHyperlink2SWF");
}
uint16_t Shape::CreateButtonShape(SwfDefineSprite*, const SwfColor&, int32_t, int32_t, int32_t, int32_t) {
  MissingConverterPart("Shape::CreateButtonShape");
}
uint16_t Shape::CreateButtonShape(List*, const SwfColor&, int32_t, int32_t, int32_t, int32_t) {
  MissingConverterPart("Shape::CreateButtonShape");
}
