// Small helpers of the callout, ribbon, bracket, scroll and cloud drawers.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"

namespace preset::figure {

// A point whose coordinates are truncated toward zero.
inline Point2D TruncPt(double x, double y) { return Point2D(Trunc(x), Trunc(y)); }

// An arc from s to e about c (whole-number points) with the radii as
// given, appended to the path.
inline void Arc(Path& path, const Point2D& s, const Point2D& e, const Point2D& c, double rx, double ry,
                bool counterClockwise, bool newFigure = false) {
  AddArcBetween(path, s, e, c, rx, ry, counterClockwise, true, newFigure);
}

// A full ellipse about c, started at the angle that points toward s.
inline void Ellipse(Path& path, const Point2D& s, const Point2D& c, double rx, double ry) {
  Arc(path, s, s, c, rx, ry, true);
}

// Lines through the points in order (not closed).
inline void AddLines(Path& path, std::initializer_list<Point2D> points,
                     std::uint8_t flags = PathSegment::kStroked) {
  const Point2D* prev = nullptr;
  for (const Point2D& p : points) {
    if (prev) AddLine(path, *prev, p, flags);
    prev = &p;
  }
}

inline void AddCubic(Path& path, const Point2D& a, const Point2D& c1, const Point2D& c2, const Point2D& b) {
  path.AddSegment(std::make_unique<CubicBezier>(a, c1, c2, b, PathSegment::kStroked));
}

using preset::ListOf;

}  // namespace preset::figure
