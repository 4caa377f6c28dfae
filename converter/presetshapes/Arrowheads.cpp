/*
 * Turns the arrowhead properties of a line into filled or stroked paths placed at its two ends.
 * ReadLineEnds collects kind, size classes and one fill colour from the shape, and SizeOf scales
 * the table values by the line width. DrawArrowhead then builds one path from a tip, the point the
 * line comes from, and that size. DrawLineEndHeads does this for both ends of a line. The size
 * fields in use depend on the kind, so a head must be drawn with the same kind its size was
 * computed for.
 */
#include <cmath>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/presetshapes/PresetProperties.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

constexpr uint16_t kLineStartArrowheadProperty =
    464;  // then end, start width, start length, end width, end length
constexpr uint32_t kDefaultLineColor = 0xFE000000;
constexpr uint32_t kSchemeFlag = 0x08000000;
constexpr double kEmuPerPoint = 12700;

enum Kind { kNone = 0, kTriangle = 1, kStealth = 2, kDiamond = 3, kOval = 4, kOpen = 5 };

// The diamond is measured from its centre, so its table values are halves; the other kinds use
// length and halfWidth. Scaled values are cut to whole units: a triangle of class 1 both ways at g
// = 1.5 gets length 240 and halfWidth 120.
ArrowheadSize SizeOf(int32_t kind, int32_t lengthClass, int32_t widthClass, double g) {
  ArrowheadSize s;
  if (kind == kDiamond) {
    s.halfLength = int32_t(g * PresetGeometry::GetArrowheadLength(lengthClass, kDiamond));
    s.halfAcross = int32_t(g * PresetGeometry::GetArrowheadWidth(widthClass, kDiamond));
    return s;
  }
  s.length = int32_t(g * PresetGeometry::GetArrowheadLength(lengthClass, kind));
  if (kind == kStealth) s.notch = int32_t(g * PresetGeometry::GetStealthNotch(lengthClass));
  s.halfWidth = int32_t(g * PresetGeometry::GetArrowheadWidth(widthClass, kind));
  return s;
}

// The cast turns a stored value above the int32 range negative. As a size class that falls outside
// the tables and yields 0.
int32_t Property(const Shape& shape, uint16_t id, int32_t fallback) {
  uint32_t v = 0;
  return shape.GetProperty(id, v) ? int32_t(v) : fallback;
}

// The diamond's four corners about the tip.
void DiamondCorners(double tx, double ty, double fx, double fy, double p, double q, Point2D out[4]) {
  // Lines parallel to an axis are handled apart because one of the two slopes below would divide
  // by zero. A tip equal to its from point also lands here.
  if (ty == fy) {
    const double s = fx < tx ? 1 : -1;
    out[0] = Point2D(tx + s * p, ty), out[1] = Point2D(tx, ty - q), out[2] = Point2D(tx - s * p, ty),
    out[3] = Point2D(tx, ty + q);
  } else if (tx == fx) {
    const double s = fy < ty ? 1 : -1;
    out[0] = Point2D(tx, ty + s * p), out[1] = Point2D(tx + q, ty), out[2] = Point2D(tx, ty - s * p),
    out[3] = Point2D(tx - q, ty);
  } else {
    // m is the slope of the line and mp that of its perpendicular; u and v are the x parts of
    // steps of length p and q along them. With p = 50 and m = 0.75, u is 40 and the y part is 30,
    // which is again a step of 50.
    const double m = (ty - fy) / (tx - fx), mp = -1 / m;
    const double u = std::sqrt(p * p / (m * m + 1)), v = std::sqrt(q * q / (mp * mp + 1));
    const double s = fx < tx ? 1 : -1;
    out[0] = Point2D(tx + s * u, ty + s * m * u), out[1] = Point2D(tx - s * v, ty - s * mp * v),
    out[2] = Point2D(tx - s * u, ty - s * m * u), out[3] = Point2D(tx + s * v, ty + s * mp * v);
  }
  for (int i = 0; i < 4; ++i) out[i] = Point2D(Trunc(out[i].GetX()), Trunc(out[i].GetY()));
}

