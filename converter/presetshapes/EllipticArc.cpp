/*
 * Turns an elliptical arc into quadratic curves. The given end points set only the angles; the
 * curve itself lies on the ellipse that the centre and radii describe. The arc is cut at quarter
 * turns and each step becomes two curves, whose control points also supply the directions at the
 * two ends.
 */
#include <cmath>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"

using namespace preset;

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kQuarter = 1.5707963267948966;
constexpr double kInvQuarter = 0.6366197723675814;
}  // namespace

void PresetGeometry::AddEllipticArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy,
                                    double rx, double ry, Path& path, bool counterClockwise,
                                    Point2D* startDirection, Point2D* endDirection, bool newFigure,
                                    bool stroked) {
  const std::uint8_t strokeBit = stroked ? PathSegment::kStroked : 0;
  std::uint8_t flags = strokeBit | (newFigure ? PathSegment::kNewFigure : 0);
  if (rx == 0 && ry == 0) {
    if (startDirection) *startDirection = Pt(int64_t(cx) - 1, cy);
    if (endDirection) *endDirection = Pt(int64_t(cx) + 1, cy);
    return;
  }
  // An ellipse with one zero radius is flat, so the arc becomes a straight line through the
  // centre's row or column.
  if (rx == 0 || ry == 0) {
    const Point2D a = rx == 0 ? Pt(cx, y1) : Pt(x1, cy), b = rx == 0 ? Pt(cx, y2) : Pt(x2, cy);
    AddLine(path, a, b, flags);
    if (startDirection) *startDirection = b;
    if (endDirection) *endDirection = a;
    return;
  }
  const double s = counterClockwise ? 1 : -1;
  auto at = [&](double a, double kx, double ky) {
    return Point2D(cx + kx * rx * std::cos(a * s), cy - ky * ry * std::sin(a * s));
  };
  auto truncated = [](const Point2D& p) { return Point2D(Trunc(p.GetX()), Trunc(p.GetY())); };
  // Multiplying by the opposite radius undoes the flattening without a division. The sign s makes
  // the angle grow along the arc in either direction.
  double a0 = s * std::atan2((double(cy) - y1) * rx, (double(x1) - cx) * ry);
  double a1 = s * std::atan2((double(cy) - y2) * rx, (double(x2) - cx) * ry);
  if (!std::isfinite(a0) || !std::isfinite(a1)) return;  // radii too large to measure an angle
  // Equal angles also gain a full turn, which is how callers draw whole ellipses.
  if (a1 <= a0) a1 += kTwoPi;
  double b = std::min((std::floor(a0 * kInvQuarter) + 1) * kQuarter, a1);
  Point2D p = at(a0, 1, 1);
  Point2D c2;
  bool first = true;
  // Each step spans at most a quarter turn, so the loop ends after five.
  while (a0 < a1) {
    // The tangents of a half step meet at its middle angle, 1 / cos(d / 4) radii out: about 1.082
    // for a quarter turn.
    const double d = b - a0, m = (a0 + b) / 2, k = 1 / std::cos(d / 4);
    const Point2D c1 = truncated(at(a0 + d / 4, k, k));
    c2 = at(a0 + 3 * d / 4, k, k);
    const Point2D mid = truncated(at(m, 1, 1));
    const Point2D q = at(b, 1, 1);
    AddQuad(path, p, c1, mid, flags);
    // Only the first curve may begin a figure.
    flags = strokeBit;
    AddQuad(path, mid, c2, q, flags);
    if (first && startDirection) *startDirection = c1;
    first = false;
    p = q, a0 = b, b = std::min(a0 + kQuarter, a1);
  }
  if (endDirection && !first) *endDirection = truncated(c2);
}

// Mind the order: stroked comes before newFigure here but after it in AddEllipticArc.
void preset::AddArcBetween(Path& path, const Point2D& from, const Point2D& to, const Point2D& centre,
                           double rx, double ry, bool counterClockwise, bool stroked, bool newFigure) {
  PresetGeometry::AddEllipticArc(Int32(from.GetX()), Int32(from.GetY()), Int32(to.GetX()), Int32(to.GetY()),
                                 Int32(centre.GetX()), Int32(centre.GetY()), rx, ry, path, counterClockwise,
                                 nullptr, nullptr, newFigure, stroked);
}
