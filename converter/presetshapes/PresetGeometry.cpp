/*
 * Turns a numeric preset shape type into a list of outline paths laid out in the shape's draw
 * rectangle. DrawPresetShape gathers the rectangle and fill state into a PresetFrame through
 * MakeFrame, then switches on the type. Straight-edged shapes are worked out here as corner lists,
 * which PolygonList closes into one filled path, while the other types go to drawers declared
 * elsewhere. Adjust values are in 21600ths and become whole coordinates through Scale, which
 * truncates toward zero. Types without a case of their own end in DrawMorePresetShapes.
 */
#include "converter/presetshapes/PresetGeometry.h"

#include <cmath>
#include <vector>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetProperties.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"

using namespace preset;

namespace {

constexpr uint32_t kFilledBit = 0x10;
constexpr int kPictureFrame = 75;
constexpr int kTextTypeOther = 4;

// Looks up the shape on the slide's master that has the same text type. Both kinds of master are
// searched by the same id, and the title master counts only when no main master is found. The
// result is null without a presentation, slide, master or text box.
const Shape* FindMasterPlaceholder(const Shape& shape, const Presentation* presentation, const Slide* slide) {
  if (!presentation || !slide) return nullptr;
  const int32_t masterId = int32_t(slide->GetMasterId());
  MasterSlide* title = presentation->FindTitleMasterSlide(masterId);
  MasterSlide* main = presentation->FindMasterSlide(masterId);
  Slide* master = main ? static_cast<Slide*>(main) : static_cast<Slide*>(title);
  const TextBox* text = shape.GetTextBox();
  if (!master || !text || text->GetTextType() == kTextTypeOther) return nullptr;
  return master->FindShapeByTextType(text->GetTextType());
}

// The rectangle family and its flowchart twins: four corners from two
// insets and a step.
void DrawRectangleFamily(int type, const Shape& shape, const PresetFrame& f, PathList& list) {
  // Only types 7 and 8 use the adjust value; the other types have fixed insets or none.
  int64_t adjust = PresetGeometry::Adjust(shape, 1, 5400);
  // Exactly half would make both bottom corners of type 8 meet. At width 100, 10800 puts both at
  // 50, while 10799 scales to 49 and leaves them at 49 and 51.
  if (adjust == 10800) adjust = 10799;
  int64_t a = 0, b = 0, k = 0;
  switch (type) {
    case 4:
    case 110:
      a = b = 10800, k = 1;
      break;
    case 7:
      a = adjust == 21600 ? 21799 : adjust;
      break;
    case 8:
      b = adjust;
      break;
    case 111:
      a = 4336;
      break;
    case 119:
      b = 4336;
      break;
    default:
      break;
  }
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  const int64_t half = H / 2;
  // c insets the bottom right corner and e the bottom left one. Type 7 repeats its top inset at
  // the bottom right, which slants both sides the same way; type 8 insets both bottom corners,
  // which narrows the bottom edge.
  const int64_t c = (type == 7 || type == 111) ? a : b;
  const int64_t e = (type == 8 || type == 119) ? b : 0;
  auto path = NewPath(true, true);
  // With all insets and k at zero this is the plain rectangle. For type 4, k = 1 drops the right
  // corner and lifts the left one by half the height: a 200 by 100 frame at the origin gives
  // (100,0), (200,50), (100,100), (0,50).
  AddPolygon(*path, {Pt(L + Scale(a, W), T), Pt(R, T + k * half), Pt(R - Scale(c, W), B),
                     Pt(L + Scale(e, W), B - k * half)});
  list.AddPath(std::move(path));
  // Each bar becomes a separate unfilled path, so the outline stays the only filled figure in the
  // list.
  auto bar = [&](const Point2D& p, const Point2D& q) {
    auto line = NewPath(false, true);
    AddLine(*line, p, q);
    list.AddPath(std::move(line));
  };
  if (type == 112) {
    const double x1 = Trunc(L + 0.123 * W), x2 = Trunc(R - 0.123 * W);
    bar(Point2D(x1, T), Point2D(x1, B));
    bar(Point2D(x2, T), Point2D(x2, B));
  } else if (type == 113) {
    const double x = Trunc(L + 0.2 * W), y = Trunc(T + 0.2 * H);
    bar(Point2D(x, T), Point2D(x, B));
    bar(Point2D(L, y), Point2D(R, y));
  }
}

// The adjust value places the apex along the top edge for type 5 only. Type 6 pins it to the left
// edge, giving a right angle there, and types 127 and 128 centre it, the latter pointing down. The
// value is not limited, so one outside 0..21600 puts the apex outside the frame.
std::vector<Point2D> TriangleCorners(int type, const Shape& shape, const PresetFrame& f) {
  int64_t a = PresetGeometry::Adjust(shape, 1, 10800);
  if (type == 6) a = 0;
  if (type == 127 || type == 128) a = 10800;
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width();
  if (type == 128) return {Pt(L, T), Pt(L + Scale(10800, W), B), Pt(R, T)};
  return {Pt(L, B), Pt(L + Scale(a, W), T), Pt(R, B)};
}

// The inset of the slanted sides is a share of the width alone, so the height does not affect it.
// Type 117 has a fixed inset, and only type 9 reads the adjust value.
std::vector<Point2D> HexagonCorners(int type, const Shape& shape, const PresetFrame& f) {
  int64_t a = 4350;
  if (type == 9) {
    a = PresetGeometry::Adjust(shape, 1, 5400);
    if (a == 10800) a = 10799;
  }
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, d = Scale(a, f.Width()), cy = (T + B) / 2;
  return {Pt(L, cy), Pt(L + d, T), Pt(R - d, T), Pt(R, cy), Pt(R - d, B), Pt(L + d, B)};
}

std::vector<Point2D> OctagonCorners(const Shape& shape, const PresetFrame& f) {
  int64_t a = PresetGeometry::Adjust(shape, 1, 5400);
  if (a == 10800) a = 10799;
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  // The shorter side sets the cut for both axes, which keeps the cut corners at 45 degrees. A 200
  // by 100 frame with 5400 cuts 25 units each way.
  const int64_t d = Scale(a, W < H ? W : H);
  // Both branches give the same eight points; only the starting corner and the direction differ.
  // Wide and square frames run clockwise from the left edge, tall ones counter-clockwise from the
  // top.
  if (W >= H)
    return {Pt(L, T + d), Pt(L + d, T), Pt(R - d, T), Pt(R, T + d),
            Pt(R, B - d), Pt(R - d, B), Pt(L + d, B), Pt(L, B - d)};
  return {Pt(L + d, T), Pt(L, T + d), Pt(L, B - d), Pt(L + d, B),
          Pt(R - d, B), Pt(R, B - d), Pt(R, T + d), Pt(R - d, T)};
}

std::vector<Point2D> PlusCorners(const Shape& shape, const PresetFrame& f) {
  const int64_t a = PresetGeometry::Adjust(shape, 1, 5400);
  const int64_t L = f.left, T = f.top, R = f.right, B = f.bottom, W = f.Width(), H = f.Height();
  // One arm inset, taken from the shorter side, serves both axes, so the notches are square. At
  // zero they vanish and the corners fall together in the rectangle's corners.
  const int64_t d = Scale(a, W < H ? W : H);
  return {Pt(L, T + d), Pt(L + d, T + d), Pt(L + d, T), Pt(R - d, T), Pt(R - d, T + d), Pt(R, T + d),
          Pt(R, B - d), Pt(R - d, B - d), Pt(R - d, B), Pt(L + d, B), Pt(L + d, B - d), Pt(L, B - d)};
}

std::vector<Point2D> PentagonCorners(const PresetFrame& f) {
  const double L = f.left, T = f.top, R = f.right, B = f.bottom, W = double(f.Width()),
               H = double(f.Height());
  const double y = Trunc(T + 0.378 * H);
  // The sum is widened to 64 bits before halving, so large edge coordinates cannot overflow it.
  return {Point2D(L, y), Pt((int64_t(f.left) + f.right) / 2, f.top), Point2D(R, y),
          Point2D(Trunc(R - 0.195 * W), B), Point2D(Trunc(L + 0.195 * W), B)};
}

std::vector<Point2D> LightningCorners(const PresetFrame& f) {
  const double L = f.left, T = f.top, R = f.right, B = f.bottom, W = double(f.Width()),
               H = double(f.Height());
  // Truncation applies to the finished coordinate, not to the offset. With R and W both 100, R -
  // 0.392 * W is 60.8 and gives 60, whereas truncating the offset first would give 61.
  auto P = [](double x, double y) { return Point2D(Trunc(x), Trunc(y)); };
  return {P(L + 0.4 * W, T),
          P(R - 0.392 * W, T + 0.286 * H),
          P(R - 0.474 * W, T + 0.315 * H),
          P(R - 0.215 * W, B - 0.44 * H),
          P(R - 0.3 * W, B - 0.4 * H),
          P(R, B),
          P(L + 0.468 * W, B - 0.315 * H),
          P(L + 0.57 * W, B - 0.358 * H),
          P(L + 0.234 * W, T + 0.445 * H),
          P(L + 0.363 * W, T + 0.387 * H),
          P(L, T + 0.18 * H)};
}

std::vector<Point2D> StarCorners(const PresetFrame& f) {
  const double L = f.left, T = f.top, R = f.right, B = f.bottom, W = double(f.Width()),
               H = double(f.Height());
  const double cx = double((int64_t(f.left) + f.right) / 2);
  const double y1 = Trunc(T + 0.385 * H), y2 = Trunc(B - 0.375 * H);
  // Tips and inner corners alternate, starting at the left tip and running clockwise. Changing the
  // order would change which points the polygon joins.
  return {Point2D(L, y1),
          Point2D(Trunc(L + 0.385 * W), y1),
          Point2D(cx, T),
          Point2D(Trunc(R - 0.385 * W), y1),
          Point2D(R, y1),
          Point2D(Trunc(R - 0.31 * W), y2),
          Point2D(Trunc(R - 0.19 * W), B),
          Point2D(cx, Trunc(B - 0.22 * H)),
          Point2D(Trunc(L + 0.19 * W), B),
          Point2D(Trunc(L + 0.31 * W), y2)};
}

// Builds 2n corners for n points, alternating between an outer and an inner ellipse about the
// frame's centre.
std::vector<Point2D> SealCorners(int type, const Shape& shape, const PresetFrame& f) {
  const int n = type == 187 ? 4 : type == 58 ? 8 : type == 59 ? 16 : type == 92 ? 24 : 32;
  const int64_t a = PresetGeometry::Adjust(shape, 1, type == 187 ? 8100 : 2590);
  const int64_t W = f.Width(), H = f.Height();
  const double cx = double((int64_t(f.left) + f.right) / 2), cy = double((int64_t(f.top) + f.bottom) / 2);
  const double rx = double(W / 2), ry = double(H / 2);
  // The adjust value is how far the inner ellipse lies inside the outer one. For type 187 at width
  // 216, the default 8100 takes 81 from 108 and leaves 27. At 10800 the inner corners fall on or
  // next to the centre, and beyond that they cross to the opposite side.
  const double rxi = double(W / 2 - Scale(a, W)), ryi = double(H / 2 - Scale(a, H));
  constexpr double kPi = 3.14159;  // the seals' own value of pi
  // Half the angle between two tips, so each inner corner lies midway between its neighbours.
  const double s = kPi / n;
  std::vector<Point2D> corners;
  for (int j = 0; j < n; ++j) {
    const double t = 2 * j * kPi / n;
    // At j = 0 this is the leftmost point. Subtracting the sine moves up first, since y grows
    // downward, so the corners run clockwise.
    corners.emplace_back(Trunc(cx - rx * std::cos(t)), Trunc(cy - ry * std::sin(t)));
    corners.emplace_back(Trunc(cx - rxi * std::cos(t + s)), Trunc(cy - ryi * std::sin(t + s)));
  }
  return corners;
}

// A closed polygon from a corner list, in its own list.
std::unique_ptr<PathList> PolygonList(const std::vector<Point2D>& corners) {
  auto list = std::make_unique<PathList>();
  auto path = NewPath(true, true);
  AddPolygon(*path, corners);
  list->AddPath(std::move(path));
  return list;
}

// True when the shape path value is 2, 3 or 4 and the bounds are not all zero.
bool IsFreeformWithCurves(const Shape& shape, const Presentation* presentation) {
  const ShapeRect& b = shape.GetBounds();
  if (b.left == 0 && b.right == 0 && b.top == 0 && b.bottom == 0) return false;
  uint32_t shapePath = 0;
  bool found = shape.GetProperty(kShapePathProperty, shapePath);
  // The drawing group's value is a default: it is consulted only when the shape has no value of
  // its own, so even a zero on the shape takes precedence.
  if (!found && presentation) {
    if (const HashTableEntry* e = presentation->drawingGroupProperties.GetEntry(kShapePathProperty)) {
      shapePath = e->GetValue();
      found = true;
    }
  }
  return found && shapePath >= 2 && shapePath <= 4;
}

}  // namespace

