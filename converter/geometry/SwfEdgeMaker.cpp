#include "converter/geometry/SwfEdgeMaker.h"

#include <cmath>

#include "converter/geometry/PathSegment.h"

namespace {

struct IntPoint {
  std::int32_t x, y;
  bool operator==(const IntPoint&) const = default;
};

std::int32_t Whole(double v) {
  if (!(std::fabs(v) < 2147483647.0)) return 0;  // not a coordinate SWF can hold
  return static_cast<std::int32_t>(std::trunc(v));
}

IntPoint Whole(const Point2D& p) { return {Whole(p.GetX()), Whole(p.GetY())}; }

std::unique_ptr<SwfShapeRecord> Straight(IntPoint a, IntPoint b) {
  if (a == b) return nullptr;
  return std::make_unique<SwfStraightEdge>(b.x - a.x, b.y - a.y);
}

}  // namespace

std::unique_ptr<SwfShapeRecord> SwfEdgeMaker::MakeSwfStraightEdge(const LineSegment& line) {
  return Straight(Whole(line.StartPoint()), Whole(line.EndPoint()));
}

std::unique_ptr<SwfShapeRecord> SwfEdgeMaker::MakeSwfCurvedEdge(const QuadraticBezier& curve) {
  IntPoint s = Whole(curve.StartPoint()), c = Whole(curve.ControlPoint()), e = Whole(curve.EndPoint());
  if (s == c) return Straight(c, e);
  if (c == e) return Straight(s, c);
  return std::make_unique<SwfCurvedEdge>(c.x - s.x, c.y - s.y, e.x - c.x, e.y - c.y);
}
