// Groups: their children's boxes mapped into the group's box, and the
// children drawn into one sprite, placed on the slide or saved as the
// group's element movie.
#include <cmath>
#include <cstdio>
#include <string>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/shapes/ShapeStyles.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

// Whole degrees of a 16.16 rotation, as a signed 16-bit number.
int32_t Degrees(int64_t fixed) { return int16_t(uint32_t((fixed + 0x8000) >> 16)); }

// Stays 0 when the shape has no rotation property. The stored value is reread as signed, so a turn
// to the left comes out negative.
int32_t Rotation(const Shape& shape) {
  uint32_t value = 0;
  shape.GetProperty(Shape::kRotationProperty, value);
  return int32_t(value);
}

// Lower ends belong to the bands and upper ends do not: 45 counts as turned, 135 does not.
bool InQuarterBand(int32_t r) { return (r >= 45 && r < 135) || (r >= 225 && r < 315); }

// Width and height exchanged about the box's centre.
void Turn(ShapeRect& box) {
  // Half the difference moves both edges of a side in opposite directions, so the centre stays. A
  // box 0, 0, 100, 40 gives k = -30 and becomes 30, -30, 70, 70: 40 wide, 100 high, still centred
  // on 50, 20.
  const int32_t k = int16_t((int16_t(box.bottom - box.top) - int16_t(box.right - box.left)) / 2);
  box.left -= k, box.top += k, box.right += k, box.bottom -= k;
}

// Does nothing without a log or below level 1. A format with one placeholder leaves b unread, and
// text beyond the buffer is cut.
void Log(ConversionLog* log, const char* format, uint32_t a, uint32_t b = 0) {
  if (!log || !log->IsLevelOn(1)) return;
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  log->Debug(text, 1);
}

// Keeps the character-id counter running while a child writes a movie of
// its own, and switches the reset back on however the child ends.
class CounterRunning {
public:
  CounterRunning() { SetCharacterIDRestore(false); }
  ~CounterRunning() { SetCharacterIDRestore(true); }
};

}  // namespace

// Maps the children from the group's own coordinates into the box with left a, top b, right c and
// bottom d. Boxes and rotations are overwritten in place, so a second call would scale and mirror
// the results of the first. It must run before ExportChildren, which draws the children from these
// boxes.
void CalculateNewCoordinates(GroupShape& group, int32_t a, int32_t b, int32_t c, int32_t d) {
  Guarded("GroupShape::CalculateNewCoordinates", [&] {
    const ShapeRect& g = group.GetGroupCoordinates();
    const double gw = double(int64_t(g.right) - g.left), gh = double(int64_t(g.bottom) - g.top);
    // A group without width or height would divide by zero; scale 1 keeps the children's sizes.
    const double sx = gw == 0 ? 1.0 : (double(int64_t(c) - a)) / gw;
    const double sy = gh == 0 ? 1.0 : (double(int64_t(d) - b)) / gh;
    for (Shape* child : group.GetChildren()->Items<Shape>()) {
      GroupShape* childGroup = child->IsGroup() ? static_cast<GroupShape*>(child) : nullptr;
      const ShapeRect box = childGroup ? childGroup->GetAnchor() : child->GetBounds();
      ShapeRect out;
      // Left and top are measured from the target's near edges, right and bottom back from its far
      // ones. With group coordinates 0..1000 and a target of 200..700, sx is 0.5 and a child at
      // 100..300 lands at 250..350.
      out.left = TruncToInt32Guarded((double(box.left) - g.left) * sx + a);
      out.right = TruncToInt32Guarded(c - sx * (double(g.right) - box.right));
      out.top = TruncToInt32Guarded((double(box.top) - g.top) * sy + b);
      out.bottom = TruncToInt32Guarded(d - sy * (double(g.bottom) - box.bottom));
      // The sign can be dropped because the bands are symmetric: -90 and 270 both exchange the
      // sides. For a child that is not a group, exactly 45 degrees does not.
      const int32_t r = std::abs(Degrees(Rotation(*child)));
      if (childGroup ? InQuarterBand(r)
                     : ((r % 360 > 45 && r % 360 < 135) || (r % 360 > 225 && r % 360 < 315)))
        Turn(out);
      uint32_t rotation = 0;
      const bool rotated = child->GetProperty(Shape::kRotationProperty, rotation);
      if (group.GetFlags() & Shape::kFlipHorizontalFlag) {
        // Mirrors about the target's middle, edge by edge: in a target of 200..700, left 250 and
        // right 350 become 650 and 550. Mirroring reverses the sense of a turn, hence the negated
        // rotation.
        out.left = a + c - out.left, out.right = a + c - out.right;
        if (rotated) child->SetProperty(Shape::kRotationProperty, uint32_t(-int64_t(int32_t(rotation))));
      }
      if (group.GetFlags() & Shape::kFlipVerticalFlag) {
        out.top = b + d - out.top, out.bottom = b + d - out.bottom;
        if (rotated) {
          // Read again because the horizontal flip may just have negated it; with both flips the
          // two negations cancel.
          child->GetProperty(Shape::kRotationProperty, rotation);
          child->SetProperty(Shape::kRotationProperty, uint32_t(-int64_t(int32_t(rotation))));
        }
      }
      if (childGroup)
        childGroup->SetAnchor(out);
      else
        child->SetBounds(out);
    }
  });
}

