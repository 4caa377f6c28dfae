#include <cmath>

#include "converter/presetshapes/FigureHelpers.h"
#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"

using namespace preset;
using namespace preset::figure;

namespace {

// The cloud's 48 curves: each row steps from the last end point to the
// control point (a, b) and on to the end point (c, d), as fractions of the
// width and height. Two rows make one bump.
constexpr double kCloudSteps[48][4] = {
    {-0.0188, -0.0151, -0.0211, -0.0078},
    {-0.0211, -0.0078, -0.0219, 0},
    {-0.067, 0, -0.0474, 0.0638},
    {-0.0474, 0.0638, 0, 0.09},
    {0, 0.0065, 0.0003, 0.0065},
    {0.0003, 0.0065, 0.0006, 0.0064},
    {-0.0369, 0.0091, -0.024, 0.0383},
    {-0.024, 0.0383, 0, 0.0498},
    {0, 0.0345, 0.0122, 0.0304},
    {0.0122, 0.0304, 0.0216, 0.0192},
    {-0.0129, 0.0189, -0.0069, 0.0238},
    {-0.0069, 0.0238, 0, 0.0255},
    {0, 0.0567, 0.0301, 0.04},
    {0.0301, 0.04, 0.0426, 0},
    {0.0042, 0, 0.0042, -0.0004},
    {0.0042, -0.0004, 0.0041, -0.0009},
    {0.0195, 0.0594, 0.0402, 0.0354},
    {0.0402, 0.0354, 0.0479, 0},
    {0.0255, 0, 0.0242, -0.0106},
    {0.0242, -0.0106, 0.0206, -0.0202},
    {0.0221, 0.0453, 0.0351, 0.0257},
    {0.0351, 0.0257, 0.0398, 0},
    {0.0505, 0, 0.0412, -0.04},
    {0.0412, -0.04, 0.0167, -0.0653},
    {0.016, 0.0125, 0.0179, 0.0064},
    {0.0179, 0.0064, 0.0186, 0},
    {0.0562, 0, 0.0404, -0.0517},
    {0.0404, -0.0517, 0.0018, -0.0743},
    {0.0618, -0.0092, 0.0414, -0.0617},
    {0.0414, -0.0617, 0, -0.0828},
    {0, -0.0378, -0.0096, -0.0355},
    {-0.0096, -0.0355, -0.018, -0.0291},
    {0.0049, -0.0156, 0.0025, -0.0165},
    {0.0025, -0.0165, 0, -0.0168},
    {0, -0.0555, -0.0249, -0.0454},
    {-0.0249, -0.0454, -0.0408, -0.0189},
    {-0.0124, -0.0555, -0.0309, -0.034},
    {-0.0309, -0.034, -0.038, 0},
    {-0.0238, 0, -0.0219, 0.0142},
    {-0.0219, 0.0142, -0.0167, 0.0261},
    {-0.0146, -0.0248, -0.0214, -0.0138},
    {-0.0214, -0.0138, -0.0238, 0},
    {-0.0305, 0, -0.0255, 0.0219},
    {-0.0255, 0.0219, -0.0123, 0.0368},
    {-0.0165, -0.0243, -0.0235, -0.0134},
    {-0.0235, -0.0134, -0.0259, 0},
    {-0.0372, 0, -0.0302, 0.0263},
    {-0.0302, 0.0263, -0.011, 0.0448},
};

constexpr double kQuarterTurn = 1.570795;  // the trail's own value of a quarter turn

std::unique_ptr<Path> CloudOutline(const PresetFrame& f) {
  const double W = double(f.Width()), H = double(f.Height());
  Point2D p(Trunc(W * 0.328 + f.left), Trunc(H * 0.121 + f.top));
  auto path = NewPath(true, true);
  for (const auto& row : kCloudSteps) {
    const Point2D c(p.GetX() + row[0] * W, p.GetY() + row[1] * H);
    const Point2D e(c.GetX() + row[2] * W, c.GetY() + row[3] * H);
    AddQuad(*path, p, c, e);
    p = e;
  }
  return path;
}

std::unique_ptr<Path> Bubble(double x, double y, double rx, double ry) {
  auto path = NewPath(true, true);
  Ellipse(*path, TruncPt(x + rx, y), TruncPt(x, y), rx, ry);
  return path;
}

}  // namespace

namespace preset {

// Three bubbles trail from the cloud to the tip. The cloud counts as a
// circle once its longer axis is scaled down by k, and the bubbles sit
// evenly spaced between its edge and the tip.
std::unique_ptr<PathList> DrawCloudCallout(const Shape& shape, const PresetFrame& f) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const double xt = double(L + MulDiv(PresetGeometry::Adjust(shape, 1, 1000), W, 21600));
  const double yt = double(T + MulDiv(PresetGeometry::Adjust(shape, 2, 25600), H, 21600));
  const double cx = double((R + L) / 2), cy = double((B + T) / 2), hw = double(W / 2), hh = double(H / 2);
  const double u = 0.0275 * double(W), u2 = 0.0275 * double(H);
  const bool wide = hw >= hh;
  // A box whose shorter half size is 0 has no scale between its axes: the
  // trail is then laid out unscaled.
  const double divisor = wide ? hh : hw;
  const double k = divisor != 0 ? (wide ? hw : hh) / divisor : 1;
  double dx, dy, rho, e, side, alpha;
  double tipAbove;  // the scaled centre's y less the scaled tip's
  if (wide) {
    const double yts = Trunc(k * yt);
    dy = yts - k * cy, dx = xt - cx, rho = hw, e = u;
    tipAbove = k * cy - yts;
    side = xt >= cx ? 1 : -1;
  } else {
    const double xts = Trunc(k * xt);
    dx = xts - k * cx, dy = yt - cy, rho = k * hw, e = u2;
    tipAbove = cy - yt;
    side = xts >= k * cx ? 1 : -1;
  }
  if (dx != 0)
    alpha = -std::atan(dy / dx);
  else
    alpha = tipAbove > 0 ? kQuarterTurn : tipAbove < 0 ? -kQuarterTurn : 0;
  const double D = std::sqrt(dx * dx + dy * dy), s = (D - rho - 11 * e) * 0.3333333333333333;
  auto centre = [&](double d) {
    if (wide)
      return Point2D(cx + side * d * std::cos(alpha), (k * cy - side * d * std::sin(alpha)) * (1 / k));
    return Point2D((k * cx + side * d * std::cos(alpha)) * (1 / k), cy - side * d * std::sin(alpha));
  };
  auto list = std::make_unique<PathList>();
  list->AddPath(CloudOutline(f));
  const Point2D large = centre(rho + s + 3 * e), middle = centre(rho + 2 * s + 8 * e);
  if (wide) {
    list->AddPath(Bubble(large.GetX(), large.GetY(), 3 * u, 3 * u * (1 / k)));
    list->AddPath(Bubble(middle.GetX(), middle.GetY(), 2 * u, 2 * u * (1 / k)));
    list->AddPath(Bubble(xt, Trunc((k * yt) * (1 / k)), u, (k * u2) * (1 / k)));
  } else {
    list->AddPath(Bubble(large.GetX(), large.GetY(), 3 * u2 * (1 / k), 3 * u2));
    list->AddPath(Bubble(middle.GetX(), middle.GetY(), 2 * u2 * (1 / k), 2 * u2));
    list->AddPath(Bubble(Trunc((k * xt) * (1 / k)), yt, (k * u) * (1 / k), u2));
  }
  return list;
}

}  // namespace preset
