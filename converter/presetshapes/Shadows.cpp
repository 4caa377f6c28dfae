// Shadows of preset shapes: copies of the shape's paths, moved (or warped
// in perspective) and coloured, laid in front of the list so that they are
// drawn underneath the shape.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/presetshapes/PresetProperties.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

constexpr uint16_t kShadowColorProperty = 513;
constexpr uint16_t kShadowOpacityProperty = 516;
constexpr uint16_t kShadowSecondOffsetXProperty = 519;
constexpr uint16_t kShadowSecondOffsetYProperty = 520;
constexpr uint16_t kShadowScaleXToXProperty = 521;  // then YToX, XToY, YToY
constexpr uint16_t kShadowPerspectiveYProperty = 526;
constexpr uint16_t kShadowOriginXProperty = 528;
constexpr uint16_t kShadowOriginYProperty = 529;

constexpr uint32_t kDefaultShadowColor = 0x808080;
constexpr uint32_t kDerivedColorFlag = 0x10;  // high byte: a colour taken from the shape
constexpr uint32_t kFilledBit = 0x10;
constexpr uint32_t kLineBit = 0x08;
constexpr int kPictureFrame = 75;
constexpr int32_t kDefaultOffset = 25400;             // EMU
constexpr double kEmuFactor = 8.748906386701662e-05;  // times 20: EMU to twips
constexpr int32_t kDefaultShadowLineWidth = 15;       // twips
constexpr double kPerspectiveDepth = 29658.672;

enum ShadowKind { kOffset = 0, kDouble = 1, kPerspective = 2, kEmboss = 5 };

using Transform = std::function<void(PathSegment&)>;

// The fallback is stored before the call and comes back when GetProperty writes nothing.
uint32_t Property(const Shape& shape, uint16_t id, uint32_t fallback) {
  uint32_t v = fallback;
  shape.GetProperty(id, v);
  return v;
}

// The stored bits are read as signed, so 0xFFFF9CC8 is -25400 and moves the shadow left or up
// instead of right or down.
double Offset(const Shape& shape, uint16_t id, int32_t fallback) {
  return int32_t(Property(shape, id, uint32_t(fallback))) * kEmuFactor * 20;
}

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// In a scheme colour the red byte is the index of the scheme entry. An index with no entry gives
// 0xFFFFFFFF.
Rgb Resolve(const Shape& shape, uint32_t value, const Presentation* presentation, const Slide* slide) {
  PPTColor color(value);
  if (color.IsSchemeColor()) {
    const PPTColor* scheme = shape.GetColor(presentation, slide, color.Red());
    color = PPTColor(scheme ? scheme->GetValue() : 0xFFFFFFFF);
  }
  return {color.Red(), color.Green(), color.Blue()};
}

// Red sits in the lowest byte and alpha in the highest: r 0x80, g 0x40, b 0x20 with alpha 255 give
// 0xFF204080.
uint32_t ColorValue(const Rgb& c, uint32_t alpha) {
  return alpha << 24 | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r;
}

uint8_t Lighter(uint8_t c) { return c >= 153 ? 255 : uint8_t(c + 102); }

bool IsFinite(const PathSegment& segment) {
  Point2D p[4];
  const int n = segment.GetPoints(p);
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(p[i].GetX()) || !std::isfinite(p[i].GetY())) return false;
  return true;
}

// What every shadow path of a shape shares.
struct ShadowFrame {
  bool filled = false;
  bool line = false;
  double lineWidth = kDefaultShadowLineWidth;
  // AddShadowSet falls back to this offset unrotated, also for the lighter set, which has an
  // offset of its own.
  double dx = 0, dy = 0;  // primary offset, twips
};

// One set of shadow paths: a transformed copy of every path of the list,
// in the colour, appended to out.
void AddShadowSet(const PathList& list, const ShadowFrame& frame, uint32_t color, const Transform& transform,
                  std::vector<std::unique_ptr<Path>>& out) {
  const PPTColor lineColor(color);
  for (const auto& source : list.GetPaths()) {
    auto shadow = NewPath(true, true);
    for (const auto& segment : source->GetSegments()) {
      auto copy = segment->Clone();
      transform(*copy);
      // A transform that runs out of the doubles' range leaves the copy at
      // the plain offset, so that every point stays finite.
      if (!IsFinite(*copy)) copy = segment->Clone(), copy->Translate(frame.dx, frame.dy);
      shadow->AddSegment(std::move(copy));
    }
    // A path with a fill of its own casts a filled shadow even when the shape as a whole is
    // unfilled; an unfilled path never does.
    if (source->IsFilled() && (frame.filled || source->GetFill()))
      shadow->SetFill(ColorFill(color));
    else
      shadow->SetFilled(false);
    if (frame.line) shadow->SetLineStyle(std::make_unique<PathLineStyle>(lineColor, frame.lineWidth));
    shadow->EnableOwnLineStyle();
    out.push_back(std::move(shadow));
  }
}

