/*
 * Builds the outlines of five preset shapes as path lists. Each function turns the frame into a
 * Box, works out points and radii from fractions of its sides and, except for the heart, from the
 * shape's adjust values, and appends lines, arcs and ellipses to paths. Heart, block arc and moon
 * are one closed path; the smiley face and the sun are lists of several, in drawing order. The
 * functions share no state here and don't depend on each other.
 */
#include <cmath>
#include <numbers>

#include "converter/presetshapes/FigureHelpers.h"
#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"

using namespace preset;
using namespace preset::figure;

namespace {

constexpr int kEyeShade = -4915;
constexpr double kPi = std::numbers::pi;
constexpr double kRayWidth = 0.19666370011472106;  // a ray's half base over the half width, at its base

// X and Y take fractions of the box and truncate, so points land on whole units: L 100 and W 333
// give X(0.5) = 266.
struct Box {
  double L, T, R, B, W, H;
  explicit Box(const PresetFrame& f)
      : L(f.left), T(f.top), R(f.right), B(f.bottom), W(double(f.Width())), H(double(f.Height())) {}
  double X(double v) const { return Trunc(L + v * W); }
  double Y(double v) const { return Trunc(T + v * H); }
};

}  // namespace

namespace preset {

std::unique_ptr<PathList> DrawHeart(const PresetFrame& f) {
  const Box b(f);
  const double cx = Trunc((b.L + b.R) * 0.5);
  // The radii reach from each lobe's centre to the box: with L 0 and W 1000 the right lobe is
  // centred at 725 and ends at 1000. The three joints lie almost on these ellipses, so neither can
  // be changed alone.
  const double rx = b.X(0.275) - b.L, ry = b.Y(0.25) - b.T;
  const Point2D right(b.X(0.981), b.Y(0.34)), top(b.X(0.5), b.Y(0.1068)), left(b.X(0.019), b.Y(0.34));
  auto path = NewPath(true, true);
  AddLine(*path, Point2D(cx, b.B), right);
  Arc(*path, right, top, Point2D(b.X(0.725), b.Y(0.25)), rx, ry, true);
  Arc(*path, top, left, Point2D(b.X(0.275), b.Y(0.25)), rx, ry, true);
  AddLine(*path, left, Point2D(cx, b.B));
  return ListOf(std::move(path));
}

std::unique_ptr<PathList> DrawBlockArc(const Shape& shape, const PresetFrame& f) {
  const Box b(f);
  const double cx = double((int64_t(f.right) + f.left) / 2), cy = double((int64_t(f.top) + f.bottom) / 2);
  const double ax = 0.5 * b.W, ay = 0.5 * b.H;
  // The angle is in degrees as 16.16 fixed point.
  const double alpha = PresetGeometry::Adjust(shape, 1, 11796480) * 1.52587890625e-05 * 0.017453292519943295;
  // The factor is 1 / 10800: the default 5400 makes the hole half as wide as the shape.
  const double q = PresetGeometry::Adjust(shape, 2, 5400) * 9.259259259259259e-05;
  const double c = std::cos(alpha), s = std::sin(alpha);
  const Point2D po = TruncPt(cx - ax * c, cy + ay * s), qo = TruncPt(cx + ax * c, cy + ay * s);
  const Point2D pi = TruncPt(cx - ax * q * c, cy + ay * q * s),
                qi = TruncPt(cx + ax * q * c, cy + ay * q * s);
  const Point2D centre(cx, cy);
  auto path = NewPath(true, true);
  AddLine(*path, pi, po);
  Arc(*path, po, qo, centre, ax, ay, true);
  AddLine(*path, qo, qi);
  // Runs back the opposite way to the outer arc, which closes the ring at pi.
  Arc(*path, qi, pi, centre, ax * q, ay * q, false);
  return ListOf(std::move(path));
}

std::unique_ptr<PathList> DrawSmileyFace(const Shape& shape, const PresetFrame& f,
                                         const Presentation* presentation, const Slide* slide) {
  const Box b(f);
  const int64_t T = f.top, H = f.Height(), adjust = PresetGeometry::Adjust(shape, 1, 17580);
  const int64_t cx = (int64_t(f.right) + f.left) / 2, cy = (int64_t(f.top) + f.bottom) / 2;
  // a and c add up to a fixed share of H, so the ends rise as the middle sinks. With H 21600 the
  // default gives 17580 and 15470; an adjust value of 16525 makes the mouth straight.
  const int64_t a = MulDiv(H, adjust, 21600), c = MulDiv(H, 33050 - adjust, 21600);
  auto list = std::make_unique<PathList>();
  auto face = NewPath(true, true);
  Ellipse(*face, Pt(cx, T), Pt(cx, cy), 0.5 * b.W, 0.5 * b.H);
  list->AddPath(std::move(face));
  const double eyeY = Trunc(0.5 * b.H * 0.6667 + b.T);
  for (const double eyeX : {Trunc(b.L + 0.5 * b.W * 0.6667), Trunc(b.R - 0.5 * b.W * 0.6667)}) {
    auto eye = NewPath(true, true);
    Ellipse(*eye, Pt(cx, T), Point2D(eyeX, eyeY), 0.0525 * b.W, 0.0525 * b.H);
    if (f.filled) eye->SetFill(ShadedFill(shape, f, presentation, slide, kEyeShade));
    list->AddPath(std::move(eye));
  }
  // The control point puts the middle of the curve at T + a.
  auto mouth = NewPath(false, true);
  AddQuad(*mouth, Point2D(b.X(0.225), double(T + c)), Pt(cx, 2 * (T + a) - (T + c)),
          Point2D(b.X(0.775), double(T + c)));
  list->AddPath(std::move(mouth));
  return list;
}

std::unique_ptr<PathList> DrawSun(const Shape& shape, const PresetFrame& f) {
  const Box b(f);
  const double ax = 0.5 * b.W, ay = 0.5 * b.H, cx = Trunc((b.L + b.R) * 0.5), cy = Trunc((b.B + b.T) * 0.5);
  const double k = 1 - PresetGeometry::Adjust(shape, 1, 5400) * 9.259259259259259e-05;
  const double rx = ax * k, ry = ay * k;
  auto list = std::make_unique<PathList>();
  auto disc = NewPath(true, true);
  Ellipse(*disc, Point2D(cx, b.T), Point2D(cx, cy), rx, ry);
  list->AddPath(std::move(disc));
  // Ray bases stand a quarter of the way from the disc to the box: ax 100 and rx 50 give 62.5.
  const double bx = (ax - rx) * 0.25 + rx, by = (ay - ry) * 0.25 + ry;
  // span is the angle a ray's base covers and gap the free angle to the next; they add up to pi /
  // 4, so eight rays fill the turn. With bx 62.5 and ax 100 they are about 0.471 and 0.315.
  double gap = ax * kRayWidth / bx;
  double span = (2 * kPi * bx - 8 * ax * kRayWidth) / (8 * bx);
  // A base ellipse of no width (a box of no width, or an adjust value of
  // 14400, where it is left with rounding residue) leaves the spacing
  // undefined: the rays then stand an eighth turn apart on bases of no
  // width, at the centre.
  if (!(std::fabs(bx) > std::fabs(ax) * 1e-9) || !std::isfinite(gap) || !std::isfinite(span))
    gap = kPi / 4, span = 0;
  for (int i = 0; i < 8; ++i) {
    const double theta = i * (span + gap);
    const Point2D tip = TruncPt(cx + ax * std::cos(theta), cy - ay * std::sin(theta));
    const double t1 = theta - span / 2, t2 = theta + span / 2;
    auto ray = NewPath(true, true);
    AddLines(*ray, {tip, TruncPt(cx + bx * std::cos(t1), cy - by * std::sin(t1)),
                    TruncPt(cx + bx * std::cos(t2), cy - by * std::sin(t2)), tip});
    list->AddPath(std::move(ray));
  }
  return list;
}

std::unique_ptr<PathList> DrawMoon(const Shape& shape, const PresetFrame& f) {
  const Box b(f);
  const double cy = Trunc((b.T + b.B) * 0.5);
  const double k = 1 - PresetGeometry::Adjust(shape, 1, 10800) * kPerSpace;
  const Point2D bottom(b.R, b.B), top(b.R, b.T), centre(b.R, cy);
  auto path = NewPath(true, true);
  // Both arcs are centred on the right edge. The outer one has radius W and reaches the left edge;
  // the inner one, with k of that, runs back the other way and leaves the crescent.
  Arc(*path, bottom, top, centre, b.W, 0.5 * b.H, false);
  Arc(*path, top, bottom, centre, k * b.W, 0.5 * b.H, true);
  return ListOf(std::move(path));
}

}  // namespace preset
