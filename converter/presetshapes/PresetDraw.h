// Helpers the preset drawers share: geometry-space mapping and path building.
#pragma once

#include <cmath>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "converter/geometry/Path.h"

namespace preset {

constexpr int64_t kSpace = 21600;
// One 21600th, as the double the drawers multiply by.
constexpr double kPerSpace = 4.6296296296296294e-05;

// Whole-number results are kept within +-2^53, where doubles hold them
// exactly; no outline of a real shape comes near.
constexpr int64_t kCoordinateLimit = int64_t(1) << 53;

// a * b / c with a wide product, truncated toward zero; 0 when c is 0.
inline int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  const __int128 q = static_cast<__int128>(a) * b / c;
  return q > kCoordinateLimit ? kCoordinateLimit : q < -kCoordinateLimit ? -kCoordinateLimit : int64_t(q);
}
// a * extent / 21600, truncated toward zero.
inline int64_t Scale(int64_t a, int64_t extent) { return MulDiv(a, extent, kSpace); }
// Truncation toward zero of a floating-point coordinate; non-finite values
// become 0 so that no point of an outline is NaN or infinite.
inline double Trunc(double v) { return std::isfinite(v) ? std::trunc(v) : 0.0; }

// A coordinate handed on as a 32-bit whole number, held to that range.
inline int32_t Int32(double v) {
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  return v < 2147483647.0 ? int32_t(v) : INT32_MAX;
}

inline Point2D Pt(int64_t x, int64_t y) { return Point2D(double(x), double(y)); }

inline void AddLine(Path& path, const Point2D& a, const Point2D& b,
                    std::uint8_t flags = PathSegment::kStroked) {
  path.AddSegment(std::make_unique<LineSegment>(a, b, flags));
}
inline void AddQuad(Path& path, const Point2D& a, const Point2D& c, const Point2D& b,
                    std::uint8_t flags = PathSegment::kStroked) {
  path.AddSegment(std::make_unique<QuadraticBezier>(a, c, b, flags));
}
// A closed polygon: one stroked line from every corner to the next, the
// last back to the first.
inline void AddPolygon(Path& path, const std::vector<Point2D>& corners) {
  for (size_t i = 0; i < corners.size(); ++i) AddLine(path, corners[i], corners[(i + 1) % corners.size()]);
}
inline std::unique_ptr<Path> NewPath(bool filled, bool stroked) {
  return std::make_unique<Path>(filled, stroked);
}
// A list holding the one path.
inline std::unique_ptr<PathList> ListOf(std::unique_ptr<Path> path) {
  auto list = std::make_unique<PathList>();
  list->AddPath(std::move(path));
  return list;
}

}  // namespace preset

class Presentation;
class Shape;
class Slide;
struct LineEnds;
struct PresetFrame;