// Rotated into the shape's own frame, moved, and rotated back.
Transform Moved(double dx, double dy, double theta, float cx, float cy) {
  // The net effect is a move by the offset turned through theta, so the shadow's direction turns
  // with the shape. The values are captured by copy because the lambda outlives this call.
  return [=](PathSegment& s) {
    s.RotateAbout(float(-theta), cx, cy);
    s.Translate(dx, dy);
    s.RotateAbout(float(theta), cx, cy);
  };
}

// a / b, or 0 when b is 0 (a shape of no width or height grows by nothing
// when turned).
double Ratio(double a, double b) { return b == 0 ? 0 : a / b; }

Transform Perspective(const Shape& shape, const ShapeRect& r, const ShadowFrame& frame, double theta,
                      float cx, float cy) {
  // The four ids are consecutive and hold signed 16.16 fixed point. The fallbacks form the
  // identity: 0x10000 / 65536 is 1 for XToX and YToY, and the other two are 0.
  float s[4];
  for (int i = 0; i < 4; ++i)
    s[i] = float(
        int32_t(Property(shape, uint16_t(kShadowScaleXToXProperty + i), i == 0 || i == 3 ? 0x10000 : 0)) /
        65536.0);
  const float sXX = s[0], sYX = s[1], sXY = s[2], sYY = s[3];
  const double W = double(int64_t(r.right) - r.left), H = double(int64_t(r.bottom) - r.top);
  const double dx = frame.dx, dy = frame.dy;
  // The origin is a fraction of the box counted from its centre: 32768 is half the width, which
  // puts px on the right edge.
  float px = float(cx + W * int32_t(Property(shape, kShadowOriginXProperty, 0)) / 65536);
  float py = float(cy + H * int32_t(Property(shape, kShadowOriginYProperty, 0)) / 65536);
  // phi is measured from the y axis, so that dx is radius * sin(phi) and dy is radius * cos(phi).
  // atan covers just the half with dy above 0, hence the added pi; dy of 0 is split off to avoid
  // the division.
  double phi = 0;
  if (dy == 0)
    phi = dx > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  else
    phi = std::atan(dx / dy) + (dy < 0 ? std::numbers::pi : 0);
  const double radius = std::sqrt(dx * dx + dy * dy);
  const double tx = radius * std::sin(phi + theta), ty = radius * std::cos(phi + theta);
  // hf and wf compare the bounding box of the turned shape with the upright one. A 200 x 100 box
  // at 90 degrees gives hf 2 and wf 0.5; the origin is then shifted by half the growth, here 50
  // for py.
  const double hf = std::fabs(std::cos(theta)) + std::fabs(Ratio(W, H) * std::sin(theta));
  const double wf = std::fabs(std::cos(theta)) + std::fabs(Ratio(H, W) * std::sin(theta));
  py = float(py > 0 ? py + 0.5 * (hf - 1) * H : py - 0.5 * (hf - 1) * H);
  px = float(px > 0 || sYX < 0 ? px + 0.5 * (wf - 1) * W : px - 0.5 * (wf - 1) * W);
  const int32_t pY = int32_t(Property(shape, kShadowPerspectiveYProperty, 0));
  if (pY == 0) {
    // Below, the segment is moved before it is sheared and scaled, so the line that ScaleYAbout
    // keeps fixed has to move along by dy.
    py = float(py + dy);
    return [=](PathSegment& seg) {
      seg.Translate(tx, ty);
      seg.RotateAbout(float(-theta), cx, cy);
      seg.ShearX(py, sYX);
      seg.ScaleYAbout(py, sYY);
      seg.ScaleXAbout(px, sXX);
      seg.ShearY(px, sXY);
      seg.RotateAbout(float(theta), cx, cy);
    };
  }
  const double D = kPerspectiveDepth / pY;
  const double vy = py + D, vx = px + D * sYX;
  // yL is where scaling by sYY about py takes vy, that is py + D * sYY: with D 1000 and sYY 0.5 it
  // lies 500 from py.
  const double yL = vy + (py - vy) * (1 - sYY);
  double t = (dy + (py - vy)) / (py - vy), e = py - vy;
  if (yL > py) e = vy - py, t = (-D - dy) / -D;
  // The offset enters as a slant and a stretch about (vx, yL), not as a move: tan(skew) * e is dx.
  const double skew = std::atan(dx / e);
  return [=](PathSegment& seg) {
    // These steps can't be reordered. The warp and the matrix work on the unrotated shape, and the
    // slant and stretch need (vx, yL) brought to zero first and put back after.
    seg.RotateAbout(float(-theta), cx, cy);
    seg.Warp(px, vy, px, py, py);
    seg.ShearX(py, sYX);
    seg.ScaleYAbout(py, sYY);
    seg.ScaleXAbout(px, sXX);
    seg.ShearY(px, sXY);
    seg.Translate(-vx, -yL);
    seg.SkewX(skew);
    seg.Scale(1.0, t);
    seg.Translate(vx, yL);
    seg.RotateAbout(float(theta), cx, cy);
  };
}

}  // namespace

