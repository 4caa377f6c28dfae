/*
 * Draws the two scrolls and the double wave. A scroll is laid out once, in vertical form, and a
 * pen swaps the axes for the horizontal one; its sheet, its fold lines and its shaded curls are
 * added in that order, so the curls lie on top. The double wave is a single closed path whose top
 * and bottom edges each consist of two equal S-curves.
 */
#include <algorithm>

#include "converter/presetshapes/FigureHelpers.h"
#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"

using namespace preset;
using namespace preset::figure;

namespace {

constexpr int kCurlShade = -4915;

// Draws in the frame of the vertical scroll. The horizontal scroll is the
// vertical one built for the transposed box: every point comes back with
// its axes swapped and every arc turns the other way.
class ScrollPen {
public:
  ScrollPen(bool transposed, double r) : transposed_(transposed), r_(r) {}
  // A layout point (300, 0) comes back as (0, 300) when transposed. Truncation follows the swap
  // and treats both axes alike.
  Point2D P(double x, double y) const { return transposed_ ? TruncPt(y, x) : TruncPt(x, y); }
  void Line(Path& path, const Point2D& a, const Point2D& b) const { AddLine(path, a, b); }
  void Arc(Path& path, const Point2D& s, const Point2D& e, const Point2D& c, double radius, bool ccw,
           bool newFigure = false) const {
    // Swapping the axes is a reflection, which reverses the sense of a turn; without the flip the
    // arcs would bulge to the wrong side.
    figure::Arc(path, s, e, c, radius, radius, transposed_ ? !ccw : ccw, newFigure);
  }
  double r() const { return r_; }

private:
  bool transposed_;
  double r_;
};

constexpr bool kCcw = true, kCw = false;

}  // namespace

