// The three-dimensional looking shapes whose faces take shades of the fill
// colour: cube, folded corner and bevel.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

constexpr double kPerSpace = 4.6296296296296294e-05;  // 1 / 21600

// A closed figure of segments with the given flags, corner to corner and
// back to the first.
void AddClosed(Path& path, const std::vector<Point2D>& corners, std::uint8_t flags) {
  for (size_t i = 0; i < corners.size(); ++i)
    AddLine(path, corners[i], corners[(i + 1) % corners.size()], flags);
}

// An open run of stroked lines through the points.
void AddRun(Path& path, const std::vector<Point2D>& points) {
  for (size_t i = 0; i + 1 < points.size(); ++i) AddLine(path, points[i], points[i + 1]);
}

std::unique_ptr<PathFill> FillOf(uint32_t value) {
  return std::make_unique<PathFill>(std::make_unique<PPTColor>(value));
}

// A face: filled, its edges not drawn, with the shade as its own fill only
// when the shape is filled.
std::unique_ptr<Path> Face(const std::vector<Point2D>& corners, const PresetFrame& f, const uint32_t* shade) {
  auto path = NewPath(true, true);
  AddClosed(*path, corners, 0);
  if (shade && f.filled) path->SetFill(FillOf(*shade));
  return path;
}

std::unique_ptr<Path> Edges(const std::vector<Point2D>& points) {
  auto path = NewPath(false, true);
  AddRun(*path, points);
  return path;
}

}  // namespace

namespace preset {

std::unique_ptr<PathList> DrawCube(const Shape& shape, const PresetFrame& f, const Presentation* presentation,
                                   const Slide* slide) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const int64_t a = PresetGeometry::Adjust(shape, 1, 5400);
  const int64_t d = MulDiv(a, std::llabs(H) <= std::llabs(W) ? H : W, kSpace);
  const uint32_t top = ShadedFaceColor(shape, f, presentation, slide, 2293);
  const uint32_t side = ShadedFaceColor(shape, f, presentation, slide, -6553);
  auto list = std::make_unique<PathList>();
  list->AddPath(Face({Pt(L, T + d), Pt(R - d, T + d), Pt(R - d, B), Pt(L, B)}, f, nullptr));
  list->AddPath(Face({Pt(L, T + d), Pt(L + d, T), Pt(R, T), Pt(R - d, T + d)}, f, &top));
  list->AddPath(Face({Pt(R - d, T + d), Pt(R, T), Pt(R, B - d), Pt(R - d, B)}, f, &side));
  list->AddPath(
      Edges({Pt(L + d, T), Pt(R, T), Pt(R, B - d), Pt(R - d, B), Pt(L, B), Pt(L, T + d), Pt(L + d, T)}));
  list->AddPath(Edges({Pt(L, T + d), Pt(R - d, T + d), Pt(R, T)}));
  list->AddPath(Edges({Pt(R - d, T + d), Pt(R - d, B)}));
  return list;
}

std::unique_ptr<PathList> DrawFoldedCorner(const Shape& shape, const PresetFrame& f,
                                           const Presentation* presentation, const Slide* slide) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom;
  const int64_t a = PresetGeometry::Adjust(shape, 1, 18900);
  const int64_t xa = L + Scale(a, f.Width()), ya = T + Scale(a, f.Height());
  const uint32_t shade = ShadedFaceColor(shape, f, presentation, slide, -4915);
  auto list = std::make_unique<PathList>();
  auto body = NewPath(true, true);
  AddPolygon(*body, {Pt(L, T), Pt(R, T), Pt(R, ya), Pt(xa, B), Pt(L, B)});
  list->AddPath(std::move(body));
  const double dx = double(R - xa), dy = double(B - ya);
  const Point2D control(Trunc(xa + 0.427 * dx), Trunc(ya + 0.256 * dy));
  const Point2D e(Trunc(xa + 0.254 * dx), Trunc(ya + 0.034 * dy));
  auto fold = NewPath(true, true);
  AddQuad(*fold, Pt(R, ya), control, e);
  AddLine(*fold, e, Pt(xa, B));
  AddLine(*fold, Pt(xa, B), Pt(R, ya));
  if (f.filled) fold->SetFill(FillOf(shade));
  list->AddPath(std::move(fold));
  return list;
}

std::unique_ptr<PathList> DrawBevel(const Shape& shape, const PresetFrame& f,
                                    const Presentation* presentation, const Slide* slide) {
  const double L = f.left, T = f.top, R = f.right, B = f.bottom;
  const double adjust = PresetGeometry::Adjust(shape, 1, 2400);
  const double e = adjust * double(std::min(f.Width(), f.Height())) * kPerSpace;
  const double x1 = Trunc(L + e), y1 = Trunc(T + e), x2 = Trunc(R - e), y2 = Trunc(B - e);
  const uint32_t top = ShadedFaceColor(shape, f, presentation, slide, 1638);
  const uint32_t left = ShadedFaceColor(shape, f, presentation, slide, 2949);
  const uint32_t right = ShadedFaceColor(shape, f, presentation, slide, -9830);
  const uint32_t bottom = ShadedFaceColor(shape, f, presentation, slide, -4915);
  const Point2D lt(L, T), rt(R, T), rb(R, B), lb(L, B);
  const Point2D i1(x1, y1), i2(x2, y1), i3(x2, y2), i4(x1, y2);
  auto list = std::make_unique<PathList>();
  list->AddPath(Face({i1, i2, i3, i4}, f, nullptr));
  list->AddPath(Face({lt, rt, i2, i1}, f, &top));
  list->AddPath(Face({lt, i1, i4, lb}, f, &left));
  list->AddPath(Face({rt, rb, i3, i2}, f, &right));
  list->AddPath(Face({i4, i3, rb, lb}, f, &bottom));
  list->AddPath(Edges({lt, lb, rb, rt, lt}));
  list->AddPath(Edges({i1, i2, i3, i4, i1}));
  list->AddPath(Edges({lt, i1}));
  list->AddPath(Edges({rt, i2}));
  list->AddPath(Edges({rb, i3}));
  list->AddPath(Edges({lb, i4}));
  return list;
}

}  // namespace preset