// The oval is centred on the tip and stays parallel to the axes whatever the line's direction. Its
// width is the full height, though it arrives in halfWidth. The factors satisfy 4 * 0.1465 + 2 *
// 0.207 = 1, so the curve spans the length, less what truncation drops: length 160 gives a = 23, b
// = 33 and a span of 158.
void AddOval(Path& path, int64_t tipX, int64_t tipY, int64_t length, int64_t width) {
  const int64_t a = int64_t(0.1465 * double(length)), b = int64_t(0.207 * double(length));
  const int64_t c = int64_t(0.1465 * double(width)), d = int64_t(0.207 * double(width));
  const int64_t x0 = tipX - length / 2, y = tipY;
  const Point2D p[17] = {Pt(x0, y),
                         Pt(x0, y - d),
                         Pt(x0 + a, y - d - c),
                         Pt(x0 + 2 * a, y - d - 2 * c),
                         Pt(x0 + 2 * a + b, y - d - 2 * c),
                         Pt(x0 + 2 * a + 2 * b, y - d - 2 * c),
                         Pt(x0 + 3 * a + 2 * b, y - d - c),
                         Pt(x0 + 4 * a + 2 * b, y - d),
                         Pt(x0 + 4 * a + 2 * b, y),
                         Pt(x0 + 4 * a + 2 * b, y + d),
                         Pt(x0 + 3 * a + 2 * b, y + d + c),
                         Pt(x0 + 2 * a + 2 * b, y + d + 2 * c),
                         Pt(x0 + 2 * a + b, y + d + 2 * c),
                         Pt(x0 + 2 * a, y + d + 2 * c),
                         Pt(x0 + a, y + d + c),
                         Pt(x0, y + d),
                         Pt(x0, y)};
  // Even points lie on the curve and odd ones are control points. Neighbouring curves share a
  // point, and p[16] equals p[0], which closes the oval.
  for (int k = 0; k < 8; ++k) AddQuad(path, p[2 * k], p[2 * k + 1], p[2 * k + 2]);
}

}  // namespace

int32_t PresetGeometry::GetArrowheadLength(int32_t lengthClass, int32_t kind) {
  static constexpr int32_t kTable[3][5] = {
      {160, 120, 30, 40, 160}, {160, 140, 80, 100, 260}, {260, 200, 130, 160, 360}};
  if (lengthClass < 0 || lengthClass > 2) return 0;
  // Kinds 1 to 4 have their own column; the open head and any unknown kind share the last one.
  const int column = kind >= 1 && kind <= 4 ? kind - 1 : 4;
  return kTable[lengthClass][column];
}

int32_t PresetGeometry::GetArrowheadWidth(int32_t widthClass, int32_t kind) {
  static constexpr int32_t kTable[3][5] = {
      {60, 60, 30, 40, 60}, {80, 80, 80, 100, 80}, {120, 100, 130, 160, 120}};
  if (widthClass < 0 || widthClass > 2) return 0;
  const int column = kind >= 1 && kind <= 4 ? kind - 1 : 4;
  return kTable[widthClass][column];
}

// Distance from the tip back to the notch. It is shorter than the stealth head's length in every
// class, which keeps the back of the head concave.
int32_t PresetGeometry::GetStealthNotch(int32_t lengthClass) {
  switch (lengthClass) {
    case 0:
      return 40;
    case 1:
      return 90;
    case 2:
      return 120;
    default:
      return 0;
  }
}

LineEnds PresetGeometry::ReadLineEnds(const Shape& shape, const Presentation* presentation,
                                      const Slide* slide) {
  LineEnds ends;
  ends.startKind = Property(shape, kLineStartArrowheadProperty, 0);
  ends.endKind = Property(shape, kLineStartArrowheadProperty + 1, 0);
  uint32_t widthEmu = 0;
  double g = 1.0;
  if (shape.GetProperty(Shape::kLineWidthProperty, widthEmu) && widthEmu != 0) {
    const double points = widthEmu / kEmuPerPoint;
    // Only lines of 1 point or more scale the head: 38100 EMU is 3 points and gives g = 1.5.
    // Thinner lines and those without a width keep 1.0.
    if (points >= 1.0) g = points * 0.5;
  }
  ends.start = SizeOf(ends.startKind, Property(shape, kLineStartArrowheadProperty + 3, 1),
                      Property(shape, kLineStartArrowheadProperty + 2, 1), g);
  ends.end = SizeOf(ends.endKind, Property(shape, kLineStartArrowheadProperty + 5, 1),
                    Property(shape, kLineStartArrowheadProperty + 4, 1), g);
  auto filledKind = [](int32_t k) { return k >= kTriangle && k <= kOval; };
  if (filledKind(ends.startKind) || filledKind(ends.endKind)) {
    uint32_t value = kDefaultLineColor;
    shape.GetProperty(kLineColorProperty, value);
    // A plain colour has its top byte replaced by full opacity, so 0x00123456 becomes 0xFF123456.
    // The default colour has the flag bit set in its top byte and passes through unchanged.
    if (!(value & kSchemeFlag)) value = (value & 0x00FFFFFF) | 0xFF000000;
    // A scheme colour names its slot in the red byte: the heads take the
    // slot's colour in the slide's scheme, fully opaque.
    if (PPTColor(value).IsSchemeColor()) {
      const PPTColor* scheme = shape.GetColor(presentation, slide, PPTColor(value).Red());
      const PPTColor resolved(scheme ? scheme->GetValue() : kDefaultLineColor);
      value = 0xFF000000 | uint32_t(resolved.Blue()) << 16 | uint32_t(resolved.Green()) << 8 | resolved.Red();
    }
    ends.color = std::make_unique<PPTColor>(value);
  }
  return ends;
}

