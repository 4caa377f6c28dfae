#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "converter/presetshapes/FigureHelpers.h"
#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"

using namespace preset;
using namespace preset::figure;

namespace {

constexpr double kPi = std::numbers::pi;

// Which side of a wedge callout carries the wedge, and from which half.
enum class Side {
  kNone,
  kTopLeft,
  kTopRight,
  kRightUpper,
  kRightLower,
  kBottomRight,
  kBottomLeft,
  kLeftLower,
  kLeftUpper
};

// The tip's direction seen from the centre sorts it into one of four open
// sectors: A and B steeper than the diagonal, C and D shallower; the signs
// of the adjust values then pick the side. A tip on a diagonal, on an axis
// or on the centre falls in none.
Side WedgeSide(const PresetFrame& f, int64_t a1, int64_t a2) {
  const double L = f.left, T = f.top, R = f.right, B = f.bottom;
  const double W = double(f.Width()), H = double(f.Height());
  const double tx = L + double(a1) * W / 21600, ty = T + double(a2) * H / 21600;
  const double cx = (L + R) * 0.5, cy = (T + B) * 0.5;
  // A box of no width (and so one of no size at all) has its diagonal
  // upright.
  const double corner = R == cx ? kPi / 2 : std::atan((B - cy) / (R - cx));
  const double far = 2 * kPi - corner;
  double tip;
  if (tx == cx) {
    tip = ty != cy ? kPi / 2 : far;
  } else {
    tip = std::atan((cy - ty) / (cx - tx));
    if (tip < 0) tip += 2 * kPi;
  }
  const bool a = corner < tip && tip < kPi / 2, b = 3 * kPi / 2 < tip && tip < far;
  const bool c = far < tip && tip < 2 * kPi, d = 0 < tip && tip < corner;
  if ((a || b) && a2 < 0) return a ? Side::kTopLeft : Side::kTopRight;
  if ((c || d) && a1 > 0) return c ? Side::kRightUpper : Side::kRightLower;
  if ((a || b) && a2 > 0) return a ? Side::kBottomRight : Side::kBottomLeft;
  if ((c || d) && a1 < 0) return c ? Side::kLeftLower : Side::kLeftUpper;
  return Side::kNone;
}

std::unique_ptr<PathList> DrawWedgeRect(const PresetFrame& f, int64_t a1, int64_t a2, Side side,
                                        const Point2D& P) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  auto top = [&](int64_t v) { return Pt(L + Scale(v, W), T); };
  auto bottom = [&](int64_t v) { return Pt(L + Scale(v, W), B); };
  auto right = [&](int64_t v) { return Pt(R, T + Scale(v, H)); };
  auto left = [&](int64_t v) { return Pt(L, T + Scale(v, H)); };
  // The right and bottom wedges reach their tip only when it lies right of
  // or below the body; otherwise their base points stand alone.
  const bool outside = a2 >= 21600 || a1 >= 21600;
  std::vector<Point2D> c{Pt(L, T)};
  auto wedge = [&](const Point2D& p, const Point2D& q, bool withTip) {
    c.push_back(p);
    if (withTip) c.push_back(P);
    c.push_back(q);
  };
  if (side == Side::kTopLeft) wedge(top(4000), top(9000), true);
  if (side == Side::kTopRight) wedge(top(12600), top(17600), true);
  c.push_back(Pt(R, T));
  if (side == Side::kRightUpper) wedge(right(4000), right(9000), outside);
  if (side == Side::kRightLower) wedge(right(12600), right(17600), outside);
  c.push_back(Pt(R, B));
  if (side == Side::kBottomRight) wedge(bottom(17600), bottom(12600), outside);
  if (side == Side::kBottomLeft) wedge(bottom(9000), bottom(4000), outside);
  c.push_back(Pt(L, B));
  if (side == Side::kLeftLower) wedge(left(17600), left(12600), true);
  if (side == Side::kLeftUpper) wedge(left(9000), left(4000), true);
  auto path = NewPath(true, true);
  AddPolygon(*path, c);
  return ListOf(std::move(path));
}

