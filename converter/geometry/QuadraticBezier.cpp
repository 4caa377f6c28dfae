#include <cmath>

#include "converter/geometry/PathDash.h"
#include "converter/geometry/PathSegment.h"
#include "converter/geometry/SwfEdgeMaker.h"

namespace {

constexpr double kArcTolerance = 0.0001;      // bisection stops this close to the wanted length
constexpr int kMaxBisections = 64;            // and after this many halvings at most
constexpr double kCollinearTolerance = 1e-9;  // relative size of the cross product

double Distance(const Point2D& a, const Point2D& b) {
  return std::hypot(b.GetX() - a.GetX(), b.GetY() - a.GetY());
}

}  // namespace

int QuadraticBezier::GetPoints(Point2D out[4]) const {
  out[0] = start_;
  out[1] = control_;
  out[2] = end_;
  return 3;
}

void QuadraticBezier::ForEachPoint(const std::function<void(Point2D&)>& fn) {
  fn(start_);
  fn(control_);
  fn(end_);
}

Point2D QuadraticBezier::PointAt(double t) const {
  double a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
  return Point2D(a * start_.GetX() + b * control_.GetX() + c * end_.GetX(),
                 a * start_.GetY() + b * control_.GetY() + c * end_.GetY());
}

bool QuadraticBezier::IsCollinear() const {
  double ux = control_.GetX() - start_.GetX(), uy = control_.GetY() - start_.GetY();
  double vx = end_.GetX() - start_.GetX(), vy = end_.GetY() - start_.GetY();
  double cross = ux * vy - uy * vx;
  return std::fabs(cross) <= kCollinearTolerance * std::hypot(ux, uy) * std::hypot(vx, vy);
}

// The control point lies between the ends: both steps go the same way in x or in y.
bool QuadraticBezier::ControlBetweenEnds() const {
  double x1 = control_.GetX() - start_.GetX(), x2 = end_.GetX() - control_.GetX();
  double y1 = control_.GetY() - start_.GetY(), y2 = end_.GetY() - control_.GetY();
  return x1 * x2 > 0 || y1 * y2 > 0;
}

double QuadraticBezier::ArcLength(double t) const {
  if (IsCollinear()) {
    // The closed form degenerates on a straight curve: sum fine chords.
    constexpr int kChords = 64;
    double sum = 0;
    Point2D prev = start_;
    for (int i = 1; i <= kChords; ++i) {
      Point2D p = PointAt(t * i / kChords);
      sum += Distance(prev, p);
      prev = p;
    }
    return sum;
  }
  // |B'(t)| = sqrt(A t^2 + B t + C) with a = P0 - 2 P1 + P2, b = P1 - P0.
  double ax = start_.GetX() - 2 * control_.GetX() + end_.GetX();
  double ay = start_.GetY() - 2 * control_.GetY() + end_.GetY();
  double bx = control_.GetX() - start_.GetX(), by = control_.GetY() - start_.GetY();
  double A = 4 * (ax * ax + ay * ay), B = 8 * (ax * bx + ay * by), C = 4 * (bx * bx + by * by);
  if (A <= 0) return std::sqrt(C) * t;  // evenly spaced straight curve
  double sA = std::sqrt(A);
  auto F = [&](double u) {
    double q = std::sqrt(std::max(0.0, A * u * u + B * u + C));
    double k = 2 * sA * q + 2 * A * u + B;
    double log = k > 0 ? std::log(k) : 0;
    return (2 * A * u + B) * q / (4 * A) + (4 * A * C - B * B) / (8 * A * sA) * log;
  };
  return F(t) - F(0);
}

double QuadraticBezier::Length() const {
  if (!IsCollinear()) return ArcLength(1);
  if (ControlBetweenEnds()) return Distance(start_, end_);
  return Distance(start_, control_) + Distance(control_, end_);
}

