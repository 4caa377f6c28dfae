/*
 * Draws brackets and braces, single or as a facing pair, as one path of arcs and straight lines.
 * DrawBracket picks the builder, and each builder walks the outline once, starting every segment
 * where the last one ended and bridging the open side with an edge that is not stroked. Single
 * shapes also return the points for their line ends, from which arrowheads are added as further
 * paths.
 */
#include <algorithm>

#include "converter/presetshapes/FigureHelpers.h"
#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"

using namespace preset;
using namespace preset::figure;

namespace {

constexpr bool kCcw = true, kCw = false;

// A closing edge: it bounds the fill but is not drawn.
void Closing(Path& path, const Point2D& a, const Point2D& b) { AddLine(path, a, b, 0); }

// The single brackets and braces: one outline, plus where their line ends
// sit.
LineEndPoints SingleOutline(int type, const Shape& shape, const PresetFrame& f, Path& p) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const bool brace = type == 87 || type == 88;
  // Height of each arc as a share of the shape's height: for H = 2160 the default is 300 for a
  // bracket and 150 for a brace.
  const int64_t r = MulDiv(H, PresetGeometry::Adjust(shape, 1, brace ? 1500 : 3000), 21600);
  const double rr = double(r);
  // The right bracket and brace are the left ones with x measured from R
  // and the turns reversed.
  const bool left = type == 85 || type == 87;
  // A brace's outer arcs turn one way and the two that meet at its point turn the other.
  const bool out = left ? kCcw : kCw, in = !out;
  if (!brace) {
    const int64_t nearX = left ? L : R, farX = left ? R : L;
    Arc(p, Pt(farX, T), Pt(nearX, T + r), Pt(farX, T + r), double(W), rr, out);
    AddLine(p, Pt(nearX, T + r), Pt(nearX, B - r));
    Arc(p, Pt(nearX, B - r), Pt(farX, B), Pt(farX, B - r), double(W), rr, out);
    Closing(p, Pt(farX, B), Pt(farX, T));
    // Each tip is paired with a point at the same height, so the heads lie level whatever the
    // arc's radius.
    return {Pt(farX, B), Pt(nearX, B), Pt(farX, T), Pt(nearX, T)};
  }
  // m is the height of the brace's point below the top. With H = 2160 and the defaults, the
  // straight parts run from 150 to 930 and from 1230 to 2010; an m below 2 * r would make the
  // upper one run backwards.
  const int64_t m = MulDiv(H, PresetGeometry::Adjust(shape, 2, 10800), 21600), hw = W / 2;
  const double rx = double(hw);
  const int64_t edge = left ? L : R, dir = left ? 1 : -1;
  // Columns in half widths: 0 is the point, 1 the stem and 2 the open ends. An odd width loses a
  // unit, so W = 101 puts column 2 at 100.
  auto X = [&](int64_t k) { return edge + dir * k * hw; };
  Arc(p, Pt(X(2), T), Pt(X(1), T + r), Pt(X(2), T + r), rx, rr, out);
  AddLine(p, Pt(X(1), T + r), Pt(X(1), T + m - r));
  Arc(p, Pt(X(1), T + m - r), Pt(X(0), T + m), Pt(X(0), T + m - r), rx, rr, in);
  Arc(p, Pt(X(0), T + m), Pt(X(1), T + m + r), Pt(X(0), T + m + r), rx, rr, in);
  AddLine(p, Pt(X(1), T + m + r), Pt(X(1), B - r));
  Arc(p, Pt(X(1), B - r), Pt(X(2), B), Pt(X(2), B - r), rx, rr, out);
  Closing(p, Pt(X(2), B), Pt(X(2), T));
  return {Pt(X(2), B), Pt(edge, B), Pt(X(2), T), Pt(edge, T)};
}