void PresetGeometry::DrawArrowhead(int32_t tipX, int32_t tipY, int32_t fromX, int32_t fromY, int32_t kind,
                                   const ArrowheadSize& size, const PPTColor* color, PathList& list) {
  if (kind < kTriangle || kind > kOpen) return;
  const double tx = tipX, ty = tipY, fx = fromX, fy = fromY;
  double theta = 0;
  // The angle is taken with y pointing up. A vertical line is set by hand because the quotient
  // would divide by zero, and coincident points give 0, a head pointing right.
  if (tipX == fromX)
    theta = tipY < fromY ? 1.570795 : tipY > fromY ? -1.570795 : 0;
  else
    theta = std::atan(-(ty - fy) / (tx - fx));
  const double l = size.length;
  // A head of no length (a size class outside the tables) has no half
  // angle: its rear corners fall on the tip.
  double ratio = l != 0 ? size.halfWidth / l : 0;
  // asin is defined only from -1 to 1; beyond that the corners would become NaN.
  if (ratio > 1) ratio = 1;
  if (ratio < -1) ratio = -1;
  // The length is the slanted edge from tip to rear corner, not the depth along the line:
  // halfWidth 80 over length 160 gives a half angle of 30 degrees.
  const double beta = std::asin(ratio);
  // atan cannot tell a direction from its opposite, so s turns the rear corners back towards the
  // from point.
  const double s = tipX < fromX ? 1 : -1;
  const Point2D tip(tx, ty);
  const Point2D c1(Trunc(tx + s * l * std::cos(theta + beta)), Trunc(ty - s * l * std::sin(theta + beta)));
  const Point2D c2(Trunc(tx + s * l * std::cos(theta - beta)), Trunc(ty - s * l * std::sin(theta - beta)));
  auto path = NewPath(kind != kOpen, true);
  path->noDash = 1;
  switch (kind) {
    case kTriangle:
      AddPolygon(*path, {tip, c1, c2});
      break;
    case kStealth: {
      const Point2D m(Trunc(tx + s * size.notch * std::cos(theta)),
                      Trunc(ty - s * size.notch * std::sin(theta)));
      // The notch point must stand between the two rear corners, or the outline would cross
      // itself.
      AddPolygon(*path, {tip, c1, m, c2});
      break;
    }
    case kDiamond: {
      Point2D d[4];
      DiamondCorners(tx, ty, fx, fy, size.halfLength, size.halfAcross, d);
      AddPolygon(*path, {d[0], d[1], d[2], d[3]});
      break;
    }
    case kOval:
      AddOval(*path, tipX, tipY, size.length, size.halfWidth);
      break;
    default:
      AddLine(*path, tip, c1);
      AddLine(*path, tip, c2, PathSegment::kStroked | PathSegment::kNewFigure);
      break;
  }
  // When one end is filled and the other open, the shared colour exists for both, so the kind has
  // to be checked as well.
  if (color && kind != kOpen) path->SetFill(ColorFill(color->GetValue()));
  list.AddPath(std::move(path));
}

void preset::DrawLineEndHeads(const LineEndPoints& at, const LineEnds& ends, PathList& list) {
  PresetGeometry::DrawArrowhead(Int32(at.endTip.GetX()), Int32(at.endTip.GetY()), Int32(at.endFrom.GetX()),
                                Int32(at.endFrom.GetY()), ends.endKind, ends.end, ends.color.get(), list);
  PresetGeometry::DrawArrowhead(Int32(at.startTip.GetX()), Int32(at.startTip.GetY()),
                                Int32(at.startFrom.GetX()), Int32(at.startFrom.GetY()), ends.startKind,
                                ends.start, ends.color.get(), list);
}