// Expects boxes already mapped by CalculateNewCoordinates. The drawn tags collect in elements, and
// the group's bounds grow to take in the children.
void ExportChildren(GroupShape& group, Presentation* presentation, Slide* slide, List& elements) {
  Shape* previous = nullptr;
  for (Shape* child : group.GetChildren()->Items<Shape>()) {
    // The previous child's depth is read after its export, which may have raised it to make room
    // for masks or shadows. The first child keeps the depth it came with.
    if (previous) child->SetDepth(uint16_t(previous->GetDepth() + 2));
    child->SetParent(&group);
    child->SetNestingDepth(group.GetNestingDepth() + 1);
    child->SetInGroup();
    {
      CounterRunning running;
      Export2SWF(*child, presentation, slide, &elements);
    }
    // Has to follow the export, since drawing is what extends the child's bounds.
    group.ExtendSwfBounds(child->GetSwfBounds());
    previous = child;
  }
}

// Appends two items to elements, which must not be null: the sprite holding the children, then its
// placement. The children are mapped straight to their slide position, so the placement matrix has
// only the group's rotation to add.
void Export2SWF(GroupShape& group, Presentation* presentation, Slide* slide, List* elements) {
  Guarded("GroupShape::Export2SWF", [&] {
    ConversionLog* log = presentation->GetLog();
    Log(log, "  -->  Starting Group shape %u {GS:Export2SWFSep}: %u", group.GetShapeId(),
        group.GetShapeType());
    CalculateNewCoordinates(group, group.GetAnchor().left, group.GetAnchor().top, group.GetAnchor().right,
                            group.GetAnchor().bottom);
    List records;
    ExportChildren(group, presentation, slide, records);
    auto sprite = std::make_unique<SwfDefineSprite>();
    // Ownership of the tags moves from the list items to the sprite; items without a tag are
    // passed over.
    for (SwfObjectItem* item : records.Items<SwfObjectItem>())
      if (auto tag = item->ReleaseTag()) sprite->AddTag(std::move(tag));
    sprite->AddTag(std::make_unique<SwfShowFrame>());
    // The id is read here because the next statement gives the sprite away.
    const uint16_t spriteId = sprite->GetCharacterID();
    elements->Add(std::make_unique<SwfObjectItem>(std::move(sprite)));

    // Held in 64 bits so that negating the lowest 32-bit value cannot overflow. One flip reverses
    // the turn, two restore it.
    int64_t v = Rotation(group);
    if (group.GetFlags() & Shape::kFlipHorizontalFlag) v = -v;
    if (group.GetFlags() & Shape::kFlipVerticalFlag) v = -v;
    int32_t r = Degrees(v);
    while (r < 0) r += 360;
    ShapeRect box = group.GetAnchor();
    if (InQuarterBand(r)) Turn(box);
    const int32_t cx = TruncToInt32Guarded((double(box.left) + box.right) * 0.5);
    const int32_t cy = TruncToInt32Guarded((double(box.top) + box.bottom) * 0.5);
    // Uses the unrounded angle v; the whole degrees in r serve just to choose the quarter band.
    const double theta = double(v) / 65536.0 * kDegreesToRadians;
    const float cs = std::cos(float(theta)), sn = std::sin(float(theta));
    // How far a turn about the origin would carry the centre; the matrix takes it back, at 25/9
    // twips per master unit. At 90 degrees with centre 100, 50 the shift is -150, 50, so the
    // translation is about 416, -138 twips.
    const float tx = cs * cx - sn * cy - cx, ty = cs * cy + sn * cx - cy;
    SwfMatrix matrix(true, TruncToInt32Guarded(cs * 65536.0), TruncToInt32Guarded(cs * 65536.0), true,
                     TruncToInt32Guarded(sn * 65536.0), TruncToInt32Guarded(-sn * 65536.0),
                     TruncToInt32Guarded(-TruncToInt32Guarded(tx) * 25.0 / 9.0),
                     TruncToInt32Guarded(-TruncToInt32Guarded(ty) * 25.0 / 9.0));
    elements->Add(std::make_unique<SwfObjectItem>(std::make_unique<SwfPlaceObject2>(
        false, false, true, false, group.GetDepth(), spriteId, matrix, std::nullopt, 0, std::nullopt, 0)));
    Log(log, "  <--  Finished with GroupShape %u", group.GetShapeId());
  });
}

