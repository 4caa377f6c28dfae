/*
 * Computes the corner points of the block arrows from the shape's frame and up to four adjust
 * values, which are fractions of 21600. GetBlockArrowVertices finds the defaults for the type,
 * packs frame and adjusts into a Box and passes it to one of three builders. Arrows covers the
 * outlines whose corners follow directly from scaled adjusts, while BentUpArrow and
 * LeftRightUpArrow first derive further proportions. The corners come back in outline order and
 * are copied to the caller's buffer, with their count as the result.
 */
#include <cmath>
#include <vector>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

// Adjust values used when the shape sets none. A trailing 0 marks a value that the type's outline
// does not use.
struct ArrowDefaults {
  int type;
  int32_t a1, a2, a3, a4;
};

// A new type needs a row here and a builder branch as well: without the row the lookup returns 0,
// and without the branch the corner list is empty.
constexpr ArrowDefaults kDefaults[] = {
    {13, 16200, 5400, 0, 0},        {15, 16200, 0, 0, 0},           {55, 16200, 0, 0, 0},
    {66, 5400, 5400, 0, 0},         {67, 16200, 5400, 0, 0},        {68, 5400, 5400, 0, 0},
    {69, 5400, 5400, 0, 0},         {70, 5400, 5400, 0, 0},         {76, 6400, 8600, 4400, 0},
    {77, 9275, 5400, 4400, 8000},   {78, 14400, 5400, 17970, 8050}, {79, 9275, 5400, 4400, 8000},
    {80, 12325, 5400, 17200, 8000}, {81, 6400, 5400, 4400, 8000},   {82, 6400, 5400, 4400, 8000},
    {83, 5400, 8100, 2650, 9460},   {89, 9275, 18430, 5400, 0},     {90, 9275, 18430, 7250, 0},
    {94, 16200, 5400, 0, 0},        {182, 6500, 8600, 6200, 0},
};

// Frame edges, size, centre and adjusts in 64 bits, so sums and products have room. The adjusts
// count from 1 like the property numbers, with a[0] as filler; w(i) and h(i) scale the same adjust
// by width or by height.
struct Box {
  int64_t L, T, R, B, W, H, mx, my;
  int64_t a[5];
  int64_t w(int i) const { return Scale(a[i], W); }
  int64_t h(int i) const { return Scale(a[i], H); }
};

using Corners = std::vector<Point2D>;

