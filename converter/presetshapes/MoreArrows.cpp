/*
 * Builds the outlines of bent, striped, circular, U-turn and curved arrows from a shape's adjust
 * values and its draw rectangle. Most functions first work out edges, ellipse centres and radii,
 * then trace the outline with a Pen, which remembers the last point so that each line or arc
 * starts where the previous one ended. Outlines are walked out along one edge of the band, round
 * the head and back along the other edge, so the two arcs of a band turn in opposite directions.
 */
#include <algorithm>
#include <cmath>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/presetshapes/PresetProperties.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

constexpr int kBackBandBrightness = -4915;

// A chain of lines from the path's last point on.
class Pen {
public:
  // Keeps a reference to the path, so a Pen has to be finished with before the path is moved into
  // a list. The start point is only remembered; nothing is added until the first line or arc.
  Pen(Path& path, Point2D at) : path_(path), at_(at) {}
  Pen& To(const Point2D& p) {
    AddLine(path_, at_, p);
    at_ = p;
    return *this;
  }
  Pen& Arc(const Point2D& to, const Point2D& centre, double rx, double ry, bool counterClockwise) {
    AddArcBetween(path_, at_, to, centre, rx, ry, counterClockwise);
    at_ = to;
    return *this;
  }
  Pen& MoveTo(const Point2D& p) {
    at_ = p;
    return *this;
  }
  // The head of a curved arrow, whose base lies on the line at x = base
  // (upright) or y = base: out past the band's far edge e2 by t, to the
  // tip, back in past the near edge e1 and onto it.
  Pen& Head(bool upright, double base, double e1, double e2, double t, const Point2D& tip) {
    // With base 50, e1 40, e2 60 and t 10, an upright head runs through (50, 70), the tip, (50,
    // 30) and (50, 40). It ends on the near edge, ready for the arc that leads back.
    auto on = [&](double v) { return upright ? Point2D(base, Trunc(v)) : Point2D(Trunc(v), base); };
    return To(on(e2 + t)).To(tip).To(on(e1 - t)).To(on(e1));
  }

private:
  Path& path_;
  Point2D at_;
};

// The argument of asin or acos held to -1..1; a quotient without a divisor
// (a shape of no width or height, a band of no height) counts as 0.
double UnitRatio(double num, double den) {
  const double r = num / den;
  // Only 0/0 is NaN and gives 0; another number over zero is infinite and is clamped to 1 or -1.
  // The test has to precede the clamp, which would hand NaN through because comparisons with it
  // are false.
  if (std::isnan(r)) return 0;
  return std::clamp(r, -1.0, 1.0);
}

Point2D P(double x, double y) { return Point2D(x, y); }

}  // namespace

namespace preset {

std::unique_ptr<PathList> DrawBentArrow(const Shape& shape, const PresetFrame& f) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const int64_t a1 = PresetGeometry::Adjust(shape, 1, 15125), a2 = PresetGeometry::Adjust(shape, 2, 3000);
  const double w = double(W), h = double(H);
  const double y0 = Trunc(h * 0.563 + T), x0 = Trunc(w * 0.577 + L), xc = Trunc(w * 0.579 + L);
  const int64_t ya = T + Scale(a2, H), yb = T + Scale(6079, H), xa = L + Scale(a1, W),
                yc = T + Scale(12158, H);
  // Mirrors the band's upper edge about the tip's height yb. With T 0, H 21600 and a2 3000, ya is
  // 3000 and yd is 9158, each 3079 away from 6079.
  const int64_t yd = yc - ya + T;
  // Ties the shaft's width to the band's: a2 of 0 puts the shaft's right edge at 12427/21600 of
  // the width, and a2 of 6079, where the band has no height left, brings it to L.
  const int64_t xe = L + MulDiv(12427 - MulDiv(a2, 12427, 6079), W, 21600);
  auto path = NewPath(true, true);
  Pen pen(*path, Pt(L, B));
  pen.To(P(L, y0)).Arc(P(x0, ya), P(xc, y0), xc - L, y0 - ya, false);
  pen.To(Pt(xa, ya)).To(Pt(xa, T)).To(Pt(R, yb)).To(Pt(xa, yc)).To(Pt(xa, yd)).To(P(x0, yd));
  // The inside of the bend runs back against the outer arc but shares its centre; its radii are
  // what remains between that centre and the edges xe and yd.
  pen.Arc(P(xe, y0), P(xc, y0), xc - xe, y0 - yd, true);
  pen.To(Pt(xe, B)).To(Pt(L, B));
  return ListOf(std::move(path));
}