void QuadraticBezier::FindPointAtDistance(double x, double y, double distance, Point2D& out,
                                          bool fromStart) const {
  // The parameter moves by 0.01 added up in floating point, so the walk
  // stops one step short of the far end (0.99... from the start, 0.0099...
  // from the end): the arrowheads sit where this walk puts them.
  const double step = fromStart ? 0.01 : -0.01;
  Point2D p;
  for (double t = fromStart ? 0.0 : 1.0; fromStart ? t <= 1.0 : t >= 0.0; t += step) {
    p = PointAt(t);
    if (std::hypot(p.GetX() - x, p.GetY() - y) < distance) break;
  }
  out = Point2D(std::trunc(p.GetX()), std::trunc(p.GetY()));
}

SwfShapeRecordList QuadraticBezier::ToSwfEdges(SwfEdgeMaker& shape) const {
  SwfShapeRecordList list;
  list.push_back(shape.MakeSwfCurvedEdge(*this));
  return list;
}

PathSegmentList QuadraticBezier::Dash(double scale, const std::vector<double>& pattern,
                                      double& position) const {
  if (!IsCollinear() || !DashPatternUsable(scale, pattern))
    return PathSegment::Dash(scale, pattern, position);
  // A straight curve is dashed as one or two lines carrying its stroked flag.
  std::uint8_t rest = flags_ & kStroked;
  std::vector<LineSegment> lines;
  if (ControlBetweenEnds()) {
    lines.emplace_back(start_, end_, flags_);
  } else {
    lines.emplace_back(start_, control_, flags_);
    lines.emplace_back(control_, end_, rest);
  }
  PathSegmentList out;
  for (const LineSegment& l : lines)
    for (auto& piece : l.Dash(scale, pattern, position)) out.push_back(std::move(piece));
  return out;
}

std::unique_ptr<PathSegment> QuadraticBezier::CutDash(double scale, const std::vector<double>& pattern,
                                                      double& position, bool first,
                                                      PathSegmentList& out) const {
  double length = ArcLength(1);
  DashEntry entry = FindDashEntry(pattern, position);
  double remaining = (entry.end - position) * scale;
  if (remaining >= length || !std::isfinite(length)) {
    auto piece = Clone();
    piece->SetStroked(IsStroked() && entry.dash);
    out.push_back(std::move(piece));
    AdvanceDashPosition(position, length / scale);
    return nullptr;
  }
  // Bisection for the parameter whose arc length is the remaining length.
  double t = 0, step = 1, arc = 0;
  for (int i = 0; i < kMaxBisections; ++i) {
    step /= 2;
    t += remaining <= arc ? -step : step;
    arc = ArcLength(t);
    if (std::fabs(arc - remaining) < kArcTolerance) break;
  }
  Point2D s = PointAt(t);
  auto piece = std::make_unique<LineSegment>(start_, s, FirstPieceFlags(*this, first));
  piece->SetStroked(IsStroked() && entry.dash);
  out.push_back(std::move(piece));
  // The cut lies at the end of the entry (within the bisection's tolerance):
  // take the entry's end as the new position, as a line does, so that a
  // rounding shortfall cannot leave a sliver of dash behind.
  SetDashPosition(position, entry.end);
  return RestAfter(t, s);
}

// The rest of the curve from S = PointAt(t): a quadratic whose control point
// is where the tangents at S and at the end meet, or a line when they are parallel.
std::unique_ptr<PathSegment> QuadraticBezier::RestAfter(double t, const Point2D& s) const {
  std::uint8_t flags = flags_ & kStroked;
  double dx = (1 - t) * (control_.GetX() - start_.GetX()) + t * (end_.GetX() - control_.GetX());
  double dy = (1 - t) * (control_.GetY() - start_.GetY()) + t * (end_.GetY() - control_.GetY());
  double ex = end_.GetX() - control_.GetX(), ey = end_.GetY() - control_.GetY();
  double den = dx * ey - dy * ex;
  if (den == 0 || !std::isfinite(den)) return std::make_unique<LineSegment>(s, end_, flags);
  // s + u d = end + v e
  double u = ((end_.GetX() - s.GetX()) * ey - (end_.GetY() - s.GetY()) * ex) / den;
  Point2D c(s.GetX() + u * dx, s.GetY() + u * dy);
  return std::make_unique<QuadraticBezier>(s, c, end_, flags);
}
