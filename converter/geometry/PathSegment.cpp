/*
 * Builds the moving, comparing and dashing of segments on a few methods that differ by kind, and
 * implements the straight line as one kind. The transforms reach coordinates through
 * ForEachPoint(), so a kind with control points must pass those on too. Dash() calls CutDash()
 * repeatedly: a call appends a piece to the result and returns the rest, or null when nothing is
 * left. The dash position is passed by reference, so a pattern can continue from one segment to
 * the next.
 */
#include "converter/geometry/PathSegment.h"

#include <cmath>

#include "converter/geometry/PathDash.h"
#include "converter/geometry/SwfEdgeMaker.h"

namespace {

// Intersection of the line through a and b with the line through c and d;
// false when they are parallel.
bool Intersect(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
               double& x, double& y) {
  double den = (ax - bx) * (cy - dy) - (ay - by) * (cx - dx);
  // The finite test also stops overflowed or not-a-number input. x and y are left unset on false,
  // so callers must check the result.
  if (den == 0 || !std::isfinite(den)) return false;
  double p = ax * by - ay * bx;
  double q = cx * dy - cy * dx;
  x = (p * (cx - dx) - (ax - bx) * q) / den;
  y = (p * (cy - dy) - (ay - by) * q) / den;
  return true;
}

// Moves the point to where its line to (p1, Y) crosses the line from (p1, p2) to (x, p5). With p1
// = p2 = 0 and p4 = p5 = 100, the point (100, 0) goes to (50, 50). Without a crossing it stays
// where it is.
void WarpPoint(Point2D& pt, double p1, double p2, double p4, double p5) {
  // Mirrors p4 about p2 when it is the smaller, so Y is never below p2: p2 = 100 and p4 = 40 give
  // 160.
  double Y = p2 > p4 ? 2 * p2 - p4 : p4;
  double x = pt.GetX(), y = pt.GetY();
  double rx, ry;
  if (std::fabs(p1 - x) > 0.0001) {
    if (Intersect(x, y, p1, Y, p1, p2, x, p5, rx, ry)) pt = Point2D(rx, ry);
    return;
  }
  // The point lies on the vertical through p1: average the results of two
  // points beside it.
  double lx, ly, hx, hy;
  if (Intersect(x - 200, y, p1, Y, p1, p2, x - 200, p5, lx, ly) &&
      Intersect(x + 200, y, p1, Y, p1, p2, x + 200, p5, hx, hy))
    pt = Point2D((lx + hx) / 2, (ly + hy) / 2);
}

}  // namespace

void PathSegment::SetStroked(bool on) {
  flags_ = static_cast<std::uint8_t>(on ? flags_ | kStroked : flags_ & ~kStroked);
}

void PathSegment::SetNewFigure(bool on) {
  flags_ = static_cast<std::uint8_t>(on ? flags_ | kNewFigure : flags_ & ~kNewFigure);
}

void PathSegment::ForEachPoint(const std::function<void(Point2D&)>& fn) {
  fn(start_);
  fn(end_);
}

// Mirrors about the middle between a and b, whose order does not matter: with 10 and 30, y = 12
// becomes 28.
void PathSegment::FlipY(double a, double b) {
  ForEachPoint([&](Point2D& p) { p.SetY(a + b - p.GetY()); });
}

void PathSegment::FlipX(double a, double b) {
  ForEachPoint([&](Point2D& p) { p.SetX(a + b - p.GetX()); });
}

void PathSegment::Scale(double sx, double sy) {
  ForEachPoint([&](Point2D& p) { p = Point2D(p.GetX() * sx, p.GetY() * sy); });
}

// The angle is in radians and points at x = 0 stay put. ShearY() takes the factor itself and a
// fixed line at x = c.
void PathSegment::SkewY(double angle) {
  double t = std::tan(angle);
  ForEachPoint([&](Point2D& p) { p.SetY(p.GetY() + t * p.GetX()); });
}

void PathSegment::SkewX(double angle) {
  double t = std::tan(angle);
  ForEachPoint([&](Point2D& p) { p.SetX(p.GetX() + t * p.GetY()); });
}

void PathSegment::Warp(double p1, double p2, double /*p3*/, double p4, double p5) {
  ForEachPoint([&](Point2D& p) { WarpPoint(p, p1, p2, p4, p5); });
}

void PathSegment::ShearY(float c, float f) {
  ForEachPoint([&](Point2D& p) { p.SetY(p.GetY() + (p.GetX() - c) * f); });
}

void PathSegment::ScaleXAbout(float c, float f) {
  ForEachPoint([&](Point2D& p) { p.SetX(c + (p.GetX() - c) * f); });
}