std::unique_ptr<PathList> DrawStripedRightArrow(const Shape& shape, const PresetFrame& f) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const int64_t a1 = PresetGeometry::Adjust(shape, 1, 16200), a2 = PresetGeometry::Adjust(shape, 2, 5400);
  // Both edges are inset by the same share of the height, so the shaft stays centred: with T 0, H
  // 400 and a2 5400 it runs from 100 to 300.
  const int64_t y1 = T + Scale(a2, H), y2 = B - MulDiv(H, a2, 21600), xa = L + Scale(a1, W);
  const double w = double(W);
  const double x038 = Trunc(w * 0.038 + L), x066 = Trunc(w * 0.066 + L), x135 = Trunc(w * 0.135 + L),
               x164 = Trunc(w * 0.164 + L);
  const double top = double(y1), bottom = double(y2);
  auto list = std::make_unique<PathList>();
  auto polygon = [&](const std::vector<Point2D>& corners) {
    auto path = NewPath(true, true);
    AddPolygon(*path, corners);
    list->AddPath(std::move(path));
  };
  // Two separate stripes come before the arrow proper; the gaps between the three pieces are fixed
  // shares of the width, and only xa, where the head begins, follows a1.
  polygon({Pt(L, y1), P(x038, top), P(x038, bottom), Pt(L, y2)});
  polygon({P(x066, top), P(x135, top), P(x135, bottom), P(x066, bottom)});
  polygon({P(x164, top), Pt(xa, y1), Pt(xa, T), Pt(R, (T + B) / 2), Pt(xa, B), Pt(xa, y2), P(x164, bottom)});
  return list;
}

std::unique_ptr<PathList> DrawCircularArrow(const Shape& shape, const PresetFrame& f) {
  int32_t geo[4] = {0, 0, 21600, 21600};
  for (int i = 0; i < 4; ++i) {
    uint32_t v = 0;
    // The four values are read from consecutive property numbers, and the unsigned value is taken
    // as signed. A property that is not set leaves its default in place.
    if (shape.GetProperty(uint16_t(kGeoLeftProperty + i), v)) geo[i] = int32_t(v);
  }
  const double gw = double(geo[2]) - geo[0], gh = double(geo[3]) - geo[1];
  // An extent of zero gives a scale of zero instead of a division by zero, which collapses that
  // axis onto L or T.
  const double sx = gw != 0 ? double(f.Width()) / gw : 0, sy = gh != 0 ? double(f.Height()) / gh : 0;
  const double L = f.left, T = f.top;
  auto M = [&](const Point2D& g) { return P(Trunc(g.GetX() * sx + L), Trunc(g.GetY() * sy + T)); };
  const int64_t a3 = PresetGeometry::Adjust(shape, 3, 5400);
  auto angle = [](int64_t a) {
    // Turns 16.16 degrees into radians: the first factor is 1/65536 and the second is 1/180
    // rounded slightly up. The default 11796480 is 180 degrees and so comes out just above pi.
    return double(a) * 1.52587890625e-05 * 0.0055555556900799274 * 3.141592653589793;
  };
  const double a1 = angle(PresetGeometry::Adjust(shape, 1, 11796480)),
               a2 = angle(PresetGeometry::Adjust(shape, 2, 0));
  auto onCircle = [](double a, double r) {
    return P(Trunc(r * std::cos(a) + 10800), Trunc(r * std::sin(a) + 10800));
  };
  auto outer = [](double a) { return P(Trunc((std::cos(a) + 1) * 10800), Trunc((std::sin(a) + 1) * 10800)); };
  const Point2D A1 = outer(a1), A2 = outer(a2);
  const Point2D I1 = P(Trunc(double(a3) * std::cos(a1) + 10800), Trunc(double(a3) * std::sin(a1) + 10800));
  const Point2D I2 = P(Trunc(double(a3) * std::cos(a2) + 10800), Trunc(double(a3) * std::sin(a2) + 10800));
  // The head overhangs the band by 2656 on either side, from radius a3 - 2656 to 13456. Here p is
  // the band's middle radius and q half the head's base, which is also how far the tip reaches
  // beyond the base. With a3 5400, p is 8100 and q 5356, so the tip lies at radius 9711, about
  // 33.5 degrees past a2.
  const int64_t p = a3 / 2 + 5400, q = 8056 - a3 / 2;
  const double rho = std::sqrt(double(p * p + q * q)), beta = std::atan2(double(q), double(p));
  const Point2D tip = P(Trunc(std::cos(a2 + beta) * rho + 10800), Trunc(std::sin(a2 + beta) * rho + 10800));
  const Point2D h1 =
      P(Trunc(std::cos(a2) * double(a3 - 2656) + 10800), Trunc(std::sin(a2) * double(a3 - 2656) + 10800));
  const Point2D h2 = onCircle(a2, 13456);
  const Point2D c = P(Trunc(gw * sx * 0.5 + L), Trunc(gh * sy * 0.5 + T));
  const double inner = double(a3 + a3);
  auto path = NewPath(true, true);
  Pen pen(*path, M(I2));
  pen.To(M(h1)).To(M(tip)).To(M(h2)).To(M(A2));
  pen.Arc(M(A1), c, sx * 21600 * 0.5, sy * 21600 * 0.5, true);
  pen.To(M(I1));
  pen.Arc(M(I2), c, sx * inner * 0.5, sy * inner * 0.5, false);
  return ListOf(std::move(path));
}

