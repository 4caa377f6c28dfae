/*
 * Draws figures with elliptical edges: rounded rectangles, cans and a group of flowchart symbols.
 * The first two walk round the figure by offsets, turning each quarter ellipse into two quadratic
 * curves; the flowchart symbols go through AddArcBetween instead. Figures with a visible end face
 * come as three paths, with unstroked fills first and an unfilled outline last, so that the lines
 * lie over the fills.
 */
#include <cmath>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

constexpr double kOneIn43200 = 2.3148148148148147e-05;
constexpr int kCanTopBrightness = 2293;

// The pieces of a quarter ellipse of radii rx, ry: the 45-degree point's
// offset from the quarter's end (kx, ky), the control-point offset (cx, cy)
// and the straight parts left between the corners (sx, sy).
struct Quarter {
  double kx, ky, cx, cy, sx, sy;
  Quarter(double rx, double ry, double w, double h) {
    // With rx = 1000, kx is 292.9 and cx is 414.2, and cx + kx + kx gives back 1000. A quarter is
    // thus two curves that meet at the 45-degree point, where both control points lie on the same
    // tangent and the join stays smooth.
    const double f = 2 - std::sqrt(2.0);
    kx = f * rx * 0.5, ky = f * ry * 0.5;
    cx = rx - (kx + kx), cy = ry - (ky + ky);
    sx = w - (rx + rx), sy = h - (ry + ry);
  }
};

// A walk of truncated points: each step adds an offset to the last point.
class Walk {
public:
  // The path is held by reference and must outlive the walk. The start point is taken as given,
  // without truncation.
  Walk(Path& path, Point2D start, std::uint8_t flags) : path_(path), at_(start), flags_(flags) {}
  const Point2D& At() const { return at_; }
  void Line(double dx, double dy) {
    const Point2D to = Step(at_, dx, dy);
    AddLine(path_, at_, to, flags_);
    at_ = to;
  }
  // A quad whose control point is offset from the last point and whose end
  // is offset from the control point.
  void Quad(double cdx, double cdy, double edx, double edy) {
    // The control point is truncated before the end offset is added, so the fractions dropped add
    // up along the walk. A figure that must close therefore ends with QuadTo or LineTo on its
    // known start.
    QuadTo(cdx, cdy, Step(Step(at_, cdx, cdy), edx, edy));
  }
  // The same, ending exactly on a named point.
  void QuadTo(double cdx, double cdy, const Point2D& end) {
    const Point2D c = Step(at_, cdx, cdy);
    AddQuad(path_, at_, c, end, flags_);
    at_ = end;
  }
  void LineTo(const Point2D& end) {
    AddLine(path_, at_, end, flags_);
    at_ = end;
  }

private:
  static Point2D Step(const Point2D& p, double dx, double dy) {
    return Point2D(Trunc(p.GetX() + dx), Trunc(p.GetY() + dy));
  }
  Path& path_;
  Point2D at_;
  std::uint8_t flags_;
};

// a x b exactly as a whole number, then as a double.
double Product(int64_t a, int64_t b) { return double(static_cast<__int128>(a) * b); }

}  // namespace

namespace preset {

// Goes clockwise from the left end of the top edge. Taking the corner from the shorter side keeps
// it circular in an oblong box.
std::unique_ptr<PathList> DrawRoundRectangle(int type, const Shape& shape, const PresetFrame& f) {
  const int64_t W = f.Width(), H = f.Height(), m = W < H ? W : H;
  const int64_t a = PresetGeometry::Adjust(shape, 1, 3600);
  double rx = 0, ry = 0;
  if (type == 116) {
    // With ry at half the height, sy is 0 and the straight sides vanish, leaving half ellipses at
    // both ends.
    rx = double(W) * 0.16666666666666666, ry = double(H) * 0.5;
  } else {
    // The alternate process keeps its own corner whatever the file says.
    rx = ry = Product(type == 176 ? 1865 : a, m) * kPerSpace;
  }
  const Quarter q(rx, ry, double(W), double(H));
  auto path = NewPath(true, true);
  const Point2D p0(Trunc(f.left + rx), double(f.top));
  Walk w(*path, p0, PathSegment::kStroked);
  w.Line(q.sx, 0);
  w.Quad(q.cx, 0, q.kx, q.ky);
  w.Quad(q.kx, q.ky, 0, q.cy);
  w.Line(0, q.sy);
  w.Quad(0, q.cy, -q.kx, q.ky);
  w.Quad(-q.kx, q.ky, -q.cx, 0);
  w.Line(-q.sx, 0);
  w.Quad(-q.cx, 0, -q.kx, -q.ky);
  w.Quad(-q.kx, -q.ky, 0, -q.cy);
  w.Line(0, -q.sy);
  w.Quad(0, -q.cy, q.kx, -q.ky);
  // Ends on p0 itself rather than on a summed offset, which closes the figure despite the
  // truncated steps.
  w.QuadTo(q.kx, -q.ky, p0);
  return ListOf(std::move(path));
}

std::unique_ptr<PathList> DrawCan(int type, const Shape& shape, const Presentation* presentation,
                                  const Slide* slide, const PresetFrame& f) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  // The magnetic disk keeps its own ellipse height whatever the file says.
  const int64_t a = type == 132 ? 6648 : PresetGeometry::Adjust(shape, 1, 5400);
  // The adjust value gives the full height of the end ellipse in 21600ths, so its radius is in
  // 43200ths: H = 21600 and a = 5400 give ry = 2700. As rx is half the width, sx is 0.
  const double rx = double(W) * 0.5, ry = Product(a, H) * kOneIn43200;
  const Quarter q(rx, ry, double(W), double(H));
  auto list = std::make_unique<PathList>();