void PathSegment::RotateAbout(float angle, float cx, float cy) {
  double s = std::sin(angle), c = std::cos(angle);
  ForEachPoint([&](Point2D& p) {
    // Both offsets are read before the point is overwritten. A quarter turn takes the offset (1,
    // 0) to (0, -1).
    double dx = p.GetX() - cx, dy = p.GetY() - cy;
    p = Point2D(cx + dy * s + dx * c, cy + dy * c - dx * s);
  });
}

void PathSegment::ShearX(float c, float f) {
  ForEachPoint([&](Point2D& p) { p.SetX(p.GetX() + (p.GetY() - c) * f); });
}

void PathSegment::ScaleYAbout(float c, float f) {
  ForEachPoint([&](Point2D& p) { p.SetY(c + (p.GetY() - c) * f); });
}

void PathSegment::Translate(double dx, double dy) {
  ForEachPoint([&](Point2D& p) { p = Point2D(p.GetX() + dx, p.GetY() + dy); });
}

// A kind without its own version adds no edges to the shape.
SwfShapeRecordList PathSegment::ToSwfEdges(SwfEdgeMaker&) const { return {}; }

// Compares points in order and ignores the flags, so the same line drawn backwards is not equal.
bool PathSegment::IsEqual(const PathSegment& other) const {
  Point2D a[4], b[4];
  int n = GetPoints(a);
  if (n != other.GetPoints(b)) return false;
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

PathSegmentList PathSegment::Dash(double scale, const std::vector<double>& pattern, double& position) const {
  PathSegmentList out;
  // The segment then stays whole with its own flags, and position is not moved.
  if (!DashPatternUsable(scale, pattern)) {
    out.push_back(Clone());
    return out;
  }
  std::unique_ptr<PathSegment> rest = CutDash(scale, pattern, position, true, out);
  // A hostile period or pattern could cut a segment into any number of
  // pieces; past the limit the rest stays one piece.
  for (std::size_t n = 1; rest && n < kMaxDashPieces; ++n)
    rest = rest->CutDash(scale, pattern, position, false, out);
  if (rest) out.push_back(std::move(rest));
  return out;
}

// A kind without its own cutting goes out as one piece, and null ends the loop in Dash().
std::unique_ptr<PathSegment> PathSegment::CutDash(double, const std::vector<double>&, double&, bool,
                                                  PathSegmentList& out) const {
  out.push_back(Clone());
  return nullptr;
}

void LineSegment::FindPointAtDistance(double, double, double, Point2D& out, bool fromStart) const {
  const Point2D& p = fromStart ? start_ : end_;
  out = Point2D(std::trunc(p.GetX()), std::trunc(p.GetY()));
}

SwfShapeRecordList LineSegment::ToSwfEdges(SwfEdgeMaker& shape) const {
  SwfShapeRecordList list;
  list.push_back(shape.MakeSwfStraightEdge(*this));
  return list;
}

int LineSegment::GetPoints(Point2D out[4]) const {
  out[0] = start_;
  out[1] = end_;
  return 2;
}

double LineSegment::Length() const {
  return std::hypot(end_.GetX() - start_.GetX(), end_.GetY() - start_.GetY());
}

Point2D LineSegment::PointAt(double t) const {
  return Point2D((1 - t) * start_.GetX() + t * end_.GetX(), (1 - t) * start_.GetY() + t * end_.GetY());
}

// With scale 100, pattern {0.6, 0.4}, position 0 and a line of length 150, the calls yield a dash
// of 60, a gap of 40 and a dash of 50, leaving position at 0.5.
std::unique_ptr<PathSegment> LineSegment::CutDash(double scale, const std::vector<double>& pattern,
                                                  double& position, bool first, PathSegmentList& out) const {
  DashEntry entry = FindDashEntry(pattern, position);
  double remaining = (entry.end - position) * scale;
  double length = Length();
  if (length <= remaining) {
    auto piece = Clone();
    // A gap is kept as an unstroked piece rather than left out, so the pieces still join up.
    piece->SetStroked(IsStroked() && entry.dash);
    out.push_back(std::move(piece));
    AdvanceDashPosition(position, length / scale);
    return nullptr;
  }
  double f = remaining / length;
  Point2D cut(start_.GetX() + (end_.GetX() - start_.GetX()) * f,
              start_.GetY() + (end_.GetY() - start_.GetY()) * f);
  auto piece = std::make_unique<LineSegment>(start_, cut, FirstPieceFlags(*this, first));
  piece->SetStroked(IsStroked() && entry.dash);
  out.push_back(std::move(piece));
  // Set to the entry's end instead of advanced by a step, as rounding could otherwise leave the
  // position just short of it and cut a sliver.
  SetDashPosition(position, entry.end);
  // The rest keeps only the stroked flag; with the new-figure flag it would start another figure
  // at the cut.
  return std::make_unique<LineSegment>(cut, end_, flags_ & kStroked);
}
