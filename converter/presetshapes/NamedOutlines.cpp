/*
 * Draws outlines that are chosen by name, among them a cloud, ribbons, frames, callouts and a
 * tree. DrawNamedOutline gathers the rectangle and the first two adjust values in a Box, then
 * either lists the corners itself or passes the Box to a helper, and the resulting paths are
 * appended to the caller's list. Straight-edged outlines go through AddChain, while curved ones
 * build their path from arcs or quadratic pieces. The ribbons add unfilled chains for the fold
 * lines after the filled body.
 */
#include <cmath>
#include <functional>
#include <initializer_list>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/presetshapes/PresetProperties.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

constexpr double kPi = 3.141592653589793;

// The cloud's 48 quadratic pieces: control and end point as fractions of
// the width and height from its start point.
constexpr double kCloud[48][4] = {
    {-0.0188, -0.0151, -0.0399, -0.0229}, {-0.0610, -0.0307, -0.0829, -0.0307},
    {-0.1499, -0.0307, -0.1973, 0.0331},  {-0.2447, 0.0969, -0.2447, 0.1869},
    {-0.2447, 0.1934, -0.2444, 0.1999},   {-0.2441, 0.2064, -0.2435, 0.2128},
    {-0.2804, 0.2219, -0.3044, 0.2602},   {-0.3284, 0.2985, -0.3284, 0.3483},
    {-0.3284, 0.3828, -0.3162, 0.4132},   {-0.3040, 0.4436, -0.2824, 0.4628},
    {-0.2953, 0.4817, -0.3022, 0.5055},   {-0.3091, 0.5293, -0.3091, 0.5548},
    {-0.3091, 0.6115, -0.2790, 0.6515},   {-0.2489, 0.6915, -0.2063, 0.6915},
    {-0.2021, 0.6915, -0.1979, 0.6911},   {-0.1937, 0.6907, -0.1896, 0.6898},
    {-0.1701, 0.7492, -0.1299, 0.7846},   {-0.0897, 0.8200, -0.0418, 0.8200},
    {-0.0163, 0.8200, 0.0079, 0.8094},    {0.0321, 0.7988, 0.0527, 0.7786},
    {0.0748, 0.8239, 0.1099, 0.8496},     {0.1450, 0.8753, 0.1848, 0.8753},
    {0.2353, 0.8753, 0.2765, 0.8353},     {0.3177, 0.7953, 0.3344, 0.7300},
    {0.3504, 0.7425, 0.3683, 0.7489},     {0.3862, 0.7553, 0.4048, 0.7553},
    {0.4610, 0.7553, 0.5014, 0.7036},     {0.5418, 0.6519, 0.5436, 0.5776},
    {0.6054, 0.5684, 0.6468, 0.5067},     {0.6882, 0.4450, 0.6882, 0.3622},
    {0.6882, 0.3244, 0.6786, 0.2889},     {0.6690, 0.2534, 0.6510, 0.2243},
    {0.6559, 0.2087, 0.6584, 0.1922},     {0.6609, 0.1757, 0.6609, 0.1589},
    {0.6609, 0.1034, 0.6360, 0.0580},     {0.6111, 0.0126, 0.5703, -0.0063},
    {0.5579, -0.0618, 0.5270, -0.0958},   {0.4961, -0.1298, 0.4581, -0.1298},
    {0.4343, -0.1298, 0.4124, -0.1156},   {0.3905, -0.1014, 0.3738, -0.0753},
    {0.3592, -0.1001, 0.3378, -0.1139},   {0.3164, -0.1277, 0.2926, -0.1277},
    {0.2621, -0.1277, 0.2366, -0.1058},   {0.2111, -0.0839, 0.1988, -0.0471},
    {0.1823, -0.0714, 0.1588, -0.0848},   {0.1353, -0.0982, 0.1094, -0.0982},
    {0.0722, -0.0982, 0.0420, -0.0719},   {0.0118, -0.0456, 0.0008, -0.0008},
};

// The rectangle and the adjust values the outlines share.
struct Box {
  // Edges and sizes are in drawing units, while a1 and a2 stay raw adjust values. X and Y place a
  // value on a 21600 grid, so X(10800) is the middle of the width.
  int64_t L, T, R, B, W, H, a1, a2;
  int64_t X(int64_t v) const { return L + Scale(v, W); }
  int64_t Y(int64_t v) const { return T + Scale(v, H); }
};