// Mirrored corners are measured from the opposite edge with the same whole-unit distance, so
// rounding cannot make the two halves differ. The order of the points is the outline itself and
// must be kept when editing a case.
Corners Arrows(int type, const Box& b) {
  const int64_t L = b.L, T = b.T, R = b.R, B = b.B, mx = b.mx, my = b.my;
  const int64_t w1 = b.w(1), w2 = b.w(2), w3 = b.w(3), w4 = b.w(4), h1 = b.h(1), h2 = b.h(2), h3 = b.h(3),
                h4 = b.h(4);
  switch (type) {
    case 13:
    case 94:
      // In a 400 by 200 box at the origin the defaults give w1 = 300 and h2 = 50: the shaft runs
      // from y 50 to 150 and the head from x 300 to the tip at (400, 100). Type 94 gets an eighth
      // corner later.
      return {Pt(L, T + h2), Pt(L + w1, T + h2), Pt(L + w1, T), Pt(R, my),
              Pt(L + w1, B), Pt(L + w1, B - h2), Pt(L, B - h2)};
    case 15:
      return {Pt(L, T), Pt(L + w1, T), Pt(R, my), Pt(L + w1, B), Pt(L, B)};
    case 55:
      return {Pt(L, T), Pt(L + w1, T), Pt(R, my), Pt(L + w1, B), Pt(L, B), Pt(R - w1, my)};
    // The last corner cuts in from the left as deep as the head is long, which keeps front and
    // back edges parallel.
    case 66:
      return {Pt(L, my),     Pt(L + w1, T),      Pt(L + w1, T + h2), Pt(R, T + h2),
              Pt(R, B - h2), Pt(L + w1, B - h2), Pt(L + w1, B)};
    case 67:
      return {Pt(L + w2, T), Pt(R - w2, T), Pt(R - w2, T + h1), Pt(R, T + h1),
              Pt(mx, B),     Pt(L, T + h1), Pt(L + w2, T + h1)};
    case 68:
      return {Pt(mx, T),     Pt(R, T + h1),      Pt(R - w2, T + h1), Pt(R - w2, B),
              Pt(L + w2, B), Pt(L + w2, T + h1), Pt(L, T + h1)};
    case 69:
      return {Pt(L, my), Pt(L + w1, T), Pt(L + w1, T + h2), Pt(R - w1, T + h2), Pt(R - w1, T),
              Pt(R, my), Pt(R - w1, B), Pt(R - w1, B - h2), Pt(L + w1, B - h2), Pt(L + w1, B)};
    case 70:
      return {Pt(mx, T), Pt(R, T + h2), Pt(R - w1, T + h2), Pt(R - w1, B - h2), Pt(R, B - h2),
              Pt(mx, B), Pt(L, B - h2), Pt(L + w1, B - h2), Pt(L + w1, T + h2), Pt(L, T + h2)};
    case 76:
      // Clockwise from the left tip. The third adjust sets the head depth, the first the edge of
      // the head's base and the second the edge of the shaft; each is scaled by width or height
      // according to the way that arm points.
      return {Pt(L, my),          Pt(L + w3, T + h1), Pt(L + w3, T + h2), Pt(L + w2, T + h2),
              Pt(L + w2, T + h3), Pt(L + w1, T + h3), Pt(mx, T),          Pt(R - w1, T + h3),
              Pt(R - w2, T + h3), Pt(R - w2, T + h2), Pt(R - w3, T + h2), Pt(R - w3, T + h1),
              Pt(R, my),          Pt(R - w3, B - h1), Pt(R - w3, B - h2), Pt(R - w2, B - h2),
              Pt(R - w2, B - h3), Pt(R - w1, B - h3), Pt(mx, B),          Pt(L + w1, B - h3),
              Pt(L + w2, B - h3), Pt(L + w2, B - h2), Pt(L + w3, B - h2), Pt(L + w3, B - h1)};
    case 77:
      return {Pt(L, my),          Pt(L + w3, T + h2), Pt(L + w3, T + h4), Pt(L + w1, T + h4),
              Pt(L + w1, T),      Pt(R, T),           Pt(R, B),           Pt(L + w1, B),
              Pt(L + w1, B - h4), Pt(L + w3, B - h4), Pt(L + w3, B - h2)};
    case 78:
      return {Pt(L, T),  Pt(L + w1, T),      Pt(L + w1, T + h4), Pt(L + w3, T + h4), Pt(L + w3, T + h2),
              Pt(R, my), Pt(L + w3, B - h2), Pt(L + w3, B - h4), Pt(L + w1, B - h4), Pt(L + w1, B),
              Pt(L, B)};
    case 79:
    case 80:
      // Type 80 swaps only the tip and the far edge of the body. The other corners are measured
      // from the top for both types, which is why its defaults for the first and third adjusts are
      // the larger ones.
      return {Pt(mx, type == 79 ? T : B), Pt(R - w2, T + h3), Pt(R - w4, T + h3),
              Pt(R - w4, T + h1),         Pt(R, T + h1),      Pt(R, type == 79 ? B : T),
              Pt(L, type == 79 ? B : T),  Pt(L, T + h1),      Pt(L + w4, T + h1),
              Pt(L + w4, T + h3),         Pt(L + w2, T + h3)};
    case 81:
      return {Pt(L, my),          Pt(L + w3, T + h2), Pt(L + w3, T + h4), Pt(L + w1, T + h4), Pt(L + w1, T),
              Pt(R - w1, T),      Pt(R - w1, T + h4), Pt(R - w3, T + h4), Pt(R - w3, T + h2), Pt(R, my),
              Pt(R - w3, B - h2), Pt(R - w3, B - h4), Pt(R - w1, B - h4), Pt(R - w1, B),      Pt(L + w1, B),
              Pt(L + w1, B - h4), Pt(L + w3, B - h4), Pt(L + w3, B - h2)};
    case 82:
      return {Pt(mx, T),          Pt(R - w2, T + h3), Pt(R - w4, T + h3), Pt(R - w4, T + h1), Pt(R, T + h1),
              Pt(R, B - h1),      Pt(R - w4, B - h1), Pt(R - w4, B - h3), Pt(R - w2, B - h3), Pt(mx, B),
              Pt(L + w2, B - h3), Pt(L + w4, B - h3), Pt(L + w4, B - h1), Pt(L, B - h1),      Pt(L, T + h1),
              Pt(L + w4, T + h1), Pt(L + w4, T + h3), Pt(L + w2, T + h3)};
    case 83:
      // With 32 corners this is the longest list here, so kMaxBlockArrowCorners must be at least
      // that or the outline is cut short.
      return {Pt(L, my),          Pt(L + w3, T + h2), Pt(L + w3, T + h4), Pt(L + w1, T + h4),
              Pt(L + w1, T + h1), Pt(L + w4, T + h1), Pt(L + w4, T + h3), Pt(L + w2, T + h3),
              Pt(mx, T),          Pt(R - w2, T + h3), Pt(R - w4, T + h3), Pt(R - w4, T + h1),
              Pt(R - w1, T + h1), Pt(R - w1, T + h4), Pt(R - w3, T + h4), Pt(R - w3, T + h2),
              Pt(R, my),          Pt(R - w3, B - h2), Pt(R - w3, B - h4), Pt(R - w1, B - h4),
              Pt(R - w1, B - h1), Pt(R - w4, B - h1), Pt(R - w4, B - h3), Pt(R - w2, B - h3),
              Pt(mx, B),          Pt(L + w2, B - h3), Pt(L + w4, B - h3), Pt(L + w4, B - h1),
              Pt(L + w1, B - h1), Pt(L + w1, B - h4), Pt(L + w3, B - h4), Pt(L + w3, B - h2)};
    case 89:
      // The left head spans T + h1 to B and the upward head L + w1 to R, so each tip sits at the
      // middle of its span. R + w1 - w2 and B + h1 - h2 mirror the shaft edges within those spans.
      return {Pt(L, (B + T + h1) / 2),      Pt(L + w3, T + h1),      Pt(L + w3, B + h1 - h2),
              Pt(R + w1 - w2, B + h1 - h2), Pt(R + w1 - w2, T + h3), Pt(L + w1, T + h3),
              Pt((L + R + w1) / 2, T),      Pt(R, T + h3),           Pt(L + w2, T + h3),
              Pt(L + w2, T + h2),           Pt(L + w3, T + h2),      Pt(L + w3, B)};
    default:
      return {};
  }
}

