/*
 * Builds two banner figures, a folded ribbon and a wave, from the draw rectangle and two adjust
 * values. The ribbon takes its corners and arc centres from one table of points, turned upside
 * down for half of the types, and becomes three paths: the outline, two unfilled lines and the
 * pair of shaded folds. The wave is one closed path of two parallel S-curves joined by straight
 * sides. Both hand the caller a new list and leave the shape as it was.
 */
#include <array>

#include "converter/presetshapes/FigureHelpers.h"
#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"

using namespace preset;
using namespace preset::figure;

namespace {

constexpr int kFoldShade = -4915;

// The ribbon's thirty-two points, before any mirroring.
std::array<Point2D, 32> RibbonPoints(const PresetFrame& f, double a1, double e) {
  const double L = f.left, T = f.top, R = f.right, B = f.bottom, W = double(f.Width()),
               H = double(f.Height());
  // In a box of 21600 by 21600 with a1 = 5400 and e = 18900, u is 5400, Q is 675, s is 583.2 and m
  // is 2700. The middle panel then stands 5400 in from either side, the tails start 4 x Q = 2700
  // below the top, and the arcs have radii s and Q.
  const double u = a1 * W / 21600, Q = (1 - e / 21600) * H / 4, s = 0.027 * W, m = 0.125 * W;
  const double xA = Trunc(L + u), xB = Trunc(L + m), xC = Trunc(L + W * (a1 / 21600 + 0.125) - s),
               xD = Trunc(L + u + s), xE = Trunc(R - u - s), xF = Trunc(R - u - m + s), xG = Trunc(R - m),
               xH = Trunc(R - u), xI = Trunc(L + W * (a1 / 21600 + 0.125)), xJ = Trunc(R - u - m);
  const double yQ = Trunc(T + Q), y4 = Trunc(T + 4 * Q), yM = Trunc(B - (H - 4 * Q) * 0.5), b1 = Trunc(B - Q),
               b2 = Trunc(B - 2 * Q), b3 = Trunc(B - 3 * Q), b4 = Trunc(B - 4 * Q);
  using P = Point2D;
  // DrawRibbon relies on these positions. 0 to 25 follow the outline in drawing order, with 5, 8,
  // 11, 14, 21 and 24 being arc centres rather than corners; 26 and 27 are the lower ends of the
  // two side lines, 28 to 31 the inner corners of the folds.
  return {P(xA, y4), P(L, y4),  P(xB, yM), P(L, B),   P(xC, B),  P(xC, b1), P(xC, b2), P(xD, b2),
          P(xD, b3), P(xD, b4), P(xE, b4), P(xE, b3), P(xE, b2), P(xF, b2), P(xF, b1), P(xF, B),
          P(R, B),   P(xG, yM), P(R, y4),  P(xH, y4), P(xH, yQ), P(xE, yQ), P(xE, T),  P(xD, T),
          P(xD, yQ), P(xA, yQ), P(xA, b3), P(xH, b3), P(xI, b4), P(xJ, b4), P(xI, b1), P(xJ, b1)};
}

}  // namespace