  auto body = NewPath(true, true);
  const Point2D s(double(L), Trunc(T + ry));
  // The body's upper edge is the front rim of the top ellipse, which the top face fills later.
  // Flag 0 leaves the edges unstroked, as the outline path draws them.
  Walk b(*body, s, 0);
  b.Quad(0, q.cy, q.kx, q.ky);
  b.Quad(q.kx, q.ky, q.cx, 0);
  b.Quad(q.cx, 0, q.kx, -q.ky);
  b.Quad(q.kx, -q.ky, 0, -q.cy);
  // The corners the walk really reached are kept and used again below, so the outline meets the
  // fill without a gap.
  const Point2D e1 = b.At();
  b.Line(0, q.sy);
  const Point2D e1Low = b.At();
  b.Quad(0, q.cy, -q.kx, q.ky);
  b.Quad(-q.kx, q.ky, -q.cx, 0);
  b.Quad(-q.cx, 0, -q.kx, -q.ky);
  b.Quad(-q.kx, -q.ky, 0, -q.cy);
  const Point2D e2 = b.At();
  b.LineTo(s);
  list->AddPath(std::move(body));

  auto top = NewPath(true, true);
  if (f.filled) top->SetFill(ShadedFill(shape, f, presentation, slide, kCanTopBrightness));
  const Point2D t0(Trunc(L + rx), double(T));
  Walk t(*top, t0, 0);
  t.Quad(q.cx, 0, q.kx, q.ky);
  t.Quad(q.kx, q.ky, 0, q.cy);
  t.Quad(0, q.cy, -q.kx, q.ky);
  t.Quad(-q.kx, q.ky, -q.cx, 0);
  t.Quad(-q.cx, 0, -q.kx, -q.ky);
  t.Quad(-q.kx, -q.ky, 0, -q.cy);
  t.Quad(0, -q.cy, q.kx, -q.ky);
  t.QuadTo(q.kx, -q.ky, t0);
  list->AddPath(std::move(top));

  auto outline = NewPath(false, true);
  const int64_t xc = (R + L) / 2, yt = MulDiv(H, a, 43200) + T, yb = B - MulDiv(H, a, 43200);
  const double radiusX = double(W / 2);
  AddArcBetween(*outline, s, e1, Pt(xc, yt), radiusX, ry, false);
  AddLine(*outline, e1, e1Low);
  AddArcBetween(*outline, e1Low, e2, Pt(xc, yb), radiusX, ry, false);
  AddLine(*outline, e2, s);
  // The first arc from s to e1 went over the back of the rim; this one, turning the other way
  // between the same points, adds the front.
  AddArcBetween(*outline, s, e1, Pt(xc, yt), radiusX, ry, true);
  list->AddPath(std::move(outline));
  return list;
}

