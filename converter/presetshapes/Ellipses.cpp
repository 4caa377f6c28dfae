/*
 * Draws figures built on ellipses: a plain or crossed ellipse, a plate with hollowed corners, a
 * ring, a ring with a diagonal bar, and an arc with line ends. DrawEllipse works out its own
 * quadratic curves from whole-number steps, while the other functions leave the arcs to
 * AddEllipticArc and join them with lines where needed. Openings are further figures in the same
 * path, begun by the new-figure flag. Each function returns a new list that the caller owns.
 */
#include <cmath>
#include <numbers>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/presetshapes/PresetProperties.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

// The radii of a ring's inner ellipse.
double InnerFactor(int64_t a) { return 1 - a * (1.0 / 10800); }

}  // namespace

namespace preset {

std::unique_ptr<PathList> DrawEllipse(int type, const PresetFrame& f) {
  const double W = double(f.Width()), H = double(f.Height());
  const int64_t a = int64_t(0.1465 * W), b = int64_t(0.207 * W), c = int64_t(0.1465 * H),
                e = int64_t(0.207 * H);
  // Each row leads from one point to the next: its first two numbers count a and b in x, its last
  // two count c and e in y. Every column adds up to zero, so the outline closes exactly on p[0]
  // however the fractions were truncated.
  static constexpr int kSteps[16][4] = {{-1, 0, 1, 0},  {0, -1, 0, 0}, {0, -1, 0, 0}, {-1, 0, -1, 0},
                                        {-1, 0, -1, 0}, {0, 0, 0, -1}, {0, 0, 0, -1}, {1, 0, -1, 0},
                                        {1, 0, -1, 0},  {0, 1, 0, 0},  {0, 1, 0, 0},  {1, 0, 1, 0},
                                        {1, 0, 1, 0},   {0, 0, 0, 1},  {0, 0, 0, 1},  {-1, 0, 1, 0}};
  int64_t p[17][2];
  // The walk starts on the lower right diagonal. In a 500 by 500 frame at the origin, a and c are
  // 73, b and e are 103 and p[0] is (426, 426); the next two points are (353, 499) and (250, 499),
  // the bottom of the ellipse.
  p[0][0] = int64_t(f.left + 0.8535 * W), p[0][1] = int64_t(f.top + 0.8535 * H);
  for (int i = 0; i < 16; ++i) {
    p[i + 1][0] = p[i][0] + kSteps[i][0] * a + kSteps[i][1] * b;
    p[i + 1][1] = p[i][1] + kSteps[i][2] * c + kSteps[i][3] * e;
  }
  auto list = std::make_unique<PathList>();
  auto path = NewPath(true, true);
  // Even entries lie on the curve and odd ones are control points, so neighbouring curves share an
  // even entry.
  for (int i = 0; i < 8; ++i)
    AddQuad(*path, Pt(p[2 * i][0], p[2 * i][1]), Pt(p[2 * i + 1][0], p[2 * i + 1][1]),
            Pt(p[2 * i + 2][0], p[2 * i + 2][1]));
  list->AddPath(std::move(path));
  auto line = [&](int from, int to) {
    auto l = NewPath(false, true);
    AddLine(*l, Pt(p[from][0], p[from][1]), Pt(p[to][0], p[to][1]));
    list->AddPath(std::move(l));
  };
  // Entries 0, 4, 8 and 12 are the diagonal points and give a slanted cross; 2, 6, 10 and 14 are
  // the bottom, left, top and right and give an upright one.
  if (type == 123) line(0, 8), line(4, 12);
  if (type == 124) line(2, 10), line(6, 14);
  return list;
}

std::unique_ptr<PathList> DrawPlaque(const Shape& shape, const PresetFrame& f) {
  const int64_t a = PresetGeometry::Adjust(shape, 1, 3600);
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  // The shorter side sets the cut, and one radius serves both directions, so the notches stay
  // circular in a long frame. With d at zero the arcs add nothing and the lines form a plain
  // rectangle.
  const int64_t d = Scale(a, W >= H ? H : W);
  const double r = double(d);
  auto path = NewPath(true, true);
  auto arc = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t cx, int64_t cy) {
    PresetGeometry::AddEllipticArc(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2), int32_t(cx),
                                   int32_t(cy), r, r, *path, false, nullptr, nullptr, false, true);
  };
  // The outline runs down the left side, along the bottom and up the right. The arcs are centred
  // on the frame's own corners and turn clockwise, against that direction, which hollows the
  // corners instead of rounding them.
  arc(L + d, T, L, T + d, L, T);
  AddLine(*path, Pt(L, T + d), Pt(L, B - d));
  arc(L, B - d, L + d, B, L, B);
  AddLine(*path, Pt(L + d, B), Pt(R - d, B));
  arc(R - d, B, R, B - d, R, B);
  AddLine(*path, Pt(R, B - d), Pt(R, T + d));
  arc(R, T + d, R - d, T, R, T);
  AddLine(*path, Pt(R - d, T), Pt(L + d, T));
  return ListOf(std::move(path));
}

