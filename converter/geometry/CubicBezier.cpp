/*
 * Replaces a cubic curve with quadratic curves and straight lines, and serves edge output and
 * dashing from those pieces. Approximate() fills cache_ once, and ToSwfEdges() and Dash() both
 * read it through Approximation(). ForEachPoint() hands out the points for change, so it has to
 * drop the cache. PointAt() and Length() work on the cubic itself, without the pieces.
 */
#include <cmath>

#include "converter/geometry/PathDash.h"
#include "converter/geometry/PathSegment.h"

namespace {

constexpr int kLengthChords = 20;
constexpr double kSteepSlope = 1.7e308;     // slope of a vertical end tangent
constexpr double kParallelAngle = 0.05;     // end tangents closer than this (radians) count as parallel
constexpr double kMaxLineChord = 200;       // longer pieces that cannot be one curve are split again
constexpr int kMaxApproximationDepth = 10;  // each level quarters the pieces

struct Cubic {
  Point2D p[4];
};

Point2D Mid(const Point2D& a, const Point2D& b) {
  return Point2D((a.GetX() + b.GetX()) / 2, (a.GetY() + b.GetY()) / 2);
}

// Halves the curve at t = 0.5 by repeated midpoints. Both halves share m, so no gap opens between
// them. left is written before c.p[3] is read, so it must not be the same object as c.
void Split(const Cubic& c, Cubic& left, Cubic& right) {
  Point2D ab = Mid(c.p[0], c.p[1]), bc = Mid(c.p[1], c.p[2]), cd = Mid(c.p[2], c.p[3]);
  Point2D abc = Mid(ab, bc), bcd = Mid(bc, cd), m = Mid(abc, bcd);
  left = {{c.p[0], ab, abc, m}};
  right = {{m, bcd, cd, c.p[3]}};
}

// Both bounds are excluded: a turn exactly at an end does not bend the piece both ways.
bool RootInside(double t) { return t > 0 && t < 1; }

// Whether the piece turns from one side to the other between its ends.
bool HasInflection(const Cubic& q) {
  auto comb = [&](double k0, double k1, double k2, double k3, bool y) {
    auto v = [&](int i) { return y ? q.p[i].GetY() : q.p[i].GetX(); };
    return k0 * v(0) + k1 * v(1) + k2 * v(2) + k3 * v(3);
  };
  // The first and second derivatives are parallel where A*t*t + B*t + C = 0, and a root inside the
  // piece is an inflection. For (0,0), (1,1), (2,-1), (3,0) this gives A = 0, B = -6, C = 3, so
  // the root is 0.5.
  double ax = comb(1, -3, 3, -1, false), ay = comb(1, -3, 3, -1, true);
  double bx = comb(1, -2, 1, 0, false), by = comb(1, -2, 1, 0, true);
  double cx = comb(1, -1, 0, 0, false), cy = comb(1, -1, 0, 0, true);
  double A = ay * bx - by * ax, B = cy * ax - ay * cx, C = by * cx - bx * cy;
  if (A != 0) {
    double d = B * B - 4 * A * C;
    if (d < 0) return false;
    double r = std::sqrt(d);
    return RootInside((-B + r) / (2 * A)) || RootInside((-B - r) / (2 * A));
  }
  if (B != 0) return RootInside(-C / B);
  // Points on one line make all three terms zero. Reporting true keeps the caller from looking for
  // a crossing of tangents that coincide.
  return C == 0;
}

double Slope(const Point2D& from, const Point2D& to) {
  // The huge slope stays finite, yet its arctangent is a right angle. Coincident points get the
  // negative one.
  if (to.GetX() == from.GetX()) return from.GetY() < to.GetY() ? kSteepSlope : -kSteepSlope;
  return (to.GetY() - from.GetY()) / (to.GetX() - from.GetX());
}

}  // namespace

// The pieces are cloned because each curve owns its own. Copying cached_ without them would leave
// a curve that yields no edges.
CubicBezier::CubicBezier(const CubicBezier& o)
    : PathSegment(o), control1_(o.control1_), control2_(o.control2_), cached_(o.cached_) {
  for (const auto& piece : o.cache_) cache_.push_back(piece->Clone());
}

int CubicBezier::GetPoints(Point2D out[4]) const {
  out[0] = start_;
  out[1] = control1_;
  out[2] = control2_;
  out[3] = end_;
  return 4;
}

