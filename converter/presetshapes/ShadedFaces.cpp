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

namespace {}  // namespace

namespace preset {

// The modulo joins the last corner to the first, so callers list each corner once. Edges get flag
// 0 and stay unstroked, because neighbouring faces share them and NewEdges draws the lines. A null
// shade sets no fill of its own on the path.
std::unique_ptr<Path> NewFace(const std::vector<Point2D>& corners, const uint32_t* shade) {
  auto path = NewPath(true, true);
  for (size_t i = 0; i < corners.size(); ++i)
    AddLine(*path, corners[i], corners[(i + 1) % corners.size()], 0);
  if (shade) path->SetFill(ColorFill(*shade));
  return path;
}

// Leaves the line open; a caller that wants a ring repeats the first point at the end. Writing the
// test as i + 1 < size keeps an empty list from wrapping round.
std::unique_ptr<Path> NewEdges(const std::vector<Point2D>& points) {
  auto path = NewPath(false, true);
  for (size_t i = 0; i + 1 < points.size(); ++i) AddLine(*path, points[i], points[i + 1]);
  return path;
}

// Both arrays hold four corners clockwise from the top left, and shades is null or holds four
// colours in the order top, left, right, bottom. Faces go in before the rings and the corner
// lines, so that no face covers a line.
void AddBevels(PathList& list, const Point2D outer[4], const Point2D inner[4], const uint32_t* shades) {
  const Point2D *o = outer, *i = inner;
  list.AddPath(NewFace({o[0], o[1], i[1], i[0]}, shades ? &shades[0] : nullptr));
  list.AddPath(NewFace({o[0], i[0], i[3], o[3]}, shades ? &shades[1] : nullptr));
  list.AddPath(NewFace({o[1], o[2], i[2], i[1]}, shades ? &shades[2] : nullptr));
  list.AddPath(NewFace({i[3], i[2], o[2], o[3]}, shades ? &shades[3] : nullptr));
  list.AddPath(NewEdges({o[0], o[3], o[2], o[1], o[0]}));
  list.AddPath(NewEdges({i[0], i[1], i[2], i[3], i[0]}));
  for (int k = 0; k < 4; ++k) list.AddPath(NewEdges({o[k], i[k]}));
}

std::unique_ptr<PathList> DrawCube(const Shape& shape, const PresetFrame& f, const Presentation* presentation,
                                   const Slide* slide) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const int64_t a = PresetGeometry::Adjust(shape, 1, 5400);
  // The depth is a share of the side that is shorter in magnitude, with that side's sign kept.
  const int64_t d = MulDiv(a, std::llabs(H) <= std::llabs(W) ? H : W, kSpace);
  const uint32_t top = ShadedFaceColor(shape, f, presentation, slide, 2293);
  const uint32_t side = ShadedFaceColor(shape, f, presentation, slide, -6553);
  auto list = std::make_unique<PathList>();
  // With a box of 4000 by 4000 at the origin and d = 1000, the front face spans (0, 1000) to
  // (3000, 4000), and the other two faces lean up and right to (4000, 0). The front gets no shade.
  list->AddPath(NewFace({Pt(L, T + d), Pt(R - d, T + d), Pt(R - d, B), Pt(L, B)}, nullptr));
  list->AddPath(NewFace({Pt(L, T + d), Pt(L + d, T), Pt(R, T), Pt(R - d, T + d)}, f.filled ? &top : nullptr));
  list->AddPath(
      NewFace({Pt(R - d, T + d), Pt(R, T), Pt(R, B - d), Pt(R - d, B)}, f.filled ? &side : nullptr));
  // The silhouette comes first; the two paths after it add the three inner edges that meet at the
  // front's upper right corner.
  list->AddPath(
      NewEdges({Pt(L + d, T), Pt(R, T), Pt(R, B - d), Pt(R - d, B), Pt(L, B), Pt(L, T + d), Pt(L + d, T)}));
  list->AddPath(NewEdges({Pt(L, T + d), Pt(R - d, T + d), Pt(R, T)}));
  list->AddPath(NewEdges({Pt(R - d, T + d), Pt(R - d, B)}));
  return list;
}

std::unique_ptr<PathList> DrawFoldedCorner(const Shape& shape, const PresetFrame& f,
                                           const Presentation* presentation, const Slide* slide) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom;
  const int64_t a = PresetGeometry::Adjust(shape, 1, 18900);
  // The fold line runs from (R, ya) to (xa, B), and the sheet's lower right corner is cut off
  // along it.
  const int64_t xa = L + Scale(a, f.Width()), ya = T + Scale(a, f.Height());
  const uint32_t shade = ShadedFaceColor(shape, f, presentation, slide, -4915);
  auto list = std::make_unique<PathList>();
  auto body = NewPath(true, true);
  AddPolygon(*body, {Pt(L, T), Pt(R, T), Pt(R, ya), Pt(xa, B), Pt(L, B)});
  list->AddPath(std::move(body));
  const double dx = double(R - xa), dy = double(B - ya);
  // With xa = ya = 7000 and R = B = 8000, the control point is (7427, 7256) and e is (7254, 7034).
  // The flap thus lies on the sheet's side of the fold line and has to be added after the body to
  // be seen.
  const Point2D control(Trunc(xa + 0.427 * dx), Trunc(ya + 0.256 * dy));
  const Point2D e(Trunc(xa + 0.254 * dx), Trunc(ya + 0.034 * dy));
  auto fold = NewPath(true, true);
  AddQuad(*fold, Pt(R, ya), control, e);
  AddLine(*fold, e, Pt(xa, B));
  AddLine(*fold, Pt(xa, B), Pt(R, ya));
  if (f.filled) fold->SetFill(ColorFill(shade));
  list->AddPath(std::move(fold));
  return list;
}

std::unique_ptr<PathList> DrawBevel(const Shape& shape, const PresetFrame& f,
                                    const Presentation* presentation, const Slide* slide) {
  const double L = f.left, T = f.top, R = f.right, B = f.bottom;
  const double adjust = PresetGeometry::Adjust(shape, 1, 2400);
  // The rim takes its width from the shorter side, so it is equally wide on all four sides.
  const double e = adjust * double(std::min(f.Width(), f.Height())) * kPerSpace;
  const double x1 = Trunc(L + e), y1 = Trunc(T + e), x2 = Trunc(R - e), y2 = Trunc(B - e);
  // Lit from the top left: top, left, right, bottom.
  const uint32_t shades[4] = {ShadedFaceColor(shape, f, presentation, slide, 1638),
                              ShadedFaceColor(shape, f, presentation, slide, 2949),
                              ShadedFaceColor(shape, f, presentation, slide, -9830),
                              ShadedFaceColor(shape, f, presentation, slide, -4915)};
  // Inner and outer corners must keep the same order, since AddBevels pairs them by index.
  const Point2D outer[4] = {Point2D(L, T), Point2D(R, T), Point2D(R, B), Point2D(L, B)};
  const Point2D inner[4] = {Point2D(x1, y1), Point2D(x2, y1), Point2D(x2, y2), Point2D(x1, y2)};
  auto list = std::make_unique<PathList>();
  list->AddPath(NewFace({inner[0], inner[1], inner[2], inner[3]}, nullptr));
  // The shades are worked out in either case but handed on only for a filled shape.
  AddBevels(*list, outer, inner, f.filled ? shades : nullptr);
  return list;
}

}  // namespace preset
