/*
 * Draws connectors and passes the other preset types listed here on to their own drawers.
 * DrawMorePresetShapes picks a drawer by type number. For a connector, DrawConnector lays down the
 * line first, either from the corner list of BentCorners or from the quarter arcs of DrawCurved,
 * and adds the heads to the list afterwards. A head needs its tip and a point it comes from:
 * BentCorners supplies both directly, while for a curve the second point is searched along the end
 * segments, so these must exist by then.
 */
#include <cstdlib>
#include <vector>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

// One quarter arc of a curved connector: radii from the signed extents,
// turning by the sign test (or its opposite).
void ConnectorArc(Path& path, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t cx, int64_t cy,
                  int64_t dx, int64_t dy, bool opposite) {
  // With both extents positive, s is false, which AddEllipticArc draws clockwise. Changing the
  // sign of one extent mirrors the piece, so the turn has to flip with it; changing both leaves it
  // as it was.
  const bool s = (dx < 0) != (dy < 0);
  PresetGeometry::AddEllipticArc(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2), int32_t(cx), int32_t(cy),
                                 double(std::llabs(dx)), double(std::llabs(dy)), path, opposite ? !s : s,
                                 nullptr, nullptr, false, true);
}

void DrawCurved(int type, const Shape& shape, const PresetFrame& f, Path& path) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const int64_t a1 = PresetGeometry::Adjust(shape, 1, 10800), a2 = PresetGeometry::Adjust(shape, 2, 10800);
  const int64_t a3 = PresetGeometry::Adjust(shape, 3, 10800);
  const int64_t x1 = L + Scale(a1, W), y1 = T + Scale(a2, H), x3 = L + Scale(a3, W);
  if (type == 37) {
    // A single clockwise quarter turn about the lower left corner: the line leaves the start
    // horizontally and reaches the end vertically.
    PresetGeometry::AddEllipticArc(int32_t(L), int32_t(T), int32_t(R), int32_t(B), int32_t(L), int32_t(B),
                                   double(W), double(H), path, false, nullptr, nullptr, false, true);
  } else if (type == 38) {
    // Two arcs meet at (x1, ym) and turn opposite ways to form an S. Only the horizontal extents
    // are tested for their sign: an x1 left of L turns the first arc the other way.
    const int64_t ym = (T + B) / 2;
    PresetGeometry::AddEllipticArc(int32_t(L), int32_t(T), int32_t(x1), int32_t(ym), int32_t(L), int32_t(ym),
                                   double(std::llabs(x1 - L)), double(ym - T), path, x1 - L < 0, nullptr,
                                   nullptr, false, true);
    PresetGeometry::AddEllipticArc(int32_t(x1), int32_t(ym), int32_t(R), int32_t(B), int32_t(R), int32_t(ym),
                                   double(std::llabs(R - x1)), double(B - ym), path, !(R - x1 < 0), nullptr,
                                   nullptr, false, true);
  } else if (type == 39) {
    // The joints lie halfway between T and y1 and halfway between x1 and R. The arcs on either
    // side of a joint have their centres on one line through it, so the curve passes without a
    // kink.
    const int64_t ym = (T + y1) / 2, xm = (x1 + R) / 2;
    ConnectorArc(path, L, T, x1, ym, L, ym, x1 - L, ym - T, false);
    ConnectorArc(path, x1, ym, xm, y1, xm, ym, xm - x1, y1 - ym, true);
    ConnectorArc(path, xm, y1, R, B, xm, B, R - xm, B - y1, false);
  } else {
    const int64_t ym1 = (T + y1) / 2, ym2 = (y1 + B) / 2;
    // The two adjust values are scaled as one sum, with one truncation.
    const int64_t xm = (Scale(a1 + a3, W) + 2 * L) / 2;
    ConnectorArc(path, L, T, x1, ym1, L, ym1, x1 - L, ym1 - T, false);
    ConnectorArc(path, x1, ym1, xm, y1, xm, ym1, xm - x1, y1 - ym1, true);
    ConnectorArc(path, xm, y1, x3, ym2, xm, ym2, x3 - xm, ym2 - y1, false);
    ConnectorArc(path, x3, ym2, R, B, R, ym2, R - x3, B - ym2, true);
  }
}

