// An OfficeArt group: a shape that owns its child shapes (plain shapes or
// further groups), knows the coordinate space its children's anchors are
// given in, and has a box of its own on the slide.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "converter/reader/List.h"
#include "converter/reader/Shape.h"

class GroupShape : public Shape {
public:
  // Depth of a new group: its sprite goes one below a plain shape's.
  static constexpr uint16_t kFirstGroupDepth = 1;

  GroupShape(uint32_t shapeId, uint32_t flags, uint32_t shapeType);
  ~GroupShape() override;

  // The parent's list inside a group, else the group's own (null until
  // MakeDefinedPictures).
  List* GetDefinedPictures() override;
  // The children's texts, each plain child's followed by a blank when it
  // is not empty.
  std::string GetGroupTextA() const override;
  std::u16string GetGroupText() const override;
  // The child shapes in drawing order.
  List* GetChildren() override { return &children_; }
  const List& Children() const { return children_; }
  bool IsGroup() const override { return true; }

  // The coordinate space of the children's anchors.
  void SetGroupCoordinates(int32_t left, int32_t top, int32_t right, int32_t bottom);
  const ShapeRect& GetGroupCoordinates() const { return groupCoordinates_; }
  // The box the group occupies on the slide, in master units.
  void SetAnchor(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // From the two words of a client anchor (top and left in the low and high
  // half of the first, right and bottom in the second), each half signed.
  void SetAnchorFromClientAnchor(uint32_t first, uint32_t second);
  const ShapeRect& GetAnchor() const { return ownAnchor_; }
  void SetAnchor(const ShapeRect& anchor) { ownAnchor_ = anchor; }
  // The group's own list of defined pictures, made empty on first use.
  List& MakeDefinedPictures();

private:
  ShapeRect groupCoordinates_;
  ShapeRect ownAnchor_;
  List children_;
  std::unique_ptr<List> definedPictures_;
};