std::unique_ptr<PathList> DrawCurvedFlowchart(int type, const PresetFrame& f) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const int64_t xm = (L + R) / 2, ym = (T + B) / 2;
  const double w = double(W), h = double(H), halfW = double(W / 2), halfH = double(H / 2);
  auto tr = [](double v) { return Trunc(v); };
  auto path = NewPath(true, true);
  Path& p = *path;
  auto list = std::make_unique<PathList>();
  switch (type) {
    case 122: {  // punched tape
      const double y1 = tr(T + h * 0.1), y2 = tr(B - h * 0.1), q1 = tr(L + 0.25 * w), q3 = tr(w * 0.75 + L);
      // Half arcs a quarter of the width and a tenth of the height in radius alternate in
      // direction. The upper edge dips in the left half and rises to the top of the box in the
      // right half, and the lower edge runs parallel to it.
      const double rx = 0.25 * w, ry = h * 0.1;
      AddArcBetween(p, Point2D(L, y1), Point2D(xm, y1), Point2D(q1, y1), rx, ry, true);
      AddArcBetween(p, Point2D(xm, y1), Point2D(R, y1), Point2D(q3, y1), rx, ry, false);
      AddLine(p, Point2D(R, y1), Point2D(R, y2));
      AddArcBetween(p, Point2D(R, y2), Point2D(xm, y2), Point2D(q3, y2), rx, ry, true);
      AddArcBetween(p, Point2D(xm, y2), Point2D(L, y2), Point2D(q1, y2), rx, ry, false);
      AddLine(p, Point2D(L, y2), Point2D(L, y1));
      break;
    }
    case 130: {  // online storage
      const double x1 = tr(L + w * 0.16), rx = w * 0.16;
      AddLine(p, Point2D(x1, T), Pt(R, T));
      // Both sides curve to the left with the same radii, so the right side is hollow and the left
      // side bulges out to L.
      AddArcBetween(p, Pt(R, T), Pt(R, B), Pt(R, ym), rx, halfH, true);
      AddLine(p, Pt(R, B), Point2D(x1, B));
      AddArcBetween(p, Point2D(x1, B), Point2D(x1, T), Point2D(x1, ym), rx, halfH, false);
      break;
    }
    case 131: {  // magnetic tape
      // 0.8535 is (1 + 0.7071) / 2, the 45-degree point of the ellipse in the box. The arc goes
      // the long way round to it from the bottom, and the tail fills the corner.
      const double x1 = tr(w * 0.8535 + L), y1 = tr(h * 0.8535 + T);
      AddArcBetween(p, Pt(xm, B), Point2D(x1, y1), Pt(xm, ym), halfW, halfH, false);
      AddLine(p, Point2D(x1, y1), Point2D(R, y1));
      AddLine(p, Point2D(R, y1), Pt(R, B));
      AddLine(p, Pt(R, B), Pt(xm, B));
      break;
    }
    case 133: {  // magnetic drum: a filled body and end, then the outline
      const double d = (w - 0.67 * w) * 0.5, x1 = tr(L + d), x2 = tr(R - d);
      const Point2D a(x2, T), b(x2, B), c(x1, B), e(x1, T), right(x2, ym), left(x1, ym);
      AddLine(p, e, a, 0);
      AddArcBetween(p, a, b, right, d, halfH, true, false);
      AddLine(p, b, c, 0);
      AddArcBetween(p, c, e, left, d, halfH, false, false);
      list->AddPath(std::move(path));
      auto end = NewPath(true, true);
      // Equal start and end points ask for the whole ellipse.
      AddArcBetween(*end, a, a, right, d, halfH, true, false);
      list->AddPath(std::move(end));
      // p still names the body, which now belongs to the list, so the outline has to be drawn
      // through *path.
      path = NewPath(false, true);
      AddArcBetween(*path, a, b, right, d, halfH, false);
      AddLine(*path, b, c);
      AddArcBetween(*path, c, e, left, d, halfH, false);
      AddLine(*path, e, a);
      AddArcBetween(*path, a, b, right, d, halfH, true);
      break;
    }
    case 134: {  // display
      const double x1 = tr(L + w * 0.168), x2 = tr(R - w * 0.168), yh = tr((T + B) * 0.5), rx = w * 0.168;
      AddLine(p, Point2D(L, yh), Point2D(x1, T));
      AddLine(p, Point2D(x1, T), Point2D(x2, T));
      AddArcBetween(p, Point2D(x2, T), Point2D(x2, B), Point2D(x2, yh), rx, halfH, false);
      AddLine(p, Point2D(x2, B), Point2D(x1, B));
      AddLine(p, Point2D(x1, B), Point2D(L, yh));
      break;
    }
    default: {  // 135, delay
      AddLine(p, Pt(L, T), Pt(xm, T));
      AddArcBetween(p, Pt(xm, T), Pt(xm, B), Pt(xm, ym), halfW, halfH, false);
      AddLine(p, Pt(xm, B), Pt(L, B));
      AddLine(p, Pt(L, B), Pt(L, T));
      break;
    }
  }
  // Adds the last path of whichever case ran; for the drum that is the outline, on top of its two
  // fills.
  list->AddPath(std::move(path));
  return list;
}

}  // namespace preset