namespace preset {

// Drawers of the round shapes.
std::unique_ptr<PathList> DrawEllipse(int type, const PresetFrame& f);
std::unique_ptr<PathList> DrawArc(const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawPlaque(const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawDonut(const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawNoSmoking(const Shape& shape, const PresetFrame& f);
// Lines and connectors.
std::unique_ptr<PathList> DrawConnector(int type, const Shape& shape, const PresetFrame& f);

// Where the two ends of an open outline sit: each tip and the point its
// head points away from.
struct LineEndPoints {
  Point2D endTip, endFrom, startTip, startFrom;
};
// The heads of both line ends appended to the list: the end's, then the
// start's.
void DrawLineEndHeads(const LineEndPoints& at, const LineEnds& ends, PathList& list);

// Callouts, ribbons and wave, flowchart symbols, brackets and braces, heart,
// smiley face, sun, moon, block arc, scrolls, double wave and cloud.
// The face colour ShadedFaceColor gives, as a fill.
std::unique_ptr<PathFill> ShadedFill(const Shape& shape, const PresetFrame& f,
                                     const Presentation* presentation, const Slide* slide, int brightness);
std::unique_ptr<PathList> DrawBalloon(const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawWedgeCallout(int type, const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawRibbon(int type, const Shape& shape, const PresetFrame& f,
                                     const Presentation* presentation, const Slide* slide);
std::unique_ptr<PathList> DrawWave(const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawFlowchartSymbol(int type, const PresetFrame& f);
std::unique_ptr<PathList> DrawBracket(int type, const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawHeart(const PresetFrame& f);
std::unique_ptr<PathList> DrawBlockArc(const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawSmileyFace(const Shape& shape, const PresetFrame& f,
                                         const Presentation* presentation, const Slide* slide);
std::unique_ptr<PathList> DrawSun(const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawMoon(const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawScroll(int type, const Shape& shape, const PresetFrame& f,
                                     const Presentation* presentation, const Slide* slide);
std::unique_ptr<PathList> DrawDoubleWave(const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawCloudCallout(const Shape& shape, const PresetFrame& f);

// Shaded faces: cube, folded corner, bevel, and the colour of their faces.
// A fill of the colour value (alpha in the high byte).
std::unique_ptr<PathFill> ColorFill(uint32_t value);
// A face: a filled figure through the corners whose edges are not drawn,
// with the shade as its own fill when one is given.
std::unique_ptr<Path> NewFace(const std::vector<Point2D>& corners, const uint32_t* shade);
// An open run of stroked lines through the points, not filled.
std::unique_ptr<Path> NewEdges(const std::vector<Point2D>& points);
// A bevelled box between its outer and inner corners (top left, top right,
// bottom right, bottom left): the four bevels as faces, shaded top, left,
// right and bottom from shades (unshaded when it is null), then the outer
// and inner rectangles and the four corner lines as edges.
void AddBevels(PathList& list, const Point2D outer[4], const Point2D inner[4], const uint32_t* shades);
// The fill colour (property 385, white by default, scheme colours resolved,
// white for a scheme colour the slide lacks) at the frame's fill opacity
// held to 0..255, lighter or darker by the brightness shift:
// red | green << 8 | blue << 16 | opacity << 24.
uint32_t ShadedFaceColor(const Shape& shape, const PresetFrame& f, const Presentation* presentation,
                         const Slide* slide, int brightness);
std::unique_ptr<PathList> DrawCube(const Shape& shape, const PresetFrame& f, const Presentation* presentation,
                                   const Slide* slide);
std::unique_ptr<PathList> DrawFoldedCorner(const Shape& shape, const PresetFrame& f,
                                           const Presentation* presentation, const Slide* slide);
std::unique_ptr<PathList> DrawBevel(const Shape& shape, const PresetFrame& f,
                                    const Presentation* presentation, const Slide* slide);

}  // namespace preset

class Presentation;
class Slide;

namespace preset {

// Line callouts, the elliptic wedge callout, rounded rectangles, cans and
// curved flowchart symbols, bent, striped, circular, U-turn and curved
// arrows, irregular seals (the second dispatcher's own drawers).

// An arc between two whole-number points about a whole-number centre, as
// AddEllipticArc draws it; coordinates beyond 32 bits are held to that range.
// A new figure starts the arc apart from the path's last point.
void AddArcBetween(Path& path, const Point2D& from, const Point2D& to, const Point2D& centre, double rx,
                   double ry, bool counterClockwise, bool stroked = true, bool newFigure = false);

std::unique_ptr<PathList> DrawLineCallout(int type, const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawEllipseWedgeCallout(const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawRoundRectangle(int type, const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawCan(int type, const Shape& shape, const Presentation* presentation,
                                  const Slide* slide, const PresetFrame& f);
std::unique_ptr<PathList> DrawCurvedFlowchart(int type, const PresetFrame& f);
std::unique_ptr<PathList> DrawBentArrow(const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawStripedRightArrow(const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawCircularArrow(const Shape& shape, const PresetFrame& f);
std::unique_ptr<PathList> DrawUturnArrow(const PresetFrame& f);
std::unique_ptr<PathList> DrawCurvedArrow(int type, const Shape& shape, const Presentation* presentation,
                                          const Slide* slide, const PresetFrame& f);
std::unique_ptr<PathList> DrawIrregularSeal(int type, const PresetFrame& f);

// Named shapes: the built-in outlines of shapes known by name, into the
// list; false for a name without one.
bool DrawNamedOutline(const std::string& name, const Shape& shape, const PresetFrame& f, PathList& list);

}  // namespace preset