// One straight side of the rounded wedge callout, from e[0] to e[3]: the
// wedge to tip P leaves it between e[0] and e[1] when its side is the
// first, between e[2] and e[3] when it is the second.
void WedgeEdge(Path& p, const std::array<Point2D, 4>& e, Side side, Side first, Side second,
               const Point2D& P) {
  if (side == first)
    AddLines(p, {e[0], P, e[1], e[3]});
  else if (side == second)
    AddLines(p, {e[0], e[2], P, e[3]});
  else
    AddLine(p, e[0], e[3]);
}

std::unique_ptr<PathList> DrawWedgeRoundRect(const PresetFrame& f, Side side, const Point2D& P) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const double rx = double(MulDiv(W, 8000, 21600)) * 0.5, ry = double(MulDiv(H, 8000, 21600)) * 0.5;
  const double xl = Trunc(L + rx), xr = Trunc(R - rx), yt = Trunc(T + ry), yb = Trunc(B - ry);
  const Point2D q0(xl, T), q1 = Pt(L + Scale(9000, W), T), q2 = Pt(L + Scale(12600, W), T), q3(xr, T);
  const Point2D q4(R, yt), q5 = Pt(R, T + Scale(9000, H)), q6 = Pt(R, T + Scale(12600, H)), q7(R, yb);
  const Point2D q8(xr, B), q9 = Pt(L + Scale(12600, W), B), q10 = Pt(L + Scale(9000, W), B), q11(xl, B);
  const Point2D q12(L, yb), q13 = Pt(L, T + Scale(12600, H)), q14 = Pt(L, T + Scale(9000, H)), q15(L, yt);
  auto path = NewPath(true, true);
  Path& p = *path;
  Arc(p, q15, q0, Point2D(xl, yt), rx, ry, false);
  WedgeEdge(p, {q0, q1, q2, q3}, side, Side::kTopLeft, Side::kTopRight, P);
  Arc(p, q3, q4, Point2D(xr, yt), rx, ry, false);
  WedgeEdge(p, {q4, q5, q6, q7}, side, Side::kRightUpper, Side::kRightLower, P);
  Arc(p, q7, q8, Point2D(xr, yb), rx, ry, false);
  WedgeEdge(p, {q8, q9, q10, q11}, side, Side::kBottomRight, Side::kBottomLeft, P);
  Arc(p, q11, q12, Point2D(xl, yb), rx, ry, false);
  WedgeEdge(p, {q12, q13, q14, q15}, side, Side::kLeftLower, Side::kLeftUpper, P);
  return ListOf(std::move(path));
}

}  // namespace

namespace preset {

std::unique_ptr<PathList> DrawBalloon(const Shape& shape, const PresetFrame& f) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const int64_t w = W / 6, h = H / 6, x = L + Scale(PresetGeometry::Adjust(shape, 1, 1800), W);
  const double rx = double(w), ry = double(h);
  auto path = NewPath(true, true);
  Path& p = *path;
  Arc(p, Pt(L, T + h), Pt(L + w, T), Pt(L + w, T + h), rx, ry, false);
  AddLine(p, Pt(L + w, T), Pt(R - w, T));
  Arc(p, Pt(R - w, T), Pt(R, T + h), Pt(R - w, T + h), rx, ry, false);
  AddLine(p, Pt(R, T + h), Pt(R, B - 2 * h));
  Arc(p, Pt(R, B - 2 * h), Pt(R - w, B - h), Pt(R - w, B - 2 * h), rx, ry, false);
  AddLines(p, {Pt(R - w, B - h), Pt(L + W / 4, B - h), Pt(x, B), Pt(L + w, B - h)});
  Arc(p, Pt(L + w, B - h), Pt(L, B - 2 * h), Pt(L + w, B - 2 * h), rx, ry, false);
  AddLine(p, Pt(L, B - 2 * h), Pt(L, T + h));
  return ListOf(std::move(path));
}

std::unique_ptr<PathList> DrawWedgeCallout(int type, const Shape& shape, const PresetFrame& f) {
  const int64_t a1 = PresetGeometry::Adjust(shape, 1, 1000), a2 = PresetGeometry::Adjust(shape, 2, 25600);
  const Point2D tip = Pt(f.left + Scale(a1, f.Width()), f.top + Scale(a2, f.Height()));
  const Side side = WedgeSide(f, a1, a2);
  return type == 61 ? DrawWedgeRect(f, a1, a2, side, tip) : DrawWedgeRoundRect(f, side, tip);
}

}  // namespace preset
