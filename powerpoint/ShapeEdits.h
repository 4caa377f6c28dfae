// Copying shapes and pasting them onto slides, grouping and ungrouping, as
// the object model does them (Shape.Copy, Shapes.Paste, ShapeRange.Group,
// Ungroup, GroupItems). A save writes the result into the slides' drawings
// (EditRecords.h).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "powerpoint/PowerPoint.h"

namespace platform::powerpoint {

// The process's clipboard: the copy Shape.Copy put there last, or null.
std::shared_ptr<Shape>& Clipboard();

// A copy of the shape that belongs to no slide: its items, tags, text,
// format and, when its file holds it, its record there (or, for a group
// the file does not hold, each item's record).
std::shared_ptr<Shape> CopyShape(Shape& shape);

// A copy of a copied shape placed in front of the slide's shapes, as a
// shape made here; the copy keeps the position it had.
std::shared_ptr<Shape> PasteShape(Slide& slide, const Shape& copy);

// Groups two or more shapes of the slide (each once, none an item of a
// group) into a new group where the frontmost of them stood. Throws
// ComError for shapes that cannot be grouped.
std::shared_ptr<Shape> GroupShapes(Slide& slide, const std::vector<std::shared_ptr<Shape>>& shapes);

// Puts a group's items on its slide where the group stood; the group is
// gone. Throws ComError for a shape that is no group on a slide.
std::vector<std::shared_ptr<Shape>> UngroupShape(Shape& group);

// Brings the items of a group (and of the groups among them) to the
// group's position and size, when the group was moved or scaled since
// they were placed.
void PlaceGroupItems(Shape& group);

// Every shape of the slide, each group before its items.
void ForEachShape(const Slide& slide, const std::function<void(const std::shared_ptr<Shape>&)>& visit);

// The ids a save gives the model's shapes (shape ids, external object and
// storage ids) as they were when made, given back when it goes: a copy
// written elsewhere leaves the model as it was.
class SavedIdsKept {
public:
  explicit SavedIdsKept(Presentation& presentation);
  ~SavedIdsKept();
  SavedIdsKept(const SavedIdsKept&) = delete;
  SavedIdsKept& operator=(const SavedIdsKept&) = delete;

private:
  struct Kept {
    std::shared_ptr<Shape> shape;
    int32_t fileShapeId, exObjId;
    uint32_t controlPersistId;
  };
  std::vector<Kept> kept_;
};

// After a save into the presentation's own file: its groups are laid out
// there as the model holds them.
void MarkShapesSaved(Presentation& presentation);

// The members of these edits: Copy, GroupItems and Ungroup on a shape,
// with the identifiers PowerPoint gives the shape's geometry, fill,
// shadow, 3-D and Delete; Paste and Range on a slide's shapes.
void AddShapeEditMembers(Shape& shape, const MemberAdder& add);
void AddShapesEditMembers(const std::weak_ptr<Slide>& slide, const MemberAdder& add);

}  // namespace platform::powerpoint