std::unique_ptr<PathList> DrawDonut(const Shape& shape, const PresetFrame& f) {
  // The default 5400 gives an inner factor of 0.5, a hole half as wide and high as the frame.
  const int64_t a = PresetGeometry::Adjust(shape, 1, 5400);
  const double rx = 0.5 * double(f.Width()), ry = 0.5 * double(f.Height());
  const double rxi = rx * InnerFactor(a), ryi = ry * InnerFactor(a);
  const int32_t cx = int32_t((int64_t(f.left) + f.right) / 2), cy = int32_t((int64_t(f.top) + f.bottom) / 2);
  auto path = NewPath(true, true);
  // Equal start and end points make AddEllipticArc go all the way round.
  PresetGeometry::AddEllipticArc(cx, f.top, cx, f.top, cx, cy, rx, ry, *path, true, nullptr, nullptr, false,
                                 true);
  // The start point lies on the outer ellipse, which does no harm because only its angle from the
  // centre is used. The hole turns the other way and begins its own figure.
  PresetGeometry::AddEllipticArc(cx, f.top, cx, f.top, cx, cy, rxi, ryi, *path, false, nullptr, nullptr, true,
                                 true);
  return ListOf(std::move(path));
}

std::unique_ptr<PathList> DrawNoSmoking(const Shape& shape, const PresetFrame& f) {
  const int64_t a = PresetGeometry::Adjust(shape, 1, 2700);
  const double rx = 0.5 * double(f.Width()), ry = 0.5 * double(f.Height());
  const double rxi = rx * InnerFactor(a), ryi = ry * InnerFactor(a);
  const int32_t cx = int32_t((int64_t(f.left) + f.right) / 2), cy = int32_t((int64_t(f.top) + f.bottom) / 2);
  // Past the range of asin (a thin ring, adjust values above 7200) the bar
  // is as wide as it can be: a half-angle of a quarter turn.
  double ratio = rxi != 0 ? (rx / rxi - 1) * 0.5 : 1;
  if (!std::isfinite(ratio) || ratio > 1) ratio = 1;
  if (ratio < -1) ratio = -1;
  // This makes the bar of a circular sign as wide as its ring is thick. For the default 2700 the
  // inner factor is 0.75, the ratio (1 / 0.75 - 1) / 2 is about 0.167, and delta is about 9.6
  // degrees.
  const double delta = std::asin(ratio);
  constexpr double kQ = std::numbers::pi / 4, k3Q = 3 * std::numbers::pi / 4;
  auto on = [&](double phi) {
    return Point2D(Trunc(cx + rxi * std::cos(phi)), Trunc(cy - ryi * std::sin(phi)));
  };
  // The bar runs from upper left to lower right. p1 and p2 end its upper edge, p3 and p4 its lower
  // edge.
  const Point2D p1 = on(k3Q - delta), p2 = on(delta - kQ), p3 = on(k3Q + delta), p4 = on(-kQ - delta);
  auto X = [](const Point2D& p) { return Int32(p.GetX()); };
  auto Y = [](const Point2D& p) { return Int32(p.GetY()); };
  auto path = NewPath(true, true);
  PresetGeometry::AddEllipticArc(cx, f.top, cx, f.top, cx, cy, rx, ry, *path, true, nullptr, nullptr, false,
                                 true);
  PresetGeometry::AddEllipticArc(X(p2), Y(p2), X(p1), Y(p1), cx, cy, rxi, ryi, *path, true, nullptr, nullptr,
                                 true, true);
  AddLine(*path, p1, p2);
  // The lower opening begins with its line, so the line carries the new-figure flag and the arc
  // after it must not.
  AddLine(*path, p4, p3, PathSegment::kStroked | PathSegment::kNewFigure);
  PresetGeometry::AddEllipticArc(X(p3), Y(p3), X(p4), Y(p4), cx, cy, rxi, ryi, *path, true, nullptr, nullptr,
                                 false, true);
  return ListOf(std::move(path));
}

