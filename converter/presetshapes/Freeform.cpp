/*
 * Draws a freeform from two arrays of the shape: vertices, and a table of 16-bit commands that
 * says how to join them. DrawCurvedLine maps the vertices into the draw rectangle, then alternates
 * between CollectFigure, which gathers one figure's commands, and DrawFigure, which uses up
 * vertices for them. The table position pos and the vertex index k carry over from figure to
 * figure, so the figures must be handled in order. The line ends come last and look at the vertex
 * list as a whole.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/presetshapes/PresetProperties.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

constexpr uint16_t kEnd = 0x8000;
constexpr uint16_t kClose = 0x6001;
constexpr uint16_t kMoveTo = 0x4000;
constexpr uint16_t kCurveToHigh = 0x20;

// Returns null both for a property that is absent and for one that is not complex, so callers need
// a single test.
std::unique_ptr<IMSOArray> ArrayOf(const Shape& shape, uint16_t id) {
  const HashTable* table = shape.GetPropertyTable();
  const HashTableEntry* e = table ? table->GetEntry(id) : nullptr;
  if (!e || !e->IsComplex()) return nullptr;
  return std::make_unique<IMSOArray>(*e);
}

bool SameTruncated(const Point2D& a, const Point2D& b) {
  return Trunc(a.GetX()) == Trunc(b.GetX()) && Trunc(a.GetY()) == Trunc(b.GetY());
}
Point2D Truncated(const Point2D& p) { return Point2D(Trunc(p.GetX()), Trunc(p.GetY())); }

std::vector<Point2D> MapVertices(const Shape& shape, const IMSOArray& vertices, const PresetFrame& f) {
  uint32_t geoRight = 21600, geoBottom = 21600;
  shape.GetProperty(kGeoRightProperty, geoRight);
  shape.GetProperty(kGeoBottomProperty, geoBottom);
  // The count a file claims is held against the bytes it supplies.
  const size_t n = std::min<size_t>(vertices.GetCount(), vertices.GetElements().size() / 4);
  std::vector<Point2D> points;
  points.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // Coordinates are signed 16-bit values, so a vertex may lie left of or above the frame.
    const double vx = int16_t(vertices.GetUInt16At(4 * i)), vy = int16_t(vertices.GetUInt16At(4 * i + 2));
    // For a frame 200 wide starting at 10, a vertex at 10800 of 21600 lands at 110. A zero extent
    // puts the vertices on the frame's edge instead of dividing by zero.
    const double x = geoRight == 0 ? f.left : f.left + double(f.Width()) * vx / int32_t(geoRight);
    const double y = geoBottom == 0 ? f.top : f.top + double(f.Height()) * vy / int32_t(geoBottom);
    points.emplace_back(x, y);
  }
  return points;
}

// One figure's drawing commands: those between two move-tos, the vertex
// markers that precede each of them dropped. Returns false at the table's
// end.
bool CollectFigure(const IMSOArray& segments, size_t count, size_t& pos, bool& firstMove,
                   std::vector<uint16_t>& commands) {
  while (pos < count) {
    // The position moves on before the command is examined, so a move-to that ends this figure is
    // already behind the next call.
    const uint16_t c = segments.GetUInt16At(2 * pos++);
    if (c == kEnd) return false;
    // Nothing is recorded for a close command, because DrawFigure closes each figure itself.
    if (c == kClose) continue;
    if (c == kMoveTo) {
      // The first move-to opens the first figure and ends none. The flag belongs to the caller, so
      // this happens once per table.
      if (firstMove) {
        firstMove = false;
        continue;
      }
      return true;
    }
    commands.push_back(c);
  }
  return false;  // a table without its end command ends with it
}

void DrawFigure(const std::vector<uint16_t>& commands, const std::vector<Point2D>& p, size_t& k, Path& path) {
  const size_t n = p.size();
  // The caller must ensure that k is a valid index. On return k is the last vertex used, not the
  // one after it.
  const Point2D start = Truncated(p[k]);
  // Entries are taken in pairs and only the second of each pair is acted on.
  for (size_t i = 1; i < commands.size(); i += 2) {
    const uint16_t c = commands[i];
    if ((c >> 8) == kCurveToHigh) {
      // A curve needs three vertices beyond the current one; if the list runs short, the figure
      // stops here.
      if (k + 3 >= n) break;
      path.AddSegment(
          std::make_unique<CubicBezier>(p[k], p[k + 1], p[k + 2], p[k + 3], PathSegment::kStroked));
      k += 3;
      continue;
    }
    // The low byte counts lines: 0x0003 draws three and moves k on by three. A line whose ends
    // truncate to the same point is left out, but its vertex is still used up.
    for (int r = 0; r < (c & 0xFF) && k + 1 < n; ++r, ++k)
      if (!SameTruncated(p[k + 1], p[k])) AddLine(path, p[k], p[k + 1]);
  }
  // This edge closes the figure without being stroked, so an open freeform shows no extra line.
  if (!SameTruncated(p[k], start)) AddLine(path, p[k], start, 0);
}

void DrawFreeformEnds(const Shape& shape, const Presentation* presentation, const Slide* slide,
                      const std::vector<Point2D>& p, PathList& list) {
  LineEnds ends = PresetGeometry::ReadLineEnds(shape, presentation, slide);
  const size_t n = p.size();
  if (n < 2) return;
  const Point2D first = Truncated(p[0]), last = Truncated(p[n - 1]);
  // The direction comes from the nearest vertex that differs after truncation, since a coincident
  // one gives none. If all coincide, no start head is drawn.
  for (size_t i = 1; i < n; ++i) {
    if (SameTruncated(p[i], p[0])) continue;
    const Point2D from = Truncated(p[i]);
    PresetGeometry::DrawArrowhead(Int32(first.GetX()), Int32(first.GetY()), Int32(from.GetX()),
                                  Int32(from.GetY()), ends.startKind, ends.start, ends.color.get(), list);
    break;
  }
  Point2D from = first;
  // Runs from n - 2 down to 1. Vertex 0 need not be tested, as it is already the fallback.
  for (size_t i = n - 1; i-- > 1;)
    if (!SameTruncated(p[i], p[n - 1])) {
      from = Truncated(p[i]);
      break;
    }
  PresetGeometry::DrawArrowhead(Int32(last.GetX()), Int32(last.GetY()), Int32(from.GetX()),
                                Int32(from.GetY()), ends.endKind, ends.end, ends.color.get(), list);
}

}  // namespace

std::unique_ptr<PathList> PresetGeometry::DrawCurvedLine(Shape& shape, const Presentation* presentation,
                                                         const Slide* slide) {
  // The freeform maps its vertices into the plain draw rectangle: a
  // background freeform is not scaled back.
  PresetFrame f;
  const ShapeRect r = shape.GetDrawRect(presentation && presentation->slideMovieMode);
  f.left = r.left, f.top = r.top, f.right = r.right, f.bottom = r.bottom;
  auto vertices = ArrayOf(shape, kVerticesProperty);
  auto segments = ArrayOf(shape, kSegmentInfoProperty);
  if (!vertices || !segments) return nullptr;
  const std::vector<Point2D> p = MapVertices(shape, *vertices, f);
  // An empty list must stop here, because the steps below read its first and last vertex.
  if (p.empty()) return nullptr;
  const size_t count = std::min<size_t>(segments->GetCount(), segments->GetElements().size() / 2);
  auto list = std::make_unique<PathList>();
  size_t pos = 0, k = 0;
  bool firstMove = true, more = true;
  // Every figure but the last consumes a move-to, so the loop ends within
  // the segment table's length.
  while (more && k < p.size()) {
    std::vector<uint16_t> commands;
    more = CollectFigure(*segments, count, pos, firstMove, commands);
    auto path = NewPath(true, true);
    DrawFigure(commands, p, k, *path);
    // Steps from the figure's last vertex to the first of the next. A figure of three lines
    // starting at vertex 0 leaves k at 3, and the next one starts at 4.
    ++k;
    list->AddPath(std::move(path));
  }
  DrawFreeformEnds(shape, presentation, slide, p, *list);
  return list;
}