// A polygon given point by point: a line from each to the next.
void AddChain(PathList& list, bool filled, std::initializer_list<Point2D> points) {
  auto path = NewPath(filled, true);
  const Point2D* p = points.begin();
  // No closing line is added, so a caller that wants a closed outline repeats the first point at
  // the end. Fewer than two points leave the path without lines.
  for (size_t i = 1; i < points.size(); ++i) AddLine(*path, p[i - 1], p[i]);
  list.AddPath(std::move(path));
}

void DrawCloud(const Box& b, PathList& list) {
  const double W = double(b.W), H = double(b.H);
  const Point2D s(Trunc(b.L + 0.328 * W), Trunc(b.T + 0.121 * H));
  // Offsets count from the fixed start point s and not from the end of the previous piece, so
  // rounding does not build up along the outline.
  auto at = [&](double fx, double fy) { return Point2D(s.GetX() + fx * W, s.GetY() + fy * H); };
  auto path = NewPath(true, true);
  Point2D from = s;
  for (const auto& q : kCloud) {
    const Point2D to = at(q[2], q[3]);
    AddQuad(*path, from, at(q[0], q[1]), to);
    // Each piece begins exactly where the last one ended. The final piece ends within 0.0008 of
    // the width and height from s, and no line is added to bridge that.
    from = to;
  }
  list.AddPath(std::move(path));
}

// The up ribbon; mirrored top to bottom it is the down ribbon.
void DrawUpRibbon(const Box& b, int64_t a2, bool mirrored, PathList& list) {
  const int64_t L = b.L, T = b.T, R = b.R, B = b.B, W = b.W, H = b.H;
  // Takes a2 as a parameter because the down ribbon passes its complement. With L and T 0, W and H
  // 1000, a1 5400 and a2 16200, dx1 is 250, d 750, e 250, xa 380 and xb 620: the middle panel
  // covers 250 to 750 across and 0 to 750 down, and the tails run from 250 to 1000 down.
  const int64_t dx1 = Scale(b.a1, W), d = Scale(a2, H), e = MulDiv(H, 21600 - a2, 21600);
  const int64_t xa = int64_t(Trunc(L + 0.13 * double(W) + double(dx1)));
  const int64_t xb = int64_t(Trunc(R - 0.13 * double(W) - double(dx1)));
  const int64_t ym = (B + T + e) / 2;
  // Flipping every y here keeps one list of corners for both ribbons: with T 0 and B 1000, a y of
  // 250 becomes 750.
  auto P = [&](int64_t x, int64_t y) { return Pt(x, mirrored ? T + B - y : y); };
  AddChain(list, true,
           {P(L, T + e), P(L + dx1, T + e), P(L + dx1, T), P(R - dx1, T), P(R - dx1, T + e), P(R, T + e),
            P((2 * R - dx1) / 2, ym), P(R, B), P(xb, B), P(xb, T + d), P(xa, T + d), P(xa, B), P(L, B),
            P((2 * L + dx1) / 2, ym), P(L, T + e), P(L, T + e)});
  // The folds are triangles lying on the body that is already filled, so they are added as
  // unfilled outlines.
  AddChain(list, false, {P(xa, B), P(L + dx1, T + d), P(xa, T + d), P(xa, B), P(xa, B)});
  AddChain(list, false, {P(xb, B), P(R - dx1, T + d), P(xb, T + d), P(xb, B), P(xb, B)});
  // The panel's side edge between the two heights, walked there and back along the same line.
  AddChain(list, false, {P(R - dx1, T + d), P(R - dx1, T + e), P(R - dx1, T + d)});
  AddChain(list, false, {P(L + dx1, T + d), P(L + dx1, T + e), P(L + dx1, T + d)});
}

