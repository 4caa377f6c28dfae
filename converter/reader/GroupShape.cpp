/*
 * Keeps a group's boxes and picture list and gathers the text of its children. Picture lookups go
 * up through the parents, while text is collected downwards, by recursion into nested groups.
 */
#include "converter/reader/GroupShape.h"

#include "converter/base/WException.h"

GroupShape::GroupShape(uint32_t shapeId, uint32_t flags, uint32_t shapeType)
    : Shape(shapeId, flags, shapeType) {
  SetDepth(kFirstGroupDepth);
}

GroupShape::~GroupShape() = default;

List* GroupShape::GetDefinedPictures() {
  // With a parent set, the group's own list is not consulted, even if MakeDefinedPictures has made
  // one.
  return GetParent() ? GetParent()->GetDefinedPictures() : definedPictures_.get();
}

void GroupShape::SetGroupCoordinates(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  groupCoordinates_ = {left, top, right, bottom};
}

void GroupShape::SetAnchor(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ownAnchor_ = {left, top, right, bottom};
}

void GroupShape::SetAnchorFromClientAnchor(uint32_t first, uint32_t second) {
  // The int16_t casts keep the sign: a half of 0xFFF0 becomes -16. First 0x00100020 gives left 16
  // and top 32.
  SetAnchor(int16_t(first >> 16), int16_t(first), int16_t(second), int16_t(second >> 16));
}

List& GroupShape::MakeDefinedPictures() {
  if (!definedPictures_) definedPictures_ = std::make_unique<List>();
  return *definedPictures_;
}

std::string GroupShape::GetGroupTextA() const {
  return Guarded("GroupShape::GetGroupText", [&] {
    std::string text;
    for (const Shape* child : Children().Items<Shape>()) {
      if (child->IsGroup()) {
        // No blank is added here, because each text inside the nested group already brought its
        // own.
        text += child->GetGroupTextA();
      } else if (std::string own = child->GetXMLTextA(); !own.empty()) {
        text += own + " ";
      }
    }
    return text;
  });
}

std::u16string GroupShape::GetGroupText() const {
  return Guarded("GroupShape::GetGroupText", [&] {
    std::u16string text;
    for (const Shape* child : Children().Items<Shape>()) {
      if (child->IsGroup()) {
        text += child->GetGroupText();
      } else if (std::u16string own = child->GetXMLTextW(); !own.empty()) {
        text += own + u" ";
      }
    }
    return text;
  });
}