Corners BentUpArrow(const Box& b) {
  const int64_t a1 = b.a[1], a2 = b.a[2];
  // An adjust2Value of 0 has no step height; the arm then rises from the
  // top edge.
  const int64_t k = MulDiv(21600, a1 - a2 + 21600, a2);
  // The shaft's left edge mirrors a2 within the head, which spans a1 to 21600: the defaults 9275
  // and 18430 give 12445, leaving 3170 on either side.
  const int64_t xs = b.L + Scale(a1 - a2 + 21600, b.W), yk = b.T + Scale(k, b.H);
  const int64_t h3 = b.h(3);
  // The tip's x is the midpoint of a1 and 21600, hence the divisor of 43200.
  return {Pt(b.L, b.B),
          Pt(b.L, yk),
          Pt(xs, yk),
          Pt(xs, b.T + h3),
          Pt(b.L + b.w(1), b.T + h3),
          Pt(b.L + MulDiv(b.W, a1 + 21600, 43200), b.T),
          Pt(b.R, b.T + h3),
          Pt(b.L + b.w(2), b.T + h3),
          Pt(b.L + b.w(2), b.B)};
}

Corners LeftRightUpArrow(const Box& b) {
  const double L = double(b.L), T = double(b.T), R = double(b.R), B = double(b.B), W = double(b.W),
               H = double(b.H);
  const double a1 = double(b.a[1]), a2 = double(b.a[2]);
  const double c = b.a[3] == 0 ? 0.1 : double(b.a[3]);
  const double p1 = 10800 - a1, p2 = 10800 - a2, q = 21600 - a1;
  // A first adjust value of 21600 leaves no room for the side arrows; the
  // quotients by q then count as 0.
  auto over = [q](double v) { return q != 0 ? v / q : 0.0; };
  // p1 and p2 are the half widths of the upward head and its shaft; u1 and u2 are their
  // counterparts on the side arrows, and v is the side heads' depth. The defaults 6500, 8600 and
  // 6200 give v near 4334, u1 near 6151 and u2 near 3147.
  const double v = q * c / 21600, u1 = over(21600 * p1), u2 = over(21600 * p2);
  // Length of the upright shaft between its head and the crossbar, about 6102 with the defaults.
  const double k = 21600 - c - over(21600 * (p1 + p2));
  const double x0 = double(b.L + b.W / 2);
  Corners p(17);
  p[0] = Point2D(x0, T);
  p[1] = Point2D(Trunc(x0 + W * p1 / 21600), Trunc(T + H * c / 21600));
  // Later corners reuse coordinates already truncated here, which keeps shared edges exactly level
  // or upright. The assignments therefore depend on their order.
  p[2] = Point2D(Trunc(x0 + W * p2 / 21600), p[1].GetY());
  p[3] = Point2D(p[2].GetX(), Trunc(T + H * (k + c) / 21600));
  p[4] = Point2D(Trunc(L + W * (21600 - v) / 21600), p[3].GetY());
  p[5] = Point2D(p[4].GetX(), Trunc(p[4].GetY() - H * (u1 - u2) / 21600));
  p[6] = Point2D(R, Trunc(p[5].GetY() + H * u1 / 21600));
  p[7] = Point2D(p[4].GetX(), B);
  p[8] = Point2D(p[4].GetX(), Trunc(B - H * (u1 - u2) / 21600));
  p[9] = Point2D(Trunc(L + W * v / 21600), p[8].GetY());
  p[10] = Point2D(p[9].GetX(), B);
  p[11] = Point2D(L, p[6].GetY());
  p[12] = Point2D(p[9].GetX(), p[5].GetY());
  p[13] = Point2D(p[9].GetX(), p[3].GetY());
  p[14] = Point2D(Trunc(L + W * a2 / 21600), p[3].GetY());
  p[15] = Point2D(p[14].GetX(), p[1].GetY());
  p[16] = Point2D(Trunc(L + W * a1 / 21600), p[1].GetY());
  return p;
}

}  // namespace

