#include "converter/reader/GroupShape.h"

GroupShape::GroupShape(uint32_t shapeId, uint32_t flags, uint32_t shapeType)
    : Shape(shapeId, flags, shapeType) {
  SetDepth(kFirstGroupDepth);
}

GroupShape::~GroupShape() = default;

List* GroupShape::GetDefinedPictures() {
  return GetParent() ? GetParent()->GetDefinedPictures() : definedPictures_.get();
}

void GroupShape::SetGroupCoordinates(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  groupCoordinates_ = {left, top, right, bottom};
}

void GroupShape::SetAnchor(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ownAnchor_ = {left, top, right, bottom};
}

void GroupShape::SetAnchorFromClientAnchor(uint32_t first, uint32_t second) {
  SetAnchor(int16_t(first >> 16), int16_t(first), int16_t(second), int16_t(second >> 16));
}

List& GroupShape::MakeDefinedPictures() {
  if (!definedPictures_) definedPictures_ = std::make_unique<List>();
  return *definedPictures_;
}