namespace preset {

// The curved ribbons 107 and 108 are drawn as the straight ones.
std::unique_ptr<PathList> DrawRibbon(int type, const Shape& shape, const PresetFrame& f,
                                     const Presentation* presentation, const Slide* slide) {
  const bool mirrored = type == 53 || type == 107;
  const int64_t a1 = PresetGeometry::Adjust(shape, 1, 5400);
  const int64_t a2 = PresetGeometry::Adjust(shape, 2, mirrored ? 2700 : 18900);
  // The two defaults meet in the same e, since 21600 - 2700 is 18900, so one point table serves
  // both directions.
  const int64_t e = mirrored ? 21600 - a2 : a2;
  std::array<Point2D, 32> p = RibbonPoints(f, double(a1), double(e));
  if (mirrored)
    for (Point2D& q : p) q = Point2D(q.GetX(), double(int64_t(f.top) + f.bottom) - q.GetY());
  // Mirroring the points reverses the sense of a turn, so the arc directions have to flip along
  // with them.
  const bool k = !mirrored;
  // These must stay equal to s and Q in RibbonPoints, or the arcs no longer fit the points they
  // join.
  const double s = 0.027 * double(f.Width()), Q = (1 - double(e) / 21600) * double(f.Height()) / 4;
  auto arc = [&](Path& path, int from, int to, int about, bool ccw, bool newFigure = false) {
    Arc(path, p[from], p[to], p[about], s, Q, ccw, newFigure);
  };
  auto list = std::make_unique<PathList>();
  auto outline = NewPath(true, true);
  Path& o = *outline;
  AddLines(o, {p[0], p[1], p[2], p[3], p[4]});
  arc(o, 4, 6, 5, k);
  AddLine(o, p[6], p[7]);
  arc(o, 7, 9, 8, !k);
  AddLine(o, p[9], p[10]);
  arc(o, 10, 12, 11, !k);
  AddLine(o, p[12], p[13]);
  arc(o, 13, 15, 14, k);
  AddLines(o, {p[15], p[16], p[17], p[18], p[19], p[20]});
  arc(o, 20, 22, 21, k);
  AddLine(o, p[22], p[23]);
  arc(o, 23, 25, 24, k);
  AddLine(o, p[25], p[0]);
  list->AddPath(std::move(outline));

  auto edges = NewPath(false, true);
  AddLine(*edges, p[0], p[26]);
  AddLine(*edges, p[19], p[27], PathSegment::kStroked | PathSegment::kNewFigure);
  list->AddPath(std::move(edges));

  auto folds = NewPath(true, true);
  Path& d = *folds;
  arc(d, 7, 9, 8, !k);
  AddLines(d, {p[9], p[28], p[30]});
  arc(d, 30, 6, 5, k);
  AddLine(d, p[6], p[7]);
  // This fold starts a second figure and runs from 12 back to 10, against the outline's order, so
  // its arcs take the opposite direction flags.
  arc(d, 12, 10, 11, k, true);
  AddLines(d, {p[10], p[29], p[31]});
  arc(d, 31, 13, 14, !k);
  AddLine(d, p[13], p[12]);
  if (f.filled) folds->SetFill(ShadedFill(shape, f, presentation, slide, kFoldShade));
  list->AddPath(std::move(folds));
  return list;
}

std::unique_ptr<PathList> DrawWave(const Shape& shape, const PresetFrame& f) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const int64_t a1 = PresetGeometry::Adjust(shape, 1, 2700), a2 = PresetGeometry::Adjust(shape, 2, 10800);
  // A cubic with control points V above and V below its base line swings about 0.2887 x V to each
  // side. With V = 3.4641 x A that is A, so the crest just reaches the top of the box.
  const double A = double(a1 * H) / 21600, V = 3.464103230276262 * A;
  // P is the horizontal run of one wave: the full width at a2 = 10800, and less on either side of
  // it. The product is formed in 128 bits because twice an adjust value times a width can pass 64
  // bits.
  const double P =
      a2 <= 10800 ? double(__int128(2) * a2 * W) / 21600 : 2 * (double(W) - double(a2) * double(W) / 21600);
  const double c = 0.09490017946493762 * P * 3.464101615137754;
  const double y0 = Trunc(double(T) + A), y4 = Trunc(double(B) - A);
  std::array<Point2D, 8> p;
  if (a2 <= 10800) {
    // Up to 10800 the top curve ends at the right side and the bottom one at the left. With W =
    // 21600 and a2 = 9720, P is 19440, so the top starts 2160 in from the left.
    p = {TruncPt(R - P, y0), TruncPt(R - P + c, y0 - V), TruncPt(R - c, y0 + V), Point2D(double(R), y0),
         TruncPt(L + P, y4), TruncPt(L + P - c, y4 + V), TruncPt(L + c, y4 - V), Point2D(double(L), y4)};
  } else {
    // The run at the far end is worked out a second way, as the product
    // (21600 - a2) x W over 10800.
    const double P2 = double(21600 - a2) * double(W) / 10800;
    p = {Point2D(double(L), y0), TruncPt(L + c, y0 - V), TruncPt(L + P - c, y0 + V), TruncPt(L + P2, y0),
         Point2D(double(R), y4), TruncPt(R - c, y4 + V), TruncPt(R - P + c, y4 - V), TruncPt(R - P2, y4)};
  }
  auto path = NewPath(true, true);
  AddCubic(*path, p[0], p[1], p[2], p[3]);
  AddLine(*path, p[3], p[4]);
  AddCubic(*path, p[4], p[5], p[6], p[7]);
  AddLine(*path, p[7], p[0]);
  return ListOf(std::move(path));
}

}  // namespace preset