std::unique_ptr<PathList> DrawUturnArrow(const PresetFrame& f) {
  const double L = f.left, T = f.top, R = f.right, B = f.bottom, W = double(f.Width()),
               H = double(f.Height());
  // The bend is two half ellipses about (xc, y1), with half widths of 0.43 and 0.15 of W. The band
  // is therefore 0.28 of W wide on both sides, from L to x11 and from x9 to x2.
  const double y1 = Trunc(T + 0.386 * H), x2 = Trunc(0.86 * W + L), x5 = Trunc(R - W * 0.278),
               y6 = Trunc(H * 0.654 + T), x7 = Trunc(0.45 * W + L), x9 = Trunc(0.58 * W + L),
               x11 = Trunc(0.2800000000000001 * W + L), xc = Trunc(L + 0.43 * W);
  auto path = NewPath(true, true);
  Pen pen(*path, P(L, B));
  pen.To(P(L, y1)).Arc(P(x2, y1), P(xc, y1), 0.43 * W, 0.386 * H, false);
  pen.To(P(R, y1)).To(P(x5, y6)).To(P(x7, y1)).To(P(x9, y1));
  pen.Arc(P(x11, y1), P(xc, y1), W * 0.15, H * 0.111, true);
  pen.To(P(x11, B)).To(P(L, B));
  return ListOf(std::move(path));
}

