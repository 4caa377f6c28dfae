// Shapes of the metafile painter: polygons, lines, rectangles, ellipses,
// rounded rectangles, arcs, pies, chords, pixels, brush rectangles, and the
// mask state machine.
#include <cmath>

#include "converter/metafile/MetafilePainter.h"
#include "converter/swf/SwfShapeTags.h"

namespace {

// The control and anchor factors of the two quadratic curves of a quarter
// ellipse.
constexpr double kA = 0.41348973607038114;
// kA + 2 * kB is 1, so the two curves of a quarter together travel one full radius along each
// axis. A change to one factor needs the matching change to the other, or the quarters no longer
// end on the axes.
constexpr double kB = 0.29325513196480935;
constexpr double kPi = 3.1415926535;

MfFigure::Piece Straight(int dx, int dy) { return {false, dx, dy, 0, 0}; }
MfFigure::Piece Curve(int cx, int cy, int ax, int ay) { return {true, cx, cy, ax, ay}; }

// The two curves of quadrant q (0: top to right, 1: right to bottom,
// 2: bottom to left, 3: left to top), clockwise on the screen.
void Quadrant(MfFigure& f, int q, double rx, double ry) {
  // t is the direction of travel where the quarter starts and n the one where it ends. Quadrant 0
  // leaves the top going right (1, 0) and arrives at the right side going down (0, 1); their sum
  // is the diagonal both curves share at their meeting point.
  static const int t[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  static const int n[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  int dx = t[q][0] + n[q][0], dy = t[q][1] + n[q][1];
  f.pieces.push_back(Curve(ClampTwips(kA * rx * t[q][0]), ClampTwips(kA * ry * t[q][1]),
                           ClampTwips(kB * rx * dx), ClampTwips(kB * ry * dy)));
  f.pieces.push_back(Curve(ClampTwips(kB * rx * dx), ClampTwips(kB * ry * dy), ClampTwips(kA * rx * n[q][0]),
                           ClampTwips(kA * ry * n[q][1])));
}

// Turns absolute points into a start and relative steps: (0,0), (100,0), (100,50) become a start
// at (0,0) and the pieces (100,0) and (0,50). A single point gives a figure without pieces. The
// closing edge is not added here; the closed flag leaves that to whoever writes the figure out.
MfFigure FigureOf(const std::vector<std::pair<int, int>>& pts, bool closed) {
  MfFigure f;
  f.closed = closed;
  if (pts.empty()) return f;
  f.startX = pts[0].first, f.startY = pts[0].second;
  for (std::size_t i = 1; i < pts.size(); ++i)
    f.pieces.push_back(Straight(pts[i].first - pts[i - 1].first, pts[i].second - pts[i - 1].second));
  return f;
}

}  // namespace

// ---- figure output

std::vector<std::pair<int, int>> MetafilePainter::Twips(const MfPolygon& points) const {
  std::vector<std::pair<int, int>> out;
  out.reserve(points.size());
  for (const MfPoint& p : points) out.emplace_back(X(p.x), Y(p.y));
  return out;
}

// Appends a figure's records: a style change (with styles, or only the
// move), the pieces without zero ones, and the closing edge.
void MetafilePainter::AddFigureRecords(SwfDefineShape& shape, const MfFigure& f, bool withStyles,
                                       std::uint32_t fill, std::uint32_t line) {
  shape.AddShapeRecord(std::make_unique<SwfStyleChangeRecord>(withStyles, withStyles, false, true, f.startX,
                                                              f.startY, 0, fill, line));
  // The pen position advances only with the edges really written, because the closing edge is
  // measured from it. It is kept wider than int since many steps may add up.
  long long x = f.startX, y = f.startY;
  for (const MfFigure::Piece& p : f.pieces) {
    if (p.curve) {
      if (p.a == 0 && p.b == 0 && p.c == 0 && p.d == 0) continue;
      if ((p.a == 0 && p.b == 0) || (p.c == 0 && p.d == 0)) continue;  // the curve's points coincide
      shape.AddShapeRecord(std::make_unique<SwfCurvedEdge>(p.a, p.b, p.c, p.d));
      x += p.a + p.c, y += p.b + p.d;
    } else {
      if (p.a == 0 && p.b == 0) continue;
      shape.AddShapeRecord(std::make_unique<SwfStraightEdge>(p.a, p.b));
      x += p.a, y += p.b;
    }
  }
  // Figures whose pieces already lead back to the start, such as the four sides of a rectangle,
  // get no extra edge.
  if (f.closed && (x != f.startX || y != f.startY))
    shape.AddShapeRecord(
        std::make_unique<SwfStraightEdge>(ClampTwips(f.startX - x), ClampTwips(f.startY - y)));
}

std::unique_ptr<SwfDefineShape> MetafilePainter::NewShape() const {
  return std::make_unique<SwfDefineShape>(SwfRect(0, 0, ClampTwips(W_), ClampTwips(H_)));
}

// Reads the brush and pen selected at the moment of the call. A brush with neither a colour nor a
// bitmap leaves the figure unfilled. A pen of width 0 draws only under KeepZero: NoZero drops it,
// and None drops lines of any width.
MetafilePainter::Paint MetafilePainter::PaintFor(bool filled, LineRule rule) const {
  Paint paint;
  const MfObject* brush = SelectedBrush();
  if (filled && brush) {
    if (brush->kind == MfKind::Brush && brush->hasColor)
      paint.solid = brush->color;
    else if (brush->kind == MfKind::PatternBrush && brush->bitmapId)
      paint.pattern = brush->bitmapId;
  }
  const MfObject* pen = SelectedPen();
  if (rule != LineRule::None && pen && !pen->nullPen && (pen->penWidth > 0 || rule == LineRule::KeepZero))
    paint.line = true, paint.lineWidth = pen->penWidth, paint.lineColor = pen->color;
  return paint;
}

// Hands back the style indices that the figures' records must name, so it has to run before any
// figure is added. An index of 0 means no fill or no line.
void MetafilePainter::Styles(SwfDefineShape& shape, const Paint& paint, std::uint32_t& fill,
                             std::uint32_t& line) {
  fill = line = 0;
  if (paint.solid) {
    fill = shape.AddSolidFill(SwfColor(paint.solid->r, paint.solid->g, paint.solid->b));
  } else if (paint.pattern) {
    // A pattern takes two fill entries, and only the index of the second, which names the brush's
    // bitmap, is passed on. Its scale of 0x140000 is 20 in 16.16 fixed point, so one bitmap pixel
    // covers 20 twips.
    shape.AddFillStyle(
        std::make_unique<SwfBitmapFill>(false, 0xFFFF, SwfMatrix(true, 0xA0000, 0xA0000, false, 0, 0, 0, 0)));
    fill = shape.AddFillStyle(std::make_unique<SwfBitmapFill>(
        true, *paint.pattern, SwfMatrix(true, 0x140000, 0x140000, false, 0, 0, 0, 0)));
  }
  if (paint.line)
    line = shape.AddLineStyle(static_cast<std::uint16_t>(paint.lineWidth),
                              SwfColor(paint.lineColor.r, paint.lineColor.g, paint.lineColor.b));
  shape.FinishStyles();
}

// Settles the paint here and leaves the drawing to the virtual OutputFigures, so a derived painter
// replaces only the output and shares the pen and brush rules. Note that plain is passed on
// inverted.
void MetafilePainter::DrawFigures(const std::vector<MfFigure>& figures, bool filled, LineRule rule,
                                  bool plain) {
  OutputFigures(figures, PaintFor(filled, rule), !plain);
}

void MetafilePainter::OutputFigures(const std::vector<MfFigure>& figures, const Paint& paint, bool clipFlag) {
  auto shape = NewShape();
  std::uint32_t fill, line;
  Styles(*shape, paint, fill, line);
  for (const MfFigure& f : figures) AddFigureRecords(*shape, f, true, fill, line);
  shape->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  // The id is read before the shape is moved into Emit, as the pointer is empty afterwards.
  std::uint16_t id = shape->GetCharacterID();
  Emit(std::move(shape));
  Place(id, clipFlag, 0, std::nullopt);
}

// ---- masks

bool MetafilePainter::BrushIsSolidBlack() const {
  const MfObject* b = SelectedBrush();
  return b && b->kind == MfKind::Brush && b->hasColor && b->color == MfColor{0, 0, 0};
}

// Returns true when the figures went into the mask, and the caller must then not draw them.
// Normally only a solid black brush qualifies; while a bitmap mask is being collected, polygon and
// path records are taken whatever the brush.
bool MetafilePainter::MaskTakes(const std::vector<MfFigure>& figures, bool polygonRecord) {
  if (!maskCollecting_ || !maskStarted_) return false;
  if (!BrushIsSolidBlack() && !(bitmapMask_ && polygonRecord)) return false;
  OutputMaskFigures(figures);
  return true;
}

void MetafilePainter::StartMaskShape() {
  OutputMaskStart();
  maskStarted_ = true;
  maskPending_ = false;
  maskCollecting_ = true;
}

// The mask has to be applied before DropMask, which discards the collected shape and clears the
// flags that say there was one.
void MetafilePainter::EndMask() {
  if (maskStarted_) OutputMaskApply();
  DropMask();
}

void MetafilePainter::DropMask() {
  OutputMaskDrop();
  maskMode_ = maskPending_ = maskCollecting_ = maskStarted_ = bitmapMask_ = finishMaskAfter_ = false;
}

void MetafilePainter::OutputMaskStart() {
  mask_ = NewShape();
  std::uint32_t fill = mask_->AddSolidFill(SwfColor(0, 0, 0));
  std::uint32_t line = mask_->AddLineStyle(20, SwfColor(0, 0, 0));
  mask_->FinishStyles();
  // Selects the mask's fill and line once, so the figures added later carry only a move and no
  // styles of their own.
  mask_->AddShapeRecord(
      std::make_unique<SwfStyleChangeRecord>(true, true, false, false, 0, 0, 0, fill, line));
}

void MetafilePainter::OutputMaskFigures(const std::vector<MfFigure>& figures) {
  if (!mask_) return;
  for (const MfFigure& f : figures) AddFigureRecords(*mask_, f, false, 0, 0);
}

// Takes the mask's depth before the masked content is placed, so that the content lands above it.
// The mask itself is placed only in OutputMaskApply, which also passes the last depth used by
// then: with the mask at 5 and depth_ at 8, that is 7.
void MetafilePainter::OutputMaskedBegin() { maskDepth_ = TakeDepth(); }

void MetafilePainter::OutputMaskApply() {
  if (!mask_) return;
  mask_->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  std::uint16_t id = mask_->GetCharacterID();
  Emit(std::move(mask_));
  PlaceAt(maskDepth_, id, true, static_cast<std::uint16_t>(depth_ - 1), std::nullopt);
}

void MetafilePainter::OutputMaskDrop() { mask_.reset(); }

void MetafilePainter::FinishMaskIfMarked() {
  if (finishMaskAfter_) EndMask();
}

// Steps the mask through its phases as the mode changes. The first XOR makes a mask pending; the
// next mode other than XOR or NOP starts collecting its figures; the second XOR ends collecting
// and opens the masked content; the next other mode applies the mask. NOP never moves it on, and a
// repeated XOR within a phase changes nothing. While a bitmap mask runs, only the mode is stored.
void MetafilePainter::SetRop2(int mode) {
  rop2_ = mode;
  if (bitmapMask_) return;
  if (mode == kXorPen) {
    if (!maskMode_) {
      maskMode_ = maskPending_ = true;
    } else if (maskCollecting_) {
      OutputMaskedBegin();
      maskCollecting_ = false;
    }
  } else if (mode != kNop && maskMode_) {
    if (maskPending_)
      StartMaskShape();
    else if (!maskCollecting_)
      EndMask();
  }
}

// Bitmap masks: PATINVERT bit blocks and SRCINVERT stretched bitmaps.
bool MetafilePainter::BitmapMaskSkips(std::uint32_t rop, bool stretch) {
  bool opens = stretch ? rop == kSrcInvert : rop == kPatInvert;
  if (!opens) return false;
  // An inverting stretched bitmap takes over from a mask begun through SetRop2, whose collected
  // figures are thrown away unapplied.
  if (stretch && maskMode_ && !bitmapMask_) DropMask();
  if (!maskMode_) {
    maskMode_ = bitmapMask_ = true;
    StartMaskShape();
    return true;
  }
  if (bitmapMask_ && maskCollecting_) {
    OutputMaskedBegin();
    maskCollecting_ = bitmapMask_ = false;
    finishMaskAfter_ = true;
  }
  return false;
}

// A filled record of the mask family is skipped while the first XOR pass
// runs and under R2_NOP.
bool MetafilePainter::SkippedByMask(bool dibBitBlt) const {
  if (maskPending_) return true;
  return !dibBitBlt && rop2_ == kNop;
}

// ---- records

void MetafilePainter::LineTo(double x, double y) {
  MfFigure f = FigureOf({{X(curX_), Y(curY_)}, {X(x), Y(y)}}, false);
  DrawFigures({f}, false, LineRule::KeepZero, false);
  // The position is kept in the record's own coordinates, so rounding to twips does not add up
  // over a chain of lines.
  curX_ = x, curY_ = y;
}

void MetafilePainter::Polyline(const MfPolygon& points) {
  if (points.empty()) return;
  DrawFigures({FigureOf(Twips(points), false)}, false, LineRule::KeepZero, false);
}

void MetafilePainter::Polygon(const MfPolygon& points) { PolyPolygon({points}); }

void MetafilePainter::PolyPolygon(const std::vector<MfPolygon>& polygons) {
  if (SkippedByMask(false)) return;
  // The polygons stay together in one shape so that an inner one can cut a hole in an outer one;
  // drawn singly, it would be painted over it.
  std::vector<MfFigure> figures;
  for (const MfPolygon& p : polygons)
    if (!p.empty()) figures.push_back(FigureOf(Twips(p), true));
  if (figures.empty()) return;
  if (MaskTakes(figures, true)) return;
  DrawFigures(figures, true, LineRule::NoZero, true);
}

void MetafilePainter::PathShape(const std::vector<MfPolygon>& figures, const std::vector<bool>& closed,
                                bool fill, bool stroke) {
  std::vector<MfFigure> out;
  for (std::size_t i = 0; i < figures.size(); ++i)
    if (!figures[i].empty())
      out.push_back(FigureOf(Twips(figures[i]), fill || (i < closed.size() && closed[i])));
  if (out.empty()) return;
  if (fill && MaskTakes(out, true)) return;
  DrawFigures(out, fill, stroke ? LineRule::KeepZero : LineRule::None, fill);
}

void MetafilePainter::Rectangle(double l, double t, double r, double b) {
  if (SkippedByMask(false)) return;
  int w = ClampTwips((r - l) * sx_), h = ClampTwips((b - t) * sy_);
  MfFigure f;
  f.startX = X(l), f.startY = Y(t);
  f.pieces = {Straight(w, 0), Straight(0, h), Straight(-w, 0), Straight(0, -h)};
  if (MaskTakes({f}, false)) return;
  DrawFigures({f}, true, LineRule::NoZero, false);
}

void MetafilePainter::Ellipse(double l, double t, double r, double b) {
  if (SkippedByMask(false)) return;
  int xl = X(l), xr = X(r), yt = Y(t), yb = Y(b);
  // The sum is taken in double, as two int coordinates could overflow. The radii use absolute
  // differences and the start the smaller y, so corners given in either order yield the same
  // ellipse.
  int cx = ClampTwips((static_cast<double>(xl) + xr) / 2);
  double rx = ClampTwips(std::abs(static_cast<double>(xl) - xr) / 2);
  double ry = ClampTwips(std::abs(static_cast<double>(yt) - yb) / 2);
  MfFigure f;
  f.closed = false;
  f.startX = cx, f.startY = std::min(yt, yb);
  for (int q = 0; q < 4; ++q) Quadrant(f, q, rx, ry);
  if (MaskTakes({f}, false)) return;
  DrawFigures({f}, true, LineRule::NoZero, false);
}

void MetafilePainter::RoundRect(double l, double t, double r, double b, double ew, double eh) {
  // Radii are whole record units, at most half a side: a width of 101 with ew 120 gives min(60,
  // 50) = 50, leaving a straight side of 1 unit before scaling.
  double rxl = std::min(std::trunc(ew / 2), std::trunc(std::fabs(r - l) / 2));
  double ryl = std::min(std::trunc(eh / 2), std::trunc(std::fabs(b - t) / 2));
  double rx = rxl * sx_, ry = ryl * sy_;
  int sideX = ClampTwips((r - l - 2 * rxl) * sx_), sideY = ClampTwips((b - t - 2 * ryl) * sy_);
  MfFigure f;
  f.closed = false;
  f.startX = X(l + rxl), f.startY = Y(t);
  f.pieces.push_back(Straight(sideX, 0));
  Quadrant(f, 0, rx, ry);
  f.pieces.push_back(Straight(0, sideY));
  Quadrant(f, 1, rx, ry);
  f.pieces.push_back(Straight(-sideX, 0));
  Quadrant(f, 2, rx, ry);
  f.pieces.push_back(Straight(0, -sideY));
  Quadrant(f, 3, rx, ry);
  DrawFigures({f}, true, LineRule::NoZero, false);
}

void MetafilePainter::ArcShape(ArcKind kind, double l, double t, double r, double b, double xs, double ys,
                               double xe, double ye) {
  int xl = X(l), xr = X(r), yt = Y(t), yb = Y(b);
  double cx = ClampTwips((static_cast<double>(xl) + xr) / 2);
  double cy = ClampTwips((static_cast<double>(yt) + yb) / 2);
  double rx = ClampTwips(std::abs(static_cast<double>(xl) - xr) / 2);
  double ry = ClampTwips(std::abs(static_cast<double>(yt) - yb) / 2);
  // Multiplying by the opposite radius turns the point into an angle on the unit circle, and y is
  // negated because it grows downwards. With rx 200 and ry 100, a point 100 right and 50 above the
  // centre gives atan2(10000, 10000), or 45 degrees.
  double as = std::atan2(-(Y(ys) - cy) * rx, (X(xs) - cx) * ry);
  double ae = std::atan2(-(Y(ye) - cy) * rx, (X(xe) - cx) * ry);
  // The sweep runs counterclockwise, so an end angle below the start is moved on by a full turn.
  if (ae < as) ae += 2 * kPi;
  auto at = [&](double angle, double factor) {
    return std::pair<int, int>(ClampTwips(cx + rx * factor * std::cos(angle)),
                               ClampTwips(cy - ry * factor * std::sin(angle)));
  };
  MfFigure f;
  f.closed = false;
  std::pair<int, int> pen = at(as, 1.0);
  if (kind == ArcKind::Pie) {
    f.startX = ClampTwips(cx), f.startY = ClampTwips(cy);
    f.pieces.push_back(Straight(pen.first - f.startX, pen.second - f.startY));
  } else {
    f.startX = pen.first, f.startY = pen.second;
  }
  double p = as;
  while (p < ae - 1e-12) {
    // Each step ends at the next quarter boundary or at ae: from 30 to 200 degrees the stops are
    // 90, 180 and 200. The 1e-9 makes an angle a hair under a boundary count as on it, which
    // avoids a sliver step.
    double q = std::min(ae, (std::floor(p / (kPi / 2) + 1e-9) + 1) * (kPi / 2));
    // Each step is split at m into two curves. A control point lies at the middle angle of its
    // half, pushed out by d to where the end tangents meet; for a full quarter d is 1 / cos(22.5
    // degrees), about 1.082.
    double m = (p + q) / 2, d = 1.0 / std::cos((q - p) / 4);
    for (auto [c, e] :
         {std::pair(at((p + m) / 2, d), at(m, 1.0)), std::pair(at((m + q) / 2, d), at(q, 1.0))}) {
      f.pieces.push_back(
          Curve(c.first - pen.first, c.second - pen.second, e.first - c.first, e.second - c.second));
      // Offsets are taken between points already rounded to twips, so rounding errors do not build
      // up along the arc.
      pen = e;
    }
    p = q;
  }
  if (kind != ArcKind::Arc) f.closed = true;  // back to the centre or to the arc's start
  DrawFigures({f}, kind != ArcKind::Arc, LineRule::NoZero, false);
}

void MetafilePainter::SetPixel(double x, double y, MfColor colour) {
  MfFigure f;
  // A pixel is a square of 20 twips centred on the point: 100 gives 90 to 110. The given colour
  // goes straight to OutputFigures, since DrawFigures would use the selected brush and pen.
  f.startX = X(x) - 10, f.startY = Y(y) - 10;
  f.pieces = {Straight(20, 0), Straight(0, 20), Straight(-20, 0), Straight(0, -20)};
  Paint paint;
  paint.solid = colour;
  OutputFigures({f}, paint, true);
}

void MetafilePainter::PatBlt(double x, double y, double w, double h, std::uint32_t rop, bool dibBitBlt) {
  if (rop == kLeaveDest) return;
  // BitmapMaskSkips changes the mask state, so it must run even when a mask is pending; hence it
  // stands first in the test.
  if (dibBitBlt && (BitmapMaskSkips(rop, false) || maskPending_)) return;
  int wt = LenX(w), ht = LenY(h);
  MfFigure f;
  f.startX = X(x), f.startY = Y(y);
  f.pieces = {Straight(wt, 0), Straight(0, ht), Straight(-wt, 0), Straight(0, -ht)};
  if (MaskTakes({f}, false)) return;
  DrawFigures({f}, true, LineRule::None, false);
}