// The buffer must have room for kMaxBlockArrowCorners points. An unknown type returns 0 and leaves
// it untouched.
int PresetGeometry::GetBlockArrowVertices(int type, Point2D* corners, const Shape& shape,
                                          const Presentation* presentation) {
  const ArrowDefaults* d = nullptr;
  for (const ArrowDefaults& row : kDefaults)
    if (row.type == type) d = &row;
  if (!d) return 0;
  const PresetFrame f = MakeFrame(shape, presentation, nullptr);
  Box b{f.left,
        f.top,
        f.right,
        f.bottom,
        f.Width(),
        f.Height(),
        (int64_t(f.left) + f.right) / 2,
        (int64_t(f.top) + f.bottom) / 2,
        {0, Adjust(shape, 1, d->a1), Adjust(shape, 2, d->a2), Adjust(shape, 3, d->a3),
         Adjust(shape, 4, d->a4)}};
  Corners c = type == 90 ? BentUpArrow(b) : type == 182 ? LeftRightUpArrow(b) : Arrows(type, b);
  if (type == 94) {
    // The notch follows the slope of the head: in a 400 by 200 box with the defaults, 100 * (100 -
    // 50) / 100 puts it 50 units in from the left. Being last, it falls between the lower and
    // upper left corners.
    const int64_t m = b.my - b.T;
    // A box of no height has no notch depth to scale by: the notch sits at
    // the left edge.
    const int64_t x = b.L + MulDiv(b.W - b.w(1), m - b.h(2), m);
    c.push_back(Pt(x, b.my));
  }
  const size_t n = std::min<size_t>(c.size(), kMaxBlockArrowCorners);
  for (size_t i = 0; i < n; ++i) corners[i] = c[i];
  return int(n);
}
