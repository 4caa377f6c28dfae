// The outlines of the preset shapes: each shape type's figure built from the
// shape's draw rectangle and adjust values, as paths in twips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "converter/geometry/Path.h"

class PPTColor;
class Presentation;
class Shape;
class Slide;

// Values worked out once per shape before a drawer runs.
struct PresetFrame {
  int32_t left = 0, top = 0, right = 21600, bottom = 21600;
  bool filled = false;
  const Shape* masterPlaceholder = nullptr;
  int32_t fillOpacity = 255;
  // Whose colour scheme resolves the shape's scheme colours.
  const Presentation* presentation = nullptr;
  const Slide* slide = nullptr;

  int64_t Width() const { return int64_t(right) - left; }
  int64_t Height() const { return int64_t(bottom) - top; }
};

// Sizes of one line end, in twips.
struct ArrowheadSize {
  int32_t length = 0;      // tip to each rear corner
  int32_t halfWidth = 0;   // across the line
  int32_t notch = 0;       // stealth notch depth
  int32_t halfLength = 0;  // diamond, along the line
  int32_t halfAcross = 0;  // diamond, across the line
};

// Both line ends of an open shape, read from its line properties.
struct LineEnds {
  int32_t startKind = 0, endKind = 0;
  ArrowheadSize start, end;
  std::unique_ptr<PPTColor> color;  // none unless a kind is 1 to 4
};

// What DrawPresetShape gives: nothing (no drawer for the type), one
// PathList, or for the action buttons (types 189 to 200) three PathLists
// made as one array: [0] the raised button, [1] the pressed button, [2] the
// outer rectangle. get() is the array the shape export takes as its list
// argument; Count() says how many lists it holds. The holder reads like a
// pointer to the first list, and a drawer's single list converts to it.
class PresetResult {
public:
  PresetResult() = default;
  PresetResult(std::nullptr_t) {}
  PresetResult(std::unique_ptr<PathList> single);
  // count empty lists.
  explicit PresetResult(std::size_t count);

  std::size_t Count() const { return count_; }
  PathList* get() const { return lists_.get(); }
  PathList& operator[](std::size_t i) const { return lists_[i]; }
  PathList* operator->() const { return lists_.get(); }
  PathList& operator*() const { return lists_[0]; }
  explicit operator bool() const { return lists_ != nullptr; }
  friend bool operator==(const PresetResult& r, std::nullptr_t) { return !r.lists_; }
  // The first list alone, for callers that draw one list (the other two
  // lists of an action button are dropped).
  operator std::unique_ptr<PathList>() &&;

private:
  std::unique_ptr<PathList[]> lists_;
  std::size_t count_ = 0;
};

class PresetGeometry {
public:
  static constexpr int kMaxBlockArrowCorners = 32;

  PresetGeometry() = default;

  // The outline of a preset shape, or null where the type has no drawer;
  // three lists for an action button.
  PresetResult DrawPresetShape(int type, Shape& shape, const Presentation* presentation, const Slide* slide);
  // Types the first dispatcher leaves to a second table.
  std::unique_ptr<PathList> DrawMorePresetShapes(int type, Shape& shape, const Presentation* presentation,
                                                 const Slide* slide);
  // A shape of type 100, drawn by its name (wzName) from its own vertices
  // or a built-in outline. A name without an outline gives null and marks
  // the shape not drawable; the names known to be unsupported are logged.
  static std::unique_ptr<PathList> DrawNamedShape(Shape& shape, const Presentation* presentation);
  // A freeform shape from its own vertex and segment tables; null when the
  // tables are missing.
  std::unique_ptr<PathList> DrawCurvedLine(Shape& shape, const Presentation* presentation,
                                           const Slide* slide);

  // Types 189 to 200: the raised button, the pressed button and the outer
  // rectangle. An unfilled button is made filled with a fully transparent
  // fill, and the shape keeps these properties.
  static PresetResult DrawActionButton(Shape& shape, const Presentation* presentation, const Slide* slide);
  // Appends the icon of the shape's button type (190 to 200; none for the
  // others) inside the draw rectangle less the insets; light, dark and
  // darkest are colour values with alpha in the high byte.
  static void DrawActionButtonIcon(const Shape& shape, int32_t insetLeft, int32_t insetTop,
                                   int32_t insetRight, int32_t insetBottom, PathList& list, uint32_t light,
                                   uint32_t dark, uint32_t darkest, const Presentation* presentation);
  // Puts the shadow of the shape (kind 0 offset, 1 double, 2 perspective,
  // 5 emboss or engrave; any other kind draws none) in front of the
  // list's paths, as copies of them drawn underneath.
  static void DrawShadow(int shadowType, PathList& list, const Shape& shape, const Presentation* presentation,
                         const Slide* slide);

  // Arc of the axis-parallel ellipse about (cx, cy) from the angle of
  // (x1, y1) to that of (x2, y2) as quadratic curves; equal points give the
  // whole ellipse. The direction points lie on the arc's tangents.
  static void AddEllipticArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy,
                             double rx, double ry, Path& path, bool counterClockwise, Point2D* startDirection,
                             Point2D* endDirection, bool newFigure, bool stroked);

  // Line ends.
  static int32_t GetArrowheadLength(int32_t lengthClass, int32_t kind);
  static int32_t GetArrowheadWidth(int32_t widthClass, int32_t kind);
  static int32_t GetStealthNotch(int32_t lengthClass);
  // The heads' colour is the line colour, a scheme colour resolved
  // through the slide's scheme.
  static LineEnds ReadLineEnds(const Shape& shape, const Presentation* presentation, const Slide* slide);
  static void DrawArrowhead(int32_t tipX, int32_t tipY, int32_t fromX, int32_t fromY, int32_t kind,
                            const ArrowheadSize& size, const PPTColor* color, PathList& list);

  // Corners of a block arrow (at most kMaxBlockArrowCorners); 0 for a type
  // without a corner list.
  static int GetBlockArrowVertices(int type, Point2D* corners, const Shape& shape,
                                   const Presentation* presentation);

  // The draw rectangle as the drawers see it.
  static PresetFrame MakeFrame(const Shape& shape, const Presentation* presentation, const Slide* slide);
  // An adjust value (index 1 to 10), or the default.
  static int32_t Adjust(const Shape& shape, int index, int32_t fallback);
};

// Text rectangles of the preset types: turns the four text insets (in and
// out) into the insets of the type's text rectangle within the draw
// rectangle, for the shape's text flow, the rotation (90, 180 and 270
// degrees count) and its flips. Types without a text rectangle and an empty
// draw rectangle leave the insets as they came (Shape::SetMargins).
void SetMargins(const Shape& shape, double& right, double& left, double& top, double& bottom, double rectTop,
                double rectBottom, double rectRight, double rectLeft, int32_t rotation);