void DrawFlatRibbon(const Box& b, bool ribbon2, PathList& list) {
  const int64_t L = b.L, T = b.T, R = b.R, B = b.B, W = b.W, H = b.H;
  // The left tail hangs from the top edge and the right tail stands on the bottom one, each H - g
  // high, so the body maps onto itself under a half turn. With T 0, H 1000 and a2 5400, d is 250,
  // g 500 and e 750: the left tail spans 0 to 500, the right 500 to 1000, and the panel 250 to
  // 750. At a2 of 10800 g equals H and the tails have no height.
  const int64_t dx1 = Scale(b.a1, W), d = Scale(b.a2, H), g = MulDiv(2 * H, b.a2, 21600);
  const int64_t e = MulDiv(H, 21600 - b.a2, 21600);
  const int64_t xa = int64_t(Trunc(L + 0.13 * double(W) + double(dx1)));
  const int64_t xb = int64_t(Trunc(R - 0.13 * double(W) - double(dx1)));
  AddChain(list, true,
           {Pt(L, T), Pt(xa, T), Pt(xa, T + d), Pt(R - dx1, T + d), Pt(R - dx1, T + g), Pt(R, T + g),
            Pt((2 * R - dx1) / 2, (B + T + g) / 2), Pt(R, B), Pt(xb, B), Pt(xb, T + e), Pt(L + dx1, T + e),
            Pt(L + dx1, B - g), Pt(L, B - g), Pt((2 * L + dx1) / 2, (B + T - g) / 2), Pt(L, T), Pt(L, T)});
  AddChain(list, false, {Pt(xa, T), Pt(L + dx1, T + d), Pt(xa, T + d), Pt(xa, T), Pt(xa, T)});
  // The filled body is the same for both ribbons; the flag changes only the fold lines at the
  // right end.
  if (ribbon2) {
    AddChain(list, false, {Pt(xb, B), Pt(R - dx1, B - d), Pt(xb, B - d), Pt(xb, B), Pt(xb, B)});
    AddChain(list, false, {Pt(R - dx1, T + d), Pt(R - dx1, T + e), Pt(R - dx1, T + d)});
  } else {
    AddChain(list, false,
             {Pt(xb, T + g), Pt(R - dx1, T + d), Pt(R - dx1, T + g), Pt(xb, T + g), Pt(xb, T + g)});
    AddChain(list, false, {Pt(xb, T + g), Pt(xb, T + e), Pt(xb, T + g)});
  }
  AddChain(list, false, {Pt(L + dx1, T + d), Pt(L + dx1, T + e), Pt(L + dx1, T + d)});
}

// The frame drawn for a shape without name or vertices: an inset of the
// adjust value's share of the shorter side (the height when square).
void DrawFrame(const Box& b, PathList& list) {
  const int64_t L = b.L, T = b.T, R = b.R, B = b.B;
  // One inset serves both axes, which keeps the frame equally thick all round: a 400 by 200 box
  // with a1 5400 gets 50 on each side.
  const int64_t k = b.H > b.W ? Scale(b.a1, b.W) : Scale(b.a1, b.H);
  AddChain(list, true, {Pt(L, T), Pt(L, B), Pt(R, B), Pt(R, T), Pt(L, T), Pt(L, T)});
  // The inner rectangle is a filled path of its own, separate from the outer one, and runs round
  // in the same direction.
  AddChain(list, true,
           {Pt(L + k, T + k), Pt(L + k, B - k), Pt(R - k, B - k), Pt(R - k, T + k), Pt(L + k, T + k),
            Pt(L + k, T + k)});
}

// A 16.16 angle in degrees as radians.
double Radians(int32_t a) { return double(a) * kPi / (180.0 * 65536); }

void DrawChord(const Shape& shape, const Box& b, PathList& list) {
  // Without angles the chord runs from the right end of the horizontal axis
  // to the left: half the ellipse.
  const double t1 = Radians(PresetGeometry::Adjust(shape, 1, 0));
  uint32_t a2 = 0;
  // Read directly and not through Adjust, so that a missing angle can fall back to kPi itself
  // while a stored one is converted from 16.16 degrees.
  const double theta2 = shape.GetProperty(kAdjust2Property, a2) ? Radians(int32_t(a2)) : kPi;
  // Halves are kept as fractions until the points are truncated: a width of 101 gives a radius of
  // 50.5, where the pie slice below works with 50.
  const double cx = double(b.L + b.R) / 2, cy = double(b.T + b.B) / 2, rx = double(b.W) / 2,
               ry = double(b.H) / 2;
  const Point2D p1(Trunc(cx + rx * std::cos(t1)), Trunc(cy + ry * std::sin(t1)));
  const Point2D p2(Trunc(cx + rx * std::cos(theta2)), Trunc(cy + ry * std::sin(theta2)));
  auto path = NewPath(true, true);
  AddArcBetween(*path, p1, p2, Point2D(Trunc(cx), Trunc(cy)), rx, ry, true);
  AddLine(*path, p2, p1);
  list.AddPath(std::move(path));
}