namespace preset {

std::unique_ptr<PathList> DrawScroll(int type, const Shape& shape, const PresetFrame& f,
                                     const Presentation* presentation, const Slide* slide) {
  const bool horizontal = type == 98;
  const double W = double(f.Width()), H = double(f.Height());
  // r is the radius of a curl, half of the adjusted share of the shorter side. The minimum is the
  // same for either orientation, so W and H need no swap.
  const double r = PresetGeometry::Adjust(shape, 1, 2700) * std::min(W, H) * kPerSpace * 0.5;
  double L = f.left, T = f.top, R = f.right, B = f.bottom;
  // Puts the box into the pen's vertical frame; P turns the finished points back.
  if (horizontal) std::swap(L, T), std::swap(R, B);
  const ScrollPen pen(horizontal, r);
  auto P = [&](double x, double y) { return pen.P(x, y); };
  auto list = std::make_unique<PathList>();

  auto body = NewPath(true, true);
  Path& b = *body;
  // The sheet is followed counterclockwise from the inner corner of the lower left curl. Its sides
  // stand 2 x r inside the box, and the half circles at the lower left and upper right reach out
  // to L and R.
  pen.Line(b, P(L + 2 * r, B - 2 * r), P(L + r, B - 2 * r));
  pen.Arc(b, P(L + r, B - 2 * r), P(L + r, B), P(L + r, B - r), r, kCcw);
  pen.Line(b, P(L + r, B), P(R - 3 * r, B));
  pen.Arc(b, P(R - 3 * r, B), P(R - 2 * r, B - r), P(R - 3 * r, B - r), r, kCcw);
  pen.Line(b, P(R - 2 * r, B - r), P(R - 2 * r, T + 2 * r));
  pen.Line(b, P(R - 2 * r, T + 2 * r), P(R - r, T + 2 * r));
  pen.Arc(b, P(R - r, T + 2 * r), P(R - r, T), P(R - r, T + r), r, kCcw);
  pen.Line(b, P(R - r, T), P(L + 3 * r, T));
  pen.Arc(b, P(L + 3 * r, T), P(L + 2 * r, T + r), P(L + 3 * r, T + r), r, kCcw);
  pen.Line(b, P(L + 2 * r, T + r), P(L + 2 * r, B - 2 * r));
  list->AddPath(std::move(body));

  auto folds = NewPath(false, true);
  Path& d = *folds;
  pen.Line(d, P(L + 2 * r, B - 2 * r), P(L + 2 * r, B - r));
  // Starts a new figure, since the line before it ends at the other curl.
  pen.Arc(d, P(L + 3 * r, T), P(L + 3 * r, T + 2 * r), P(L + 3 * r, T + r), r, kCw, true);
  pen.Line(d, P(L + 3 * r, T + 2 * r), P(R - 2 * r, T + 2 * r));
  list->AddPath(std::move(folds));

  auto fill = f.filled ? ShadedFill(shape, f, presentation, slide, kCurlShade) : nullptr;
  auto curls = NewPath(true, true);
  Path& c = *curls;
  // Three quarters of a circle, from the top round by the left and bottom to the right. The line
  // to the centre and a half circle of half the radius then close the spiral end.
  pen.Arc(c, P(L + r, B - 2 * r), P(L + 2 * r, B - r), P(L + r, B - r), r, kCcw);
  pen.Line(c, P(L + 2 * r, B - r), P(L + r, B - r));
  pen.Arc(c, P(L + r, B - r), P(L + r, B - 2 * r), P(L + r, B - 1.5 * r), r / 2, kCcw);
  // The upper curl is a separate figure in the same path, so one fill serves both.
  pen.Arc(c, P(L + 3 * r, T + r), P(L + 3 * r, T + 2 * r), P(L + 3 * r, T + 1.5 * r), r / 2, kCcw, true);
  pen.Arc(c, P(L + 3 * r, T + 2 * r), P(L + 4 * r, T + r), P(L + 3 * r, T + r), r, kCcw);
  pen.Line(c, P(L + 4 * r, T + r), P(L + 3 * r, T + r));
  if (fill) curls->SetFill(std::move(fill));
  list->AddPath(std::move(curls));
  return list;
}

std::unique_ptr<PathList> DrawDoubleWave(const Shape& shape, const PresetFrame& f) {
  const int64_t W = f.Width(), H = f.Height(), adjust2 = PresetGeometry::Adjust(shape, 2, 10800);
  const double L = f.left, T = f.top, R = f.right, B = f.bottom;
  const double a = double(H * PresetGeometry::Adjust(shape, 1, 1350)) * (1.0 / 21600);
  const double yT = Trunc(T + a), yB = Trunc(B - a);
  // d is the run of both S-curves together, the full width at 10800. The 128-bit product leaves
  // room for a large width times the adjust value.
  const double d = adjust2 <= 10800 ? double(__int128(W) * adjust2 * 2) * (1.0 / 21600)
                                    : 2 * (double(W) - double(W * adjust2) * (1.0 / 21600));
  // h is worked out for one S-curve, hence the half of d. v is about 3.4641 x a because such a
  // cubic swings 0.2887 of its control offset, which brings the crest to a above the base line.
  const double h = 0.09490017946493762 * d * 3.464101615137754 * 0.5, v = a * 3.464103230276262;
  auto path = NewPath(true, true);
  Path& p = *path;
  // One wave of two S-halves from x0 along dir, on the base line y; up is
  // the side of its first control point.
  auto wave = [&](double x0, double x1, double dir, double y, double up, double end) {
    // Both curves truncate the same half value, so they share their middle point exactly.
    const double half = x0 + dir * d / 2;
    AddCubic(p, TruncPt(x0, y), TruncPt(x0 + dir * h, y + up * v), TruncPt(half - dir * h, y - up * v),
             TruncPt(half, y));
    AddCubic(p, TruncPt(half, y), TruncPt(half + dir * h, y + up * v), TruncPt(end - dir * h, y - up * v),
             TruncPt(x1, y));
  };
  if (adjust2 <= 10800) {
    const double x0 = R - d, x1 = L + d;
    wave(x0, R, 1, yT, -1, R);
    AddLine(p, Point2D(R, yT), TruncPt(x1, yB));
    wave(x1, L, -1, yB, 1, L);
    AddLine(p, Point2D(L, yB), TruncPt(x0, yT));
  } else {
    // The run is added to its start as two halves.
    const double topEnd = L + d / 2 + d / 2, bottomEnd = R - d / 2 - d / 2;
    // L + d and the sum of two halves are equal on paper but can round differently, so the last
    // control point is measured from the one while the curve ends on the other.
    wave(L, topEnd, 1, yT, -1, L + d);
    AddLine(p, TruncPt(topEnd, yT), Point2D(R, yB));
    // The lower edge runs right to left with its first control point below the line, which keeps
    // it parallel to the upper edge.
    wave(R, bottomEnd, -1, yB, 1, R - d);
    AddLine(p, TruncPt(bottomEnd, yB), Point2D(L, yT));
  }
  return ListOf(std::move(path));
}

}  // namespace preset