std::unique_ptr<PathList> DrawCurvedArrow(int type, const Shape& shape, const Presentation* presentation,
                                          const Slide* slide, const PresetFrame& f) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const bool vertical = type == 102 || type == 103;
  const int64_t a1 = PresetGeometry::Adjust(shape, 1, 13176), a2 = PresetGeometry::Adjust(shape, 2, 19440);
  // The two defaults add up to 21600, so the head's base is mirrored between 102 and 103 and
  // between 104 and 105.
  const int64_t a3 = PresetGeometry::Adjust(shape, 3, type == 102 || type == 105 ? 14365 : 7235);
  auto list = std::make_unique<PathList>();
  auto back = NewPath(true, true), front = NewPath(true, true);
  if (f.filled) back->SetFill(ShadedFill(shape, f, presentation, slide, kBackBandBrightness));
  if (vertical) {
    const int64_t y1 = T + Scale(a1, H), y2 = T + Scale(a2, H), xa = L + Scale(a3, W);
    // The band lies between two equal ellipses, the second shifted down by d. With T 0, H 21600
    // and the default adjust values, t is 2160, d 4104 and a 7668: the first ellipse spans 0 to
    // 15336, the second 4104 to y2 at 19440, and t is left below for the head's overhang.
    const int64_t t = B - y2, d = y2 - y1 - (B - y2);
    const double a = double(B - y2 + y1 - T) * 0.5, h = double(d) * 0.5;
    const double ya = Trunc(a + T), yb = Trunc(a + d + T);
    const int64_t xc = type == 102 ? R : L;
    // The sine of the arc cosine is the ellipse's relative height at xa; it is never negative, so
    // e1 and e2 are the band's edges on the lower halves.
    const double s = std::sin(std::acos(UnitRatio(double(xa - xc), double(W))));
    const double e1 = ya + s * a, e2 = yb + s * a;
    // The ellipses cross halfway between their centres, h from each. This x is right for an
    // ellipse centred on R; type 103, centred on L, mirrors it below.
    double xi = Trunc(R - std::cos(std::asin(UnitRatio(h, a))) * double(W));
    const double yi = double(d / 2) + ya, yd = double(T + d), ytip = Trunc(y2 - h);
    const double rx = double(W), x = double(xa);
    if (type == 102) {
      Pen(*back, Pt(R, T))
          .Arc(P(xi, yi), P(R, ya), rx, a, true)
          .Arc(P(R, yd), P(R, yb), rx, a, false)
          .To(Pt(R, T));
      Pen(*front, P(L, ya))
          .To(P(L, yb))
          .Arc(P(x, Trunc(e2)), P(R, yb), rx, a, true)
          .Head(true, x, e1, e2, double(t), P(R, ytip))
          .Arc(P(L, ya), P(R, ya), rx, a, false);
    } else {
      xi = L - xi + R;
      Pen(*back, Pt(L, T))
          .Arc(P(R, ya), P(L, ya), rx, a, false)
          .To(P(R, yb))
          .Arc(P(L, yd), P(L, yb), rx, a, true)
          .To(Pt(L, T));
      Pen(*front, P(xi, yi))
          .Arc(P(x, Trunc(e2)), P(L, yb), rx, a, false)
          .Head(true, x, e1, e2, double(t), P(L, ytip))
          .Arc(P(xi, yi), P(L, ya), rx, a, true);
    }
  } else {
    // The same construction with the axes exchanged: the ellipses are shifted to the right by d,
    // and the crossing is worked out for a centre on B, then mirrored for type 104.
    const int64_t x1 = L + Scale(a1, W), x2 = L + Scale(a2, W), yh = T + Scale(a3, H);
    const int64_t t = R - x2, d = x2 - x1 - (R - x2);
    const double a = double(R - x2 + x1 - L) * 0.5, h = double(d) * 0.5;
    const double xa = Trunc(a + L), xb = Trunc(a + d + L);
    const int64_t yc = type == 104 ? T : B;
    const double c = std::cos(std::asin(UnitRatio(double(yh - yc), double(H))));
    const double e1 = xa + c * a, e2 = xb + c * a;
    double yi = Trunc(B - std::sin(std::acos(UnitRatio(h, a))) * double(H));
    const double xi = double(d / 2) + xa, xd = double(L + d), xtip = Trunc(x2 - h);
    const double ry = double(H), y = double(yh);
    if (type == 104) {
      yi = T - yi + B;
      Pen(*back, Pt(L, T))
          .Arc(P(xa, B), P(xa, T), a, ry, true)
          .To(P(xb, B))
          .Arc(P(xd, T), P(xb, T), a, ry, false)
          .To(Pt(L, T));
      Pen(*front, P(xi, yi))
          .Arc(P(Trunc(e2), y), P(xb, T), a, ry, true)
          .Head(false, y, e1, e2, double(t), P(xtip, T))
          .Arc(P(xi, yi), P(xa, T), a, ry, false);
    } else {
      Pen(*back, Pt(L, B))
          .Arc(P(xi, yi), P(xa, B), a, ry, false)
          .Arc(P(xd, B), P(xb, B), a, ry, true)
          .To(Pt(L, B));
      Pen(*front, P(xa, T))
          .To(P(xb, T))
          .Arc(P(Trunc(e2), y), P(xb, B), a, ry, false)
          .Head(false, y, e1, e2, double(t), P(xtip, B))
          .Arc(P(xa, T), P(xa, B), a, ry, true);
    }
  }
  // The two parts meet at the ellipses' crossing, and the front band goes in after the back one.
  list->AddPath(std::move(back));
  list->AddPath(std::move(front));
  return list;
}

}  // namespace preset