// Draws the group at the origin of its own movie, placed without a matrix, so the group's own
// rotation is not applied here. The list argument is unused.
void Export2SWFSeparately(GroupShape& group, Presentation* presentation, Slide* slide, List*) {
  Guarded("GroupShape::Export2SWFSeparately", [&] {
    ConversionLog* log = presentation->GetLog();
    Log(log, "  -->  Starting Group shape %u {GS:Export2SWFSep}: %u", group.GetShapeId(),
        group.GetShapeType());
    // Keeps the slide position in the bounds before the anchor is moved to the origin.
    group.SetBounds(group.GetAnchor());
    const ShapeRect anchor = group.GetAnchor();
    group.SetAnchor({0, 0, anchor.right - anchor.left, anchor.bottom - anchor.top});
    int32_t r = Degrees(Rotation(group));
    while (r < 0) r += 360;
    ShapeRect local = group.GetAnchor();
    // Exchanges the sides from the corner, not about the centre as Turn does, so the box still
    // starts at 0, 0: an anchor of 300 by 100 gives a local box of 100 by 300.
    if (InQuarterBand(r)) local = {0, 0, group.GetAnchor().bottom, group.GetAnchor().right};
    CalculateNewCoordinates(group, local.left, local.top, local.right, local.bottom);
    // Comes before the children are drawn, because picture exports look in this list to avoid
    // defining a picture twice.
    group.MakeDefinedPictures();
    List records;
    ExportChildren(group, presentation, slide, records);

    SwfMovie movie;
    auto sprite = std::make_unique<SwfDefineSprite>();
    for (SwfObjectItem* item : records.Items<SwfObjectItem>())
      if (auto tag = item->ReleaseTag()) sprite->AddTag(std::move(tag));
    sprite->AddTag(std::make_unique<SwfShowFrame>());
    const uint16_t spriteId = sprite->GetCharacterID();
    movie.AddTag(std::move(sprite));
    movie.AddTag(std::make_unique<SwfPlaceObject2>(false, false, true, false, uint16_t(group.GetDepth() + 1),
                                                   spriteId, std::nullopt, std::nullopt, 0, std::nullopt, 0));
    group.ExtendBoundsForLineAndShadow(presentation, nullptr);
    movie.AddTag(std::make_unique<SwfShowFrame>());
    // The stage takes the local box's size, so a quarter-turned group gets the exchanged width and
    // height.
    SaveElementMovie(movie, GenerateFileName(group, presentation, slide, 0),
                     ToTwips(local.right - int64_t(local.left)), ToTwips(local.bottom - int64_t(local.top)),
                     log);
    Log(log, "  <--  Finished with GroupShape %u", group.GetShapeId());
  });
}