// Corners of a straight or bent connector, and where its heads point from.
std::vector<Point2D> BentCorners(int type, const Shape& shape, const PresetFrame& f, LineEndPoints& ends) {
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const int64_t x1 = L + Scale(PresetGeometry::Adjust(shape, 1, 10800), W);
  const int64_t y1 = T + Scale(PresetGeometry::Adjust(shape, 2, 10800), H);
  const int64_t x3 = L + Scale(PresetGeometry::Adjust(shape, 3, 10800), W);
  // The tips are the same for all types; each case sets the from points to the corners next to
  // them, so that a head lies along the first or last piece.
  ends.endTip = Pt(R, B), ends.startTip = Pt(L, T);
  switch (type) {
    case 33:
      ends.endFrom = ends.startFrom = Pt(R, T);
      return {Pt(L, T), Pt(R, T), Pt(R, B)};
    case 34:
      ends.endFrom = Pt(x1, B), ends.startFrom = Pt(x1, T);
      return {Pt(L, T), Pt(x1, T), Pt(x1, B), Pt(R, B)};
    case 35:
      ends.endFrom = Pt(R, y1), ends.startFrom = Pt(x1, T);
      return {Pt(L, T), Pt(x1, T), Pt(x1, y1), Pt(R, y1), Pt(R, B)};
    case 36:
      ends.endFrom = Pt(x3, B), ends.startFrom = Pt(x1, T);
      return {Pt(L, T), Pt(x1, T), Pt(x1, y1), Pt(x3, y1), Pt(x3, B), Pt(R, B)};
    // Types 20 and 32 arrive here: one straight line, each head pointing away from the opposite
    // end.
    default:
      ends.endFrom = Pt(L, T), ends.startFrom = Pt(R, B);
      return {Pt(L, T), Pt(R, B)};
  }
}

}  // namespace

namespace preset {

std::unique_ptr<PathList> DrawConnector(int type, const Shape& shape, const PresetFrame& f) {
  auto list = std::make_unique<PathList>();
  auto path = NewPath(true, true);
  // This reference is still used after the path has moved into the list. The move hands over the
  // pointer, so the Path itself stays where it is.
  Path& line = *path;
  LineEndPoints e;
  if (type >= 37 && type <= 40) {
    DrawCurved(type, shape, f, line);
    e.endTip = e.endFrom = Pt(f.right, f.bottom), e.startTip = e.startFrom = Pt(f.left, f.top);
  } else {
    const std::vector<Point2D> corners = BentCorners(type, shape, f, e);
    // The last corner is not joined to the first, so the connector stays open.
    for (size_t i = 0; i + 1 < corners.size(); ++i) AddLine(line, corners[i], corners[i + 1]);
  }
  list->AddPath(std::move(path));
  const LineEnds ends = PresetGeometry::ReadLineEnds(shape, f.presentation, f.slide);
  // A curve whose radii are all zero has no segments, as type 37 in a frame without width and
  // height. The test keeps back() and front() off an empty vector, and the from points then stay
  // on the tips.
  if (type >= 37 && type <= 40 && !line.GetSegments().empty()) {
    line.GetSegments().back()->FindPointAtDistance(e.endTip.GetX(), e.endTip.GetY(), ends.end.length,
                                                   e.endFrom, true);
    line.GetSegments().front()->FindPointAtDistance(e.startTip.GetX(), e.startTip.GetY(), ends.start.length,
                                                    e.startFrom, false);
  }
  DrawLineEndHeads(e, ends, *list);
  return list;
}

}  // namespace preset

// Returns null for a type without a case, so the caller has to test the result.
std::unique_ptr<PathList> PresetGeometry::DrawMorePresetShapes(int type, Shape& shape,
                                                               const Presentation* presentation,
                                                               const Slide* slide) {
  // The frame is worked out only for a type that is drawn.
  auto frame = [&] { return MakeFrame(shape, presentation, slide); };
  switch (type) {
    case 2:
    case 116:
    case 176:
      return DrawRoundRectangle(type, shape, frame());
    // Types 20 and 32 become straight lines, 33 to 36 bent ones and 37 to 40 curves.
    case 20:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
      return DrawConnector(type, shape, frame());
    case 22:
    case 132:
      return DrawCan(type, shape, presentation, slide, frame());
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
    case 178:
    case 179:
    case 180:
    case 181:
      return DrawLineCallout(type, shape, frame());
    case 63:
      return DrawEllipseWedgeCallout(shape, frame());
    case 71:
    case 72:
      return DrawIrregularSeal(type, frame());
    case 91:
      return DrawBentArrow(shape, frame());
    case 93:
      return DrawStripedRightArrow(shape, frame());
    case 99:
      return DrawCircularArrow(shape, frame());
    case 100:
      return DrawNamedShape(shape, presentation);
    case 101:
      return DrawUturnArrow(frame());
    case 102:
    case 103:
    case 104:
    case 105:
      return DrawCurvedArrow(type, shape, presentation, slide, frame());
    case 122:
    case 130:
    case 131:
    case 133:
    case 134:
    case 135:
      return DrawCurvedFlowchart(type, frame());
    default:
      return nullptr;
  }
}