void DrawPieSlice(const Shape& shape, const Box& b, PathList& list) {
  const double t1 = Radians(PresetGeometry::Adjust(shape, 1, 0)),
               t2 = Radians(PresetGeometry::Adjust(shape, 2, 0));
  const int64_t cx = (b.L + b.R) / 2, cy = (b.T + b.B) / 2, rx = b.W / 2, ry = b.H / 2;
  const Point2D p1(Trunc(rx * std::cos(t1) + cx), Trunc(ry * std::sin(t1) + cy));
  const Point2D p2(Trunc(rx * std::cos(t2) + cx), Trunc(ry * std::sin(t2) + cy));
  auto path = NewPath(true, true);
  AddArcBetween(*path, p1, p2, Pt(cx, cy), double(rx), double(ry), true);
  // Two lines through the centre close the slice, where the chord joins the arc's ends directly.
  AddLine(*path, p2, Pt(cx, cy));
  AddLine(*path, Pt(cx, cy), p1);
  list.AddPath(std::move(path));
}

void DrawOvalCallout(const Box& b, PathList& list) {
  // The wedge leaves the ellipse at two fixed points low on its left side. The arc starts at the
  // right-hand one and goes the long way round to the other, leaving only the wedge's opening
  // free.
  const Point2D a = Pt(b.X(9596), b.Y(16121)), c = Pt(b.X(4061), b.Y(14433));
  // The ellipse takes the upper 16210/21600 of the height; the rest is room for the wedge, whose
  // tip slides along the bottom edge with a1.
  const int64_t h = Scale(16210, b.H);
  auto path = NewPath(true, true);
  AddArcBetween(*path, a, c, Pt((2 * b.L + b.W) / 2, (2 * b.T + h) / 2), double(b.W / 2), double(h / 2),
                true);
  AddLine(*path, c, Pt(b.X(b.a1), b.B));
  AddLine(*path, Pt(b.X(b.a1), b.B), a);
  list.AddPath(std::move(path));
}

void DrawRoundRectCallout(const Box& b, PathList& list) {
  const double rx = double(Scale(532, b.W)), ry = double(Scale(532, b.H));
  const int64_t L = b.L, T = b.T, R = b.R, B = b.B;
  // The corner inset is 532 on each axis, hence 21068 = 21600 - 532 and 17277 = 16745 + 532. The
  // body ends at y3, and the pointer uses the space from there to B.
  const int64_t x1 = b.X(532), x2 = b.X(21068), y1 = b.Y(532), y2 = b.Y(16745), y3 = b.Y(17277);
  auto path = NewPath(true, true);
  Path& p = *path;
  AddArcBetween(p, Pt(L, y1), Pt(x1, T), Pt(x1, y1), rx, ry, false);
  AddLine(p, Pt(x1, T), Pt(x2, T));
  AddArcBetween(p, Pt(x2, T), Pt(R, y1), Pt(x2, y1), rx, ry, false);
  AddLine(p, Pt(R, y1), Pt(R, y2));
  AddArcBetween(p, Pt(R, y2), Pt(x2, y3), Pt(x2, y2), rx, ry, false);
  AddLine(p, Pt(x2, y3), Pt(b.X(6515), y3));
  // The bottom edge is walked from right to left, so the pointer's right base point at 6515 comes
  // before its left one at 2623; only the tip follows a1.
  AddLine(p, Pt(b.X(6515), y3), Pt(b.X(b.a1), B));
  AddLine(p, Pt(b.X(b.a1), B), Pt(b.X(2623), y3));
  AddLine(p, Pt(b.X(2623), y3), Pt(x1, y3));
  AddArcBetween(p, Pt(x1, y3), Pt(L, y2), Pt(x1, y2), rx, ry, false);
  AddLine(p, Pt(L, y2), Pt(L, y1));
  list.AddPath(std::move(path));
}

void DrawTree(const Box& b, PathList& list) {
  const double T = double(b.T), H = double(b.H), a = double(b.a1);
  // The divisors 32400 and 64800 are 1.5 and 3 times 21600, which sets the tiers at two thirds and
  // one third of the foliage's height. With T 0, H 1200 and a1 16200 the tiers end at 900, 600 and
  // 300, and the trunk fills 900 to 1200.
  const int64_t y1 = int64_t(Trunc(T + H * a / 21600)), y2 = int64_t(Trunc(T + H * a / 32400)),
                y3 = int64_t(Trunc(T + H * a / 64800));
  const int64_t L = b.L, R = b.R;
  AddChain(
      list, true,
      {Pt(L, y1), Pt(b.X(9257), y1), Pt(b.X(9257), b.B), Pt(b.X(12343), b.B), Pt(b.X(12343), y1), Pt(R, y1),
       Pt(b.X(12343), y2), Pt(b.X(18514), y2), Pt(b.X(12343), y3), Pt(b.X(15429), y3), Pt(b.X(10800), b.T),
       Pt(b.X(6171), y3), Pt(b.X(9257), y3), Pt(b.X(3086), y2), Pt(b.X(9257), y2), Pt(L, y1), Pt(L, y1)});
}

}  // namespace

