/*
 * Builds one SWF edge record from a line or quadratic piece by truncating its points and storing
 * the differences between neighbours. Joined pieces share a point that truncates the same way in
 * both, so their edges still meet.
 */
#include "converter/geometry/SwfEdgeMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "converter/geometry/PathSegment.h"

namespace {

struct IntPoint {
  std::int32_t x, y;
  bool operator==(const IntPoint&) const = default;
};

std::int32_t Whole(double v) {
  // The negated test also catches NaN, which fails the comparison; casting NaN or a value beyond
  // 32 bits would be undefined behaviour.
  if (!(std::fabs(v) < 2147483647.0)) return 0;  // not a coordinate SWF can hold
  return static_cast<std::int32_t>(std::trunc(v));
}

IntPoint Whole(const Point2D& p) { return {Whole(p.GetX()), Whole(p.GetY())}; }

// b - a, held to 32 bits: two far coordinates of opposite sign are further
// apart than a 32-bit delta reaches.
std::int32_t Delta(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t(b) - a, INT32_MIN, INT32_MAX));
}

std::unique_ptr<SwfShapeRecord> Straight(IntPoint a, IntPoint b) {
  if (a == b) return nullptr;
  return std::make_unique<SwfStraightEdge>(Delta(a.x, b.x), Delta(a.y, b.y));
}

}  // namespace

std::unique_ptr<SwfShapeRecord> SwfEdgeMaker::MakeSwfStraightEdge(const LineSegment& line) {
  return Straight(Whole(line.StartPoint()), Whole(line.EndPoint()));
}

std::unique_ptr<SwfShapeRecord> SwfEdgeMaker::MakeSwfCurvedEdge(const QuadraticBezier& curve) {
  IntPoint s = Whole(curve.StartPoint()), c = Whole(curve.ControlPoint()), e = Whole(curve.EndPoint());
  // With start and control equal after truncation, the remaining side is the whole edge; it is
  // null if the end coincides too.
  if (s == c) return Straight(c, e);
  if (c == e) return Straight(s, c);
  return std::make_unique<SwfCurvedEdge>(Delta(s.x, c.x), Delta(s.y, c.y), Delta(c.x, e.x), Delta(c.y, e.y));
}