// index counts from 1, and the adjust properties have consecutive ids. The stored bits are reread
// as signed, so 0xFFFFFFFF comes back as -1. No range is enforced here; callers must cope with any
// value.
int32_t PresetGeometry::Adjust(const Shape& shape, int index, int32_t fallback) {
  uint32_t value = 0;
  if (!shape.GetProperty(uint16_t(kAdjust1Property + index - 1), value)) return fallback;
  return int32_t(value);
}

PresetFrame PresetGeometry::MakeFrame(const Shape& shape, const Presentation* presentation,
                                      const Slide* slide) {
  PresetFrame f;
  f.presentation = presentation, f.slide = slide;
  // Shapes count as filled unless the property says otherwise, except picture frames, which start
  // unfilled. This relies on GetProperty leaving the variable untouched when the property is
  // absent.
  uint32_t fillBooleans = shape.GetShapeType() == kPictureFrame ? 0 : kFilledBit;
  shape.GetProperty(Shape::kFillBooleansProperty, fillBooleans);
  f.filled = (fillBooleans & kFilledBit) || (shape.GetFlags() & Shape::kBackgroundFlag);
  // Must come before the opacity and fill type lookups, which both take the placeholder as an
  // argument.
  f.masterPlaceholder = FindMasterPlaceholder(shape, presentation, slide);
  f.fillOpacity = shape.GetFillOpacity(f.masterPlaceholder);
  // Opacity from the properties is kept only for fill type 0; every other type is treated as fully
  // opaque.
  if (shape.GetFillType(f.masterPlaceholder) != 0) f.fillOpacity = 255;
  const ShapeRect r = shape.GetDrawRect(presentation && presentation->slideMovieMode);
  f.left = r.left, f.top = r.top, f.right = r.right, f.bottom = r.bottom;
  // A background keeps its top left corner and has its size divided by the presentation's scale:
  // width 1000 at xScale 2 ends 500 right of f.left. Trunc and Int32 keep the result finite and
  // within 32 bits.
  if ((shape.GetFlags() & Shape::kBackgroundFlag) && presentation) {
    f.right = Int32(Trunc(f.left + double(f.Width()) / presentation->xScale));
    f.bottom = Int32(Trunc(f.top + double(f.Height()) / presentation->yScale));
  }
  return f;
}