// Runs down the left bracket, along the bottom, up the right one and back along the top, so all
// four arcs turn the same way.
void BracketPair(const PresetFrame& f, int64_t r, Path& p) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom;
  const double rr = double(r);
  Arc(p, Pt(L + r, T), Pt(L, T + r), Pt(L + r, T + r), rr, rr, kCcw);
  AddLine(p, Pt(L, T + r), Pt(L, B - r));
  Arc(p, Pt(L, B - r), Pt(L + r, B), Pt(L + r, B - r), rr, rr, kCcw);
  Closing(p, Pt(L + r, B), Pt(R - r, B));
  Arc(p, Pt(R - r, B), Pt(R, B - r), Pt(R - r, B - r), rr, rr, kCcw);
  AddLine(p, Pt(R, B - r), Pt(R, T + r));
  Arc(p, Pt(R, T + r), Pt(R - r, T), Pt(R - r, T + r), rr, rr, kCcw);
  Closing(p, Pt(R - r, T), Pt(L + r, T));
}

// The mid-height points truncate once, after r is added to or taken from
// the half-unit centre.
void BracePair(const PresetFrame& f, int64_t r, Path& p) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom;
  // With T = 0, B = 101 and r = 10 the centre is 50.5, giving up = 40, mid = 50 and down = 60.
  const double rr = double(r), cy = double(T + B) * 0.5;
  const double up = Trunc(cy - rr), down = Trunc(cy + rr), mid = Trunc(cy);
  auto P = [](int64_t x, double y) { return Point2D(double(x), y); };
  // Each brace is 2 * r wide, with its point on the frame's edge and its stem r inside.
  Arc(p, Pt(L + 2 * r, T), Pt(L + r, T + r), Pt(L + 2 * r, T + r), rr, rr, kCcw);
  AddLine(p, Pt(L + r, T + r), P(L + r, up));
  Arc(p, P(L + r, up), P(L, mid), P(L, up), rr, rr, kCw);
  Arc(p, P(L, mid), P(L + r, down), P(L, down), rr, rr, kCw);
  AddLine(p, P(L + r, down), Pt(L + r, B - r));
  Arc(p, Pt(L + r, B - r), Pt(L + 2 * r, B), Pt(L + 2 * r, B - r), rr, rr, kCcw);
  Closing(p, Pt(L + 2 * r, B), Pt(R - 2 * r, B));
  Arc(p, Pt(R - 2 * r, B), Pt(R - r, B - r), Pt(R - 2 * r, B - r), rr, rr, kCcw);
  AddLine(p, Pt(R - r, B - r), P(R - r, down));
  Arc(p, P(R - r, down), P(R, mid), P(R, down), rr, rr, kCw);
  Arc(p, P(R, mid), P(R - r, up), P(R, up), rr, rr, kCw);
  AddLine(p, P(R - r, up), Pt(R - r, T + r));
  Arc(p, Pt(R - r, T + r), Pt(R - 2 * r, T), Pt(R - 2 * r, T + r), rr, rr, kCcw);
  Closing(p, Pt(R - 2 * r, T), Pt(L + 2 * r, T));
}

}  // namespace

namespace preset {

std::unique_ptr<PathList> DrawBracket(int type, const Shape& shape, const PresetFrame& f) {
  auto list = std::make_unique<PathList>();
  auto path = NewPath(true, true);
  if (type == 185 || type == 186) {
    // Pairs take the radius from the shorter side and use it both ways, so their arcs are
    // circular.
    const int64_t r = MulDiv(std::min(f.Width(), f.Height()),
                             PresetGeometry::Adjust(shape, 1, type == 185 ? 3000 : 1500), 21600);
    if (type == 185)
      BracketPair(f, r, *path);
    else
      BracePair(f, r, *path);
    list->AddPath(std::move(path));
    return list;
  }
  // The outline has to be built before the path is moved into the list.
  const LineEndPoints h = SingleOutline(type, shape, f, *path);
  list->AddPath(std::move(path));
  const LineEnds ends = PresetGeometry::ReadLineEnds(shape, f.presentation, f.slide);
  DrawLineEndHeads(h, ends, *list);
  return list;
}

}  // namespace preset