std::unique_ptr<PathList> DrawArc(const Shape& shape, const PresetFrame& f) {
  uint32_t geo[4] = {0, 0, 21600, 21600};
  for (int i = 0; i < 4; ++i) shape.GetProperty(uint16_t(kGeoLeftProperty + i), geo[i]);
  // The stored values are unsigned but hold signed coordinates. Subtracting them as doubles cannot
  // overflow, and an extent of zero gives a scale of zero instead of a division by zero.
  const double gw = double(int32_t(geo[2])) - int32_t(geo[0]), gh = double(int32_t(geo[3])) - int32_t(geo[1]);
  const double sx = gw != 0 ? double(f.Width()) / gw : 0, sy = gh != 0 ? double(f.Height()) / gh : 0;
  auto map = [&](double x, double y) { return Point2D(Trunc(f.left + x * sx), Trunc(f.top + y * sy)); };
  // With the default values the centre is the lower left corner and the radii are the frame's full
  // width and height, so the arc is the quarter from the lower right corner to the upper left.
  const Point2D c = map(PresetGeometry::Adjust(shape, 3, 0), PresetGeometry::Adjust(shape, 4, 21600));
  const double rx = 21600 * sx, ry = 21600 * sy;
  Point2D s0(f.left, f.top), s1 = map(21600, 21600);
  const HashTable* table = shape.GetPropertyTable();
  if (const HashTableEntry* e = table ? table->GetEntry(kConnectionSitesProperty) : nullptr) {
    const IMSOArray sites(*e);
    // Only an array holding both points is used; a shorter one keeps the
    // default end points.
    if (sites.GetCount() >= 2 && sites.GetElements().size() >= 16) {
      // A point is two signed 32-bit coordinates, hence the offsets 0, 4, 8 and 12 and the 16
      // bytes asked for above.
      s0 = map(int32_t(sites.GetUInt32At(0)), int32_t(sites.GetUInt32At(4)));
      s1 = map(int32_t(sites.GetUInt32At(8)), int32_t(sites.GetUInt32At(12)));
    }
  }
  auto list = std::make_unique<PathList>();
  auto path = NewPath(true, true);
  AddArcBetween(*path, s1, s0, c, rx, ry, true);
  // Counted before the two lines are added, so that the heads are measured on arc pieces only.
  const size_t arcPieces = path->GetSegments().size();
  // Without the stroke flag these lines close the sector but draw no edge.
  AddLine(*path, s0, c, 0);
  AddLine(*path, c, s1, 0);
  // The heads take their direction from the arc's end pieces: the end head
  // (at S1) from the arc's last piece, the start head (at S0) from its first.
  const LineEnds ends = PresetGeometry::ReadLineEnds(shape, f.presentation, f.slide);
  Point2D endFrom = s1, startFrom = s0;
  if (arcPieces > 0) {
    path->GetSegments()[arcPieces - 1]->FindPointAtDistance(s1.GetX(), s1.GetY(), ends.end.length, endFrom,
                                                            true);
    path->GetSegments()[0]->FindPointAtDistance(s0.GetX(), s0.GetY(), ends.start.length, startFrom, false);
  }
  list->AddPath(std::move(path));
  DrawLineEndHeads({s1, endFrom, s0, startFrom}, ends, *list);
  return list;
}

}  // namespace preset