namespace preset {

// Returns false for a name it does not know and leaves the list untouched, so the caller can tell
// that nothing was drawn. The first two adjust values are read with a default of 5400 for every
// name; the chord and the pie slice read them again from the shape, because there they are angles
// with other defaults.
bool DrawNamedOutline(const std::string& name, const Shape& shape, const PresetFrame& f, PathList& list) {
  // Filled by position, so the values have to follow the order of Box's fields.
  Box b{f.left,
        f.top,
        f.right,
        f.bottom,
        f.Width(),
        f.Height(),
        PresetGeometry::Adjust(shape, 1, 5400),
        PresetGeometry::Adjust(shape, 2, 5400)};
  const int64_t L = b.L, T = b.T, R = b.R, B = b.B;
  const int64_t dx1 = Scale(b.a1, b.W), dy1 = Scale(b.a1, b.H), dx2 = Scale(b.a2, b.W),
                dy2 = Scale(b.a2, b.H);
  if (name == "Cloud") {
    DrawCloud(b, list);
  } else if (name == "PubCross") {
    const int64_t dx = dx1, dy = dy2;
    AddChain(list, true,
             {Pt(L, T + dy), Pt(L + dx, T + dy), Pt(L + dx, T), Pt(R - dx, T), Pt(R - dx, T + dy),
              Pt(R, T + dy), Pt(R, B - dy), Pt(R - dx, B - dy), Pt(R - dx, B), Pt(L + dx, B),
              Pt(L + dx, B - dy), Pt(L, B - dy), Pt(L, T + dy), Pt(L, T + dy)});
  } else if (name == "PubTriangle") {
    AddChain(list, true, {Pt(L + dx1, T), Pt(L, B), Pt(R, T + dy2), Pt(L + dx1, T), Pt(L + dx1, T)});
  } else if (name == "PubL") {
    AddChain(list, true,
             {Pt(L, T), Pt(L, B), Pt(R, B), Pt(R, T + dy2), Pt(L + dx1, T + dy2), Pt(L + dx1, T), Pt(L, T),
              Pt(L, T)});
  } else if (name == "PubHalfFrame") {
    // The slanted ends lie on the diagonal from bottom left to top right, because dx and dy take
    // the same share of each side: in a 400 by 200 box at the origin, a1 5400 gives (100, 150),
    // which is on the line from (0, 200) to (400, 0).
    AddChain(list, true,
             {Pt(L, T), Pt(L, B), Pt(L + dx1, B - dy1), Pt(L + dx1, T + dy2), Pt(R - dx2, T + dy2), Pt(R, T),
              Pt(L, T), Pt(L, T)});
  } else if (name == "DiagonalStripe") {
    // The stripe's short edge runs parallel to the diagonal, since a1 cuts the same share from
    // width and height.
    AddChain(list, true,
             {Pt(L + dx1, T), Pt(L, T + dy1), Pt(L, B), Pt(R, T), Pt(L + dx1, T), Pt(L + dx1, T)});
  } else if (name == "UpRibbonSharp") {
    DrawUpRibbon(b, b.a2, false, list);
  } else if (name == "DownRibbonSharp") {
    // Flipping top to bottom also turns the panel's height round, so the complement is passed: a2
    // of 5400 draws the up ribbon of 16200 upside down.
    DrawUpRibbon(b, 21600 - b.a2, true, list);
  } else if (name == "Ribbon2Sharp" || name == "Ribbon1Sharp") {
    DrawFlatRibbon(b, name == "Ribbon2Sharp", list);
  } else if (name.empty()) {
    DrawFrame(b, list);
  } else if (name == "PubChord") {
    DrawChord(shape, b, list);
  } else if (name == "PubPieSlice") {
    DrawPieSlice(shape, b, list);
  } else if (name == "PubOvalCallout") {
    DrawOvalCallout(b, list);
  } else if (name == "Tree") {
    DrawTree(b, list);
  } else if (name == "PubRRectCallout") {
    DrawRoundRectCallout(b, list);
  } else {
    return false;
  }
  return true;
}

}  // namespace preset