void CubicBezier::ForEachPoint(const std::function<void(Point2D&)>& fn) {
  fn(start_);
  fn(control1_);
  fn(control2_);
  fn(end_);
  // The approximation belongs to the old points.
  cache_.clear();
  cached_ = false;
}

Point2D CubicBezier::PointAt(double t) const {
  double u = 1 - t;
  double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
  return Point2D(a * start_.GetX() + b * control1_.GetX() + c * control2_.GetX() + d * end_.GetX(),
                 a * start_.GetY() + b * control1_.GetY() + c * control2_.GetY() + d * end_.GetY());
}

// Sums 20 chords between points at steps of 0.05 in t, so a bent curve comes out slightly short.
double CubicBezier::Length() const {
  double sum = 0;
  Point2D prev = PointAt(0);
  for (int i = 1; i <= kLengthChords; ++i) {
    Point2D p = PointAt(i * 0.05);
    sum += std::hypot(p.GetX() - prev.GetX(), p.GetY() - prev.GetY());
    prev = p;
  }
  return sum;
}

void CubicBezier::FindPointAtDistance(double, double, double, Point2D&, bool) const {}

void CubicBezier::Approximate() const {
  if (cached_) return;
  cache_.clear();
  ApproximateInto(cache_, 0);
  cached_ = true;
}

// The reference is to the cache itself, which ForEachPoint() empties.
const PathSegmentList& CubicBezier::Approximation() const {
  Approximate();
  return cache_;
}

void CubicBezier::ApproximateInto(PathSegmentList& out, int depth) const {
  Cubic whole{{start_, control1_, control2_, end_}}, halves[2], quarters[4];
  Split(whole, halves[0], halves[1]);
  Split(halves[0], quarters[0], quarters[1]);
  Split(halves[1], quarters[2], quarters[3]);
  for (const Cubic& q : quarters) {
    const Point2D &q0 = q.p[0], &q1 = q.p[1], &q2 = q.p[2], &q3 = q.p[3];
    double s0 = Slope(q0, q1), s1 = Slope(q3, q2);
    if (std::fabs(std::atan(std::fabs(s0)) - std::atan(std::fabs(s1))) < kParallelAngle || HasInflection(q)) {
      double chord = std::hypot(q3.GetX() - q0.GetX(), q3.GetY() - q0.GetY());
      // A long piece is quartered again by the same method. At depth 10 it becomes a line whatever
      // its length, which bounds the recursion.
      if (chord > kMaxLineChord && depth < kMaxApproximationDepth)
        CubicBezier(q0, q1, q2, q3, kStroked).ApproximateInto(out, depth + 1);
      else
        out.push_back(std::make_unique<LineSegment>(q0, q3, kStroked));
      continue;
    }
    // The control point where the end tangents meet.
    double cx = q1.GetX() == q0.GetX() ? q0.GetX()
                : q2.GetX() == q3.GetX()
                    ? q3.GetX()
                    : (q0.GetX() * s0 - q3.GetX() * s1 + q3.GetY() - q0.GetY()) / (s0 - s1);
    double cy = cx == q0.GetX() ? (cx - q3.GetX()) * s1 + q3.GetY() : (cx - q0.GetX()) * s0 + q0.GetY();
    Point2D c(cx, cy);
    if (c != q0 && c != q3)
      out.push_back(std::make_unique<QuadraticBezier>(q0, c, q3, kStroked));
    else
      out.push_back(std::make_unique<LineSegment>(q0, q3, kStroked));
  }
}

SwfShapeRecordList CubicBezier::ToSwfEdges(SwfEdgeMaker& shape) const {
  SwfShapeRecordList list;
  for (const auto& piece : Approximation())
    for (auto& edge : piece->ToSwfEdges(shape)) list.push_back(std::move(edge));
  return list;
}

// position runs on from piece to piece, so the pattern does not restart at their joints. The
// cached pieces are cloned because their flags are changed here.
PathSegmentList CubicBezier::Dash(double scale, const std::vector<double>& pattern, double& position) const {
  PathSegmentList out;
  bool first = true;
  for (const auto& piece : Approximation()) {
    // The pieces carry the curve's own stroked flag, and the first one
    // its start of a new figure.
    auto own = piece->Clone();
    own->SetStroked(IsStroked());
    if (first && StartsNewFigure()) own->SetNewFigure(true);
    first = false;
    for (auto& p : own->Dash(scale, pattern, position)) out.push_back(std::move(p));
  }
  return out;
}