// Makes one or two shadow sets from the untouched list, then puts them before its paths. Shadow
// types other than the four kinds leave the list as it is.
void PresetGeometry::DrawShadow(int shadowType, PathList& list, const Shape& shape,
                                const Presentation* presentation, const Slide* slide) {
  if (shadowType != kOffset && shadowType != kDouble && shadowType != kPerspective && shadowType != kEmboss)
    return;
  const bool pictureFrame = shape.GetShapeType() == kPictureFrame;
  const ShapeRect r = shape.GetDrawRect(presentation && presentation->slideMovieMode);
  ShadowFrame frame;
  // Without the property a picture frame counts as unfilled and unlined, other shapes as filled
  // and lined. The background flag forces the fill.
  frame.filled =
      (Property(shape, Shape::kFillBooleansProperty, pictureFrame ? 0 : kFilledBit) & kFilledBit) ||
      (shape.GetFlags() & Shape::kBackgroundFlag);
  frame.line = Property(shape, Shape::kLineBooleansProperty, pictureFrame ? 0 : kLineBit) & kLineBit;
  // The product is widened to 64 bits and the division drops the fraction: 9525 gives 15, while a
  // width below 635 gives 0.
  if (const uint32_t width = Property(shape, Shape::kLineWidthProperty, 0); width != 0)
    frame.lineWidth = double(uint64_t(width) * 20 / 12700);
  frame.dx = Offset(shape, Shape::kShadowOffsetXProperty, kDefaultOffset);
  frame.dy = Offset(shape, Shape::kShadowOffsetYProperty, kDefaultOffset);

  // Opaque unless the property is set; 32768 gives 127, and values above 65536 are capped so that
  // alpha can't spill out of its byte.
  uint32_t alpha = 255;
  if (uint32_t opacity = 0; shape.GetProperty(kShadowOpacityProperty, opacity))
    alpha = uint32_t(std::min<uint64_t>(uint64_t(opacity) * 255 / 65536, 255));
  const uint32_t shadowColor = Property(shape, kShadowColorProperty, kDefaultShadowColor);
  Rgb base = Resolve(shape, shadowColor, presentation, slide);
  // An embossed shadow may take its colour from the shape: the line's if it has a line, otherwise
  // the fill's, darkened to 0.6 (255 becomes 153).
  if (shadowType == kEmboss && shadowColor >> 24 == kDerivedColorFlag) {
    const uint16_t id = frame.line ? kLineColorProperty : kFillColorProperty;
    base = Resolve(shape, Property(shape, id, 0xFFFFFFFF), presentation, slide);
    base = {uint8_t(base.r * 0.6), uint8_t(base.g * 0.6), uint8_t(base.b * 0.6)};
  }
  const uint32_t color = ColorValue(base, alpha);
  const uint32_t lighter = ColorValue({Lighter(base.r), Lighter(base.g), Lighter(base.b)}, alpha);

  const double theta =
      int32_t(Property(shape, Shape::kRotationProperty, 0)) / 65536.0 * std::numbers::pi / 180;
  const float cx = float((int64_t(r.left) + r.right) / 2), cy = float((int64_t(r.top) + r.bottom) / 2);
  const double dx = frame.dx, dy = frame.dy;
  std::vector<std::unique_ptr<Path>> shadows;
  switch (shadowType) {
    case kOffset:
      AddShadowSet(list, frame, color, Moved(dx, dy, theta, cx, cy), shadows);
      break;
    case kDouble: {
      const double sx = Offset(shape, kShadowSecondOffsetXProperty, 0);
      const double sy = Offset(shape, kShadowSecondOffsetYProperty, 0);
      // The lighter set is made first and so ends up after the coloured one in the list, which
      // draws it on top of that one.
      AddShadowSet(list, frame, lighter, Moved(sx, sy, theta, cx, cy), shadows);
      AddShadowSet(list, frame, color, Moved(dx, dy, theta, cx, cy), shadows);
      break;
    }
    case kEmboss:
      AddShadowSet(list, frame, lighter, Moved(-dx, -dy, theta, cx, cy), shadows);
      AddShadowSet(list, frame, color, Moved(dx, dy, theta, cx, cy), shadows);
      break;
    default:
      AddShadowSet(list, frame, color, Perspective(shape, r, frame, theta, cx, cy), shadows);
      break;
  }
  // Each shadow path goes to the front in turn: the last one made ends
  // up first.
  std::reverse(shadows.begin(), shadows.end());
  // The old paths can be moved from only now that all the sets have been cloned from them.
  auto& paths = list.GetPaths();
  shadows.insert(shadows.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
  paths = std::move(shadows);
}
