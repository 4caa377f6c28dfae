#include <cmath>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

// Wedge base points lie this far either side of the tip's direction (pi/16).
constexpr double kWedgeHalfAngle = 0.19634954084936207;
// The angle of a tip straight above (below) the centre; its own rounding of
// a quarter turn.
constexpr double kStraightUp = 1.570795;

int SegmentsOf(int type) {
  if (type == 42 || type == 45 || type == 48 || type == 51) return 2;
  if (type == 43 || type == 46 || type == 49 || type == 52) return 3;
  return 1;
}
bool HasBorder(int type) { return (type >= 47 && type <= 52) || type == 180 || type == 181; }
bool HasAccentBar(int type) { return (type >= 44 && type <= 46) || (type >= 50 && type <= 52); }

// Defaults of the eight adjust values by number of segments.
const int32_t* CalloutDefaults(int type, int segments) {
  static constexpr int32_t kOne[8] = {-1029, 25400, -1029, 5400, 0, 0, 0, 0};
  static constexpr int32_t kOne90[8] = {-1029, 5400, -1029, 5400, 0, 0, 0, 0};
  static constexpr int32_t kTwo[8] = {-1029, 25400, -2829, 5400, -1029, 5400, 0, 0};
  static constexpr int32_t kThree[8] = {22629, 25400, 23629, 21600, 23629, 4400, 22629, 4400};
  if (segments == 3) return kThree;
  if (segments == 2) return kTwo;
  return type >= 178 ? kOne90 : kOne;
}

// A wedge base point in the space where the ellipse is a circle: the
// stretched axis is scaled back by 1/k.
Point2D WedgeBasePoint(bool wide, bool tipBefore, double phi, double cx, double cy, double a, double b,
                       double k, double r) {
  if (wide) {
    const double s = tipBefore ? -1 : 1;
    const double x = cx + s * a * std::cos(phi), y = (k * cy - s * r * std::sin(phi)) * (1 / k);
    return Point2D(Trunc(x), Trunc(y));
  }
  const double s = tipBefore ? -1 : 1;
  const double x = (k * cx + s * r * std::cos(phi)) * (1 / k), y = cy - s * b * std::sin(phi);
  return Point2D(Trunc(x), Trunc(y));
}

}  // namespace

namespace preset {

std::unique_ptr<PathList> DrawLineCallout(int type, const Shape& shape, const PresetFrame& f) {
  const int n = SegmentsOf(type);
  const int32_t* defaults = CalloutDefaults(type, n);
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  Point2D p[4];
  for (int i = 0; i <= n; ++i)
    p[i] = Pt(L + Scale(PresetGeometry::Adjust(shape, 2 * i + 1, defaults[2 * i]), W),
              T + Scale(PresetGeometry::Adjust(shape, 2 * i + 2, defaults[2 * i + 1]), H));
  auto list = std::make_unique<PathList>();
  auto box = NewPath(true, true);
  if (!HasBorder(type)) box->SetStroked(false);
  AddPolygon(*box, {Pt(L, T), Pt(R, T), Pt(R, B), Pt(L, B)});
  list->AddPath(std::move(box));
  auto pointer = NewPath(false, true);
  for (int i = 0; i < n; ++i) AddLine(*pointer, p[i], p[i + 1]);
  list->AddPath(std::move(pointer));
  if (HasAccentBar(type)) {
    auto bar = NewPath(false, true);
    AddLine(*bar, Point2D(p[n].GetX(), double(T)), Point2D(p[n].GetX(), double(B)));
    list->AddPath(std::move(bar));
  }
  return list;
}

std::unique_ptr<PathList> DrawEllipseWedgeCallout(const Shape& shape, const PresetFrame& f) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom;
  const int64_t tx = L + Scale(PresetGeometry::Adjust(shape, 1, 1000), f.Width());
  const int64_t ty = T + Scale(PresetGeometry::Adjust(shape, 2, 25600), f.Height());
  const int64_t cx = (R + L) / 2, cy = (B + T) / 2, a = f.Width() / 2, b = f.Height() / 2;
  const bool wide = a >= b;
  // A flat ellipse (a zero half size) has nothing to stretch: it is worked
  // out unstretched.
  const int64_t shorter = wide ? b : a;
  const double k = shorter != 0 ? double(wide ? a : b) / double(shorter) : 1.0;
  const double r = double(shorter) * k;
  // The tip and centre along the stretched axis, and the tip's offset.
  const double tipAcross = wide ? Trunc(double(ty) * k) : Trunc(double(tx) * k);
  const double centreAcross = wide ? k * double(cy) : k * double(cx);
  const double along = wide ? double(tx - cx) : tipAcross - centreAcross;
  const double across = wide ? tipAcross - centreAcross : double(ty - cy);
  double theta = 0;  // a tip on the centre points along the x axis
  if (along != 0)
    theta = std::atan2(-across / along, 1.0);
  else if (across < 0)
    theta = kStraightUp;
  else if (across > 0)
    theta = -kStraightUp;
  const bool tipBefore = wide ? tx < cx : tipAcross < centreAcross;
  const Point2D p1 = WedgeBasePoint(wide, tipBefore, theta + kWedgeHalfAngle, double(cx), double(cy),
                                    double(a), double(b), k, r);
  const Point2D p2 = WedgeBasePoint(wide, tipBefore, theta - kWedgeHalfAngle, double(cx), double(cy),
                                    double(a), double(b), k, r);
  auto list = std::make_unique<PathList>();
  auto path = NewPath(true, true);
  AddLine(*path, Pt(tx, ty), p1);
  AddArcBetween(*path, p1, p2, Pt(cx, cy), double(a), double(b), true);
  AddLine(*path, p2, Pt(tx, ty));
  list->AddPath(std::move(path));
  return list;
}

}  // namespace preset