PresetResult PresetGeometry::DrawPresetShape(int type, Shape& shape, const Presentation* presentation,
                                             const Slide* slide) {
  // Types outside 0..202 are passed on before a frame is built.
  if (type > 202 || type < 0) return DrawMorePresetShapes(type, shape, presentation, slide);
  const PresetFrame f = MakeFrame(shape, presentation, slide);
  switch (type) {
    case 0: {
      // When DrawCurvedLine gives nothing, control falls through to a list with one path without
      // segments, so this case still returns a list.
      if (IsFreeformWithCurves(shape, presentation))
        if (auto curves = DrawCurvedLine(shape, presentation, slide)) return curves;
      auto list = std::make_unique<PathList>();
      list->AddPath(NewPath(false, true));
      return list;
    }
    case 1:
    case 4:
    case 7:
    case 8:
    case 109:
    case 110:
    case 111:
    case 112:
    case 113:
    case 119:
    case 202: {
      auto list = std::make_unique<PathList>();
      DrawRectangleFamily(type, shape, f, *list);
      return list;
    }
    case 5:
    case 6:
    case 127:
    case 128:
      return PolygonList(TriangleCorners(type, shape, f));
    case 9:
    case 117:
      return PolygonList(HexagonCorners(type, shape, f));
    case 10:
      return PolygonList(OctagonCorners(shape, f));
    case 11:
      return PolygonList(PlusCorners(shape, f));
    case 12:
      return PolygonList(StarCorners(f));
    case 58:
    case 59:
    case 60:
    case 92:
    case 187:
      return PolygonList(SealCorners(type, shape, f));
    case 56:
      return PolygonList(PentagonCorners(f));
    case 73:
      return PolygonList(LightningCorners(f));
    case 13:
    case 15:
    case 55:
    case 66:
    case 67:
    case 68:
    case 69:
    case 70:
    case 76:
    case 77:
    case 78:
    case 79:
    case 80:
    case 81:
    case 82:
    case 83:
    case 89:
    case 90:
    case 94:
    case 182: {
      Point2D corners[kMaxBlockArrowCorners];
      const int n = GetBlockArrowVertices(type, corners, shape, presentation);
      // A count of zero or less becomes an empty corner list, which gives a path without segments
      // instead of an invalid range.
      return PolygonList(std::vector<Point2D>(corners, corners + (n > 0 ? n : 0)));
    }
    case 3:
    case 120:
    case 123:
    case 124:
      return DrawEllipse(type, f);
    case 19:
      return DrawArc(shape, f);
    case 21:
      return DrawPlaque(shape, f);
    case 23:
      return DrawDonut(shape, f);
    case 57:
      return DrawNoSmoking(shape, f);
    case 16:
      return DrawCube(shape, f, presentation, slide);
    case 65:
      return DrawFoldedCorner(shape, f, presentation, slide);
    case 84:
      return DrawBevel(shape, f, presentation, slide);
    case 17:
      return DrawBalloon(shape, f);
    case 61:
    case 62:
      return DrawWedgeCallout(type, shape, f);
    case 53:
    case 54:
    case 107:
    case 108:
      return DrawRibbon(type, shape, f, presentation, slide);
    case 64:
      return DrawWave(shape, f);
    case 74:
      return DrawHeart(f);
    case 95:
      return DrawBlockArc(shape, f);
    case 96:
      return DrawSmileyFace(shape, f, presentation, slide);
    case 183:
      return DrawSun(shape, f);
    case 184:
      return DrawMoon(shape, f);
    case 85:
    case 86:
    case 87:
    case 88:
    case 185:
    case 186:
      return DrawBracket(type, shape, f);
    case 97:
    case 98:
      return DrawScroll(type, shape, f, presentation, slide);
    case 188:
      return DrawDoubleWave(shape, f);
    case 106:
      return DrawCloudCallout(shape, f);
    case 114:
    case 115:
    case 118:
    case 121:
    case 125:
    case 126:
    case 177:
      return DrawFlowchartSymbol(type, f);
    default:
      // Checked here as a range, so 201 and the other types without a case go on to
      // DrawMorePresetShapes.
      if (type >= 189 && type <= 200) return DrawActionButton(shape, presentation, slide);
      return DrawMorePresetShapes(type, shape, presentation, slide);
  }
}
