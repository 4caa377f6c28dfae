// The outlines of the preset shapes: each shape type's figure built from the
// shape's draw rectangle and adjust values, as paths in twips.
#pragma once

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

class PresetGeometry {
public:
  static constexpr int kMaxBlockArrowCorners = 32;

  PresetGeometry() = default;

  // The outline of a preset shape, or null where the type has no drawer.
  std::unique_ptr<PathList> DrawPresetShape(int type, Shape& shape, const Presentation* presentation,
                                            const Slide* slide);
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
  static LineEnds ReadLineEnds(const Shape& shape);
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
