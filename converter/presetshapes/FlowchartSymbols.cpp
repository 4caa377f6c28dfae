/*
 * Draws flowchart symbols from fixed fractions of the frame. DrawFlowchartSymbol turns the frame
 * into a Box and picks the figure by type: most are one polygon, while the single and stacked
 * pages share DocumentWave for their lower edge. The stacked pages put their fills in the list
 * first and the edges after them, so that a fill does not cover an edge.
 */
#include <vector>

#include "converter/presetshapes/FigureHelpers.h"
#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"

using namespace preset;
using namespace preset::figure;

namespace {

// Fractions of the box, truncated where each point is made.
struct Box {
  double L, T, R, B, W, H;
  // With L = 10 and W = 100, X(0.191) is 29.1, truncated to 29.
  double X(double f) const { return Trunc(L + f * W); }
  double Y(double f) const { return Trunc(T + f * H); }
};

std::unique_ptr<PathList> Polygon(const std::vector<Point2D>& corners) {
  auto path = NewPath(true, true);
  AddPolygon(*path, corners);
  return ListOf(std::move(path));
}

// The document's wavy lower edge: two quadratic curves from (R, 0.8) of
// the page to (L, 0.93), over a page with the given origin and size.
void DocumentWave(Path& path, double L, double R, double top, double W, double H, std::uint8_t flags) {
  auto X = [&](double f) { return Trunc(L + f * W); };
  auto Y = [&](double f) { return Trunc(top + f * H); };
  // Both curves use this one truncated point, so they join without a gap. The wave starts and ends
  // at truncated positions too, and callers must compute their adjoining corners the same way.
  const Point2D mid(X(0.54), Y(0.916));
  AddQuad(path, Point2D(Trunc(R), Y(0.8)), Point2D(X(0.775), Y(0.8)), mid, flags);
  AddQuad(path, mid, Point2D(X(0.3), Y(1.05)), Point2D(L, Y(0.93)), flags);
}

std::unique_ptr<PathList> Document(const Box& b) {
  auto path = NewPath(true, true);
  AddLines(*path, {Point2D(b.L, b.T), Point2D(b.R, b.T), Point2D(b.R, b.Y(0.8))});
  DocumentWave(*path, b.L, b.R, b.T, b.W, b.H, PathSegment::kStroked);
  AddLine(*path, Point2D(b.L, b.Y(0.93)), Point2D(b.L, b.T));
  return ListOf(std::move(path));
}

// Three stacked pages: filled pages without edges, back to front, then the
// edges laid over them.
std::unique_ptr<PathList> Multidocument(const Box& b) {
  // Each page sits dx further left and dy lower than the one behind it. In a 100 by 100 box dx is
  // 7 and dy 8.5, which leaves pages of 86 by 83 with the front one starting 17 below the top.
  const double L = b.L, T = b.T, R = b.R, dx = 0.07 * b.W, dy = 0.085 * b.H;
  const double w = b.W - 2 * dx, h = b.H - 2 * dy, front = T + 2 * dy;
  auto P = [](double x, double y) { return TruncPt(x, y); };
  auto list = std::make_unique<PathList>();
  auto page = [&](std::vector<Point2D> corners) {
    auto path = NewPath(true, true);
    // The remainder leads the last corner back to the first, and the zero flags leave the edges
    // unstroked.
    for (size_t i = 0; i < corners.size(); ++i)
      AddLine(*path, corners[i], corners[(i + 1) % corners.size()], 0);
    list->AddPath(std::move(path));
  };
  // Only the strip that shows above and to the right of the next page is filled, hence six corners
  // instead of four.
  page({P(L + 2 * dx, T), P(R, T), P(R, T + 0.8 * h), P(R - dx, T + 0.8 * h), P(R - dx, T + dy),
        P(L + 2 * dx, T + dy)});
  page({P(L + dx, T + dy), P(R - dx, T + dy), P(R - dx, T + dy + 0.8 * h), P(R - 2 * dx, T + dy + 0.8 * h),
        P(R - 2 * dx, T + 2 * dy), P(L + dx, T + 2 * dy)});
  // These match the first and last points of DocumentWave for the front page; a different rounding
  // would open the outline.
  const Point2D frontCorner = P(R - 2 * dx, front + 0.8 * h), frontEnd = P(L, front + 0.93 * h);
  auto frontPage = NewPath(true, true);
  AddLines(*frontPage, {P(L, front), P(R - 2 * dx, front), frontCorner}, 0);
  DocumentWave(*frontPage, L, R - 2 * dx, front, w, h, 0);
  AddLine(*frontPage, frontEnd, P(L, front), 0);
  list->AddPath(std::move(frontPage));

  // One closed line round the whole stack, with steps where a page juts out.
  auto outline = NewPath(false, true);
  AddLines(*outline, {P(L + 2 * dx, T), P(R, T), P(R, T + 0.8 * h), P(R - dx, T + 0.8 * h),
                      P(R - dx, T + dy + 0.8 * h), P(R - 2 * dx, T + dy + 0.8 * h), frontCorner});
  DocumentWave(*outline, L, R - 2 * dx, front, w, h, PathSegment::kStroked);
  AddLines(*outline, {frontEnd, P(L, front), P(L + dx, front), P(L + dx, T + dy), P(L + 2 * dx, T + dy),
                      P(L + 2 * dx, T)});
  list->AddPath(std::move(outline));
  auto over = [&](std::initializer_list<Point2D> points) {
    auto path = NewPath(false, true);
    AddLines(*path, points);
    list->AddPath(std::move(path));
  };
  // Adds just the parts of the front page's top and right edges that the outline has not drawn;
  // the next call does so for the middle page.
  over({P(L + dx, front), P(R - 2 * dx, front), P(R - 2 * dx, T + dy + 0.8 * h)});
  over({P(L + 2 * dx, T + dy), P(R - dx, T + dy), P(R - dx, T + 0.8 * h)});
  return list;
}

}  // namespace

namespace preset {

std::unique_ptr<PathList> DrawFlowchartSymbol(int type, const PresetFrame& f) {
  const Box b{double(f.left),   double(f.top),     double(f.right),
              double(f.bottom), double(f.Width()), double(f.Height())};
  const double L = b.L, T = b.T, R = b.R, B = b.B;
  // The sum is taken in 64 bits because two large 32-bit edges could overflow.
  const double cx = double((int64_t(f.left) + f.right) / 2), cy = double((int64_t(f.top) + f.bottom) / 2);
  using P = Point2D;
  switch (type) {
    case 114:
      return Document(b);
    case 115:
      return Multidocument(b);
    case 118:
      return Polygon({P(L, b.Y(0.216)), P(R, T), P(R, B), P(L, B)});
    case 121:
      return Polygon({P(b.X(0.191), T), P(R, T), P(R, B), P(L, B), P(L, b.Y(0.2))});
    case 125:
      // The bottom corners follow in the same left-to-right order as the top ones, so two sides
      // cross in the middle and form an hourglass.
      return Polygon({P(L, T), P(R, T), P(L, B), P(R, B)});
    case 126: {
      auto list = Polygon({P(cx, T), P(L, cy), P(cx, B), P(R, cy)});
      // The bar is a path of its own, apart from the diamond's outline.
      auto bar = NewPath(false, true);
      AddLine(*bar, P(L, cy), P(R, cy));
      list->AddPath(std::move(bar));
      return list;
    }
    default:
      // A type without a case also gets this five-cornered figure pointing down, so the result is
      // not null.
      return Polygon({P(L, T), P(R, T), P(R, b.Y(0.807)), P(cx, B), P(L, b.Y(0.807))});
  }
}

}  // namespace preset
