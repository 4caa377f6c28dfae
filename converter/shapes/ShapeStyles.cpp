// Fills, lines, colours and placement matrices of the shape export.
#include "converter/reader/Shape.h"
#include "converter/shapes/MissingPart.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfRecords.h"

uint16_t Shape::CreateFillStyle(SwfDefineShape3*, Presentation*, Slide*, List*, SwfMovie*) {
  MissingConverterPart("Shape::CreateFillStyle");
}
uint16_t Shape::CreateLineStyle(SwfDefineShape3*, Presentation*, Slide*, List*) {
  MissingConverterPart("Shape::CreateLineStyle");
}
std::unique_ptr<SwfMatrix> Shape::CreateMatrix(const SwfRect&, int32_t) {
  MissingConverterPart("Shape::CreateMatrix");
}
int32_t Shape::GetFillBackOpacity(const Shape*) const { MissingConverterPart("Shape::GetFillBackOpacity"); }
std::vector<std::unique_ptr<SwfPlaceObject2>> Shape::CreateShadowPlacements(uint16_t, Presentation*, Slide*,
                                                                            const SwfMatrix&) {
  MissingConverterPart("Shape::CreateShadowPlacements");
}
bool Shape::BackgroundPictureExport(Presentation*, Slide*, List*, SwfMovie*, uint16_t&, int32_t&, int32_t&) {
  MissingConverterPart("Shape::BackgroundPictureExport");
}
