// The action buttons: a bevelled push button in a raised and a pressed
// state, the button's outer rectangle, and the icon of each button type.
#include <cstdint>
#include <vector>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

// Tested in, and set on, the fill booleans in DrawActionButton. It is also their starting value
// there for every shape type except kPictureFrame.
constexpr uint32_t kFilledBit = 0x10;
constexpr int kPictureFrame = 75;

// One state of the button: the inner corners (top left, top right, bottom
// right, bottom left) and the four bevel colours (top, left, right,
// bottom).
struct ButtonState {
  // The same corner order as the outer array in DrawActionButton. AddBevels receives both arrays
  // together, so reordering one means reordering the other.
  Point2D inner[4];
  uint32_t shades[4];
};

// An icon figure in its box: points given as shares (u, v) of the box,
// each truncated when made; straight edges and elliptic arcs from point
// to point.
struct IconBox {
  double x0, y0, w, h;
  // u scales with the width and v with the height, so a box that isn't square stretches the icon.
  // Equal shares give identical truncated points, which lets End compare points exactly.
  Point2D At(double u, double v) const { return Point2D(Trunc(x0 + u * w), Trunc(y0 + v * h)); }
};

class IconFigure {
public:
  IconFigure(const IconBox& box, bool filled) : box_(box), path_(NewPath(filled, true)) {}

  Point2D At(double u, double v) const { return box_.At(u, v); }
  // Adds nothing to the path, it only sets where the next edge starts and where End closes. Call
  // it before the first edge and once per figure, since a second call would move the closing
  // point.
  IconFigure& Move(double u, double v) {
    start_ = current_ = At(u, v);
    return *this;
  }
  IconFigure& Line(double u, double v) {
    const Point2D p = At(u, v);
    AddLine(*path_, current_, p);
    current_ = p;
    return *this;
  }
  IconFigure& Lines(std::initializer_list<std::pair<double, double>> points) {
    for (auto [u, v] : points) Line(u, v);
    return *this;
  }
  // The arc about centre (cu, cv) with radii ru, rv of the box, from the
  // current point to (u, v).
  IconFigure& Arc(double cu, double cv, double ru, double rv, bool counterClockwise, double u, double v) {
    // The end point and centre are truncated like every other point, but the radii stay
    // fractional. The caller must choose (u, v) on the ellipse: centre 0.5 with radius 0.143125,
    // for instance, runs from 0.356875 to 0.643125.
    const Point2D p = At(u, v), c = At(cu, cv);
    PresetGeometry::AddEllipticArc(Int32(current_.GetX()), Int32(current_.GetY()), Int32(p.GetX()),
                                   Int32(p.GetY()), Int32(c.GetX()), Int32(c.GetY()), ru * box_.w,
                                   rv * box_.h, *path_, counterClockwise, nullptr, nullptr, false, true);
    current_ = p;
    return *this;
  }
  // A whole ellipse counter-clockwise from the point (u, v) on it.
  IconFigure& Circle(double cu, double cv, double r, double u, double v) {
    Move(u, v);
    // Start and end are the same point here, which is how a full turn is requested. r scales with
    // width and height separately, so the result is a circle only in a square box.
    return Arc(cu, cv, r, r, true, u, v);
  }
  // Closes a filled figure back on its first point and hands the figure
  // to the list.
  void End(PathList& list, const uint32_t* color) {
    // An unfilled figure stays open, and one whose last edge already returned to the start gets no
    // extra edge. With a null colour the fill stays as NewPath made it. The path is moved out, so
    // the figure can't be used afterwards.
    if (path_->IsFilled() && current_ != start_) AddLine(*path_, current_, start_);
    if (color) path_->SetFill(ColorFill(*color));
    list.AddPath(std::move(path_));
  }

private:
  IconBox box_;
  Point2D start_, current_;
  std::unique_ptr<Path> path_;
};

// Gap on each side of the icon, as a share of the button's full shorter side, not of the face
// inside the bevel. DrawActionButtonIcon takes it off twice.
double IconMargin(int type, bool wide) {
  switch (type) {
    case 190:
    case 199:
      return 0.12;
    case 191:
      return 0.125;
    case 192:
      return 0.13;
    case 197:
      return wide ? 0.122 : 0.12;
    default:
      return 0.123;
  }
}

using Points = std::initializer_list<std::pair<double, double>>;

// Needs at least one point, as the first is read unconditionally. The last point need not repeat
// the first, because End closes the outline.
void Polygon(const IconBox& box, Points points, PathList& list, uint32_t color) {
  IconFigure fig(box, true);
  fig.Move(points.begin()->first, points.begin()->second);
  for (auto it = points.begin() + 1; it != points.end(); ++it) fig.Line(it->first, it->second);
  fig.End(list, &color);
}

void DrawHelpIcon(const IconBox& box, PathList& list, uint32_t darkest) {
  // One closed outline: along the inner edge of the hook, down around the stem, then back along
  // the outer edge. Each arc starts where the previous edge ended, and the last returns to the
  // first point, so changing one coordinate means adjusting its neighbours.
  IconFigure(box, true)
      .Move(0.21375, 0.28625)
      .Line(0.356875, 0.28625)
      .Arc(0.5, 0.28625, 0.143125, 0.143125, false, 0.643125, 0.28625)
      .Arc(0.5715625, 0.28625, 0.0715625, 0.107, false, 0.5715625, 0.39325)
      .Arc(0.5715625, 0.60725, 0.143125, 0.214, true, 0.4284375, 0.60725)
      .Lines({{0.4284375, 0.75725}, {0.5715625, 0.75725}, {0.5715625, 0.60725}})
      .Arc(0.643125, 0.60725, 0.0715625, 0.107, false, 0.643125, 0.50025)
      .Arc(0.643125, 0.28625, 0.143125, 0.214, true, 0.78625, 0.28625)
      .Arc(0.5, 0.28625, 0.28625, 0.28625, true, 0.21375, 0.28625)
      .End(list, &darkest);
  // The dot's centre plus its radius, 0.8940875 + 0.1059125, is exactly 1, so it touches the
  // bottom of the box.
  IconFigure(box, true).Circle(0.5, 0.8940875, 0.1059125, 0.5 + 0.1059125, 0.8940875).End(list, &darkest);
}

void DrawReturnIcon(const IconBox& box, PathList& list, uint32_t darkest) {
  // Follows the outer edge with radius 0.35, goes round the arrow head, and comes back along the
  // inner edge with radius 0.11. The difference keeps the band 0.24 thick, matching the straight
  // parts such as 0.62 to 0.86. End adds the closing edge at the top left.
  IconFigure(box, true)
      .Move(0, 0.25)
      .Line(0, 0.65)
      .Arc(0.35, 0.65, 0.35, 0.35, true, 0.35, 1)
      .Line(0.51, 1)
      .Arc(0.51, 0.65, 0.35, 0.35, true, 0.86, 0.65)
      .Lines({{0.86, 0.25}, {1, 0.25}, {0.74, 0}, {0.48, 0.25}, {0.62, 0.25}, {0.62, 0.65}})
      .Arc(0.51, 0.65, 0.11, 0.11, false, 0.51, 0.76)
      .Line(0.35, 0.76)
      .Arc(0.35, 0.65, 0.11, 0.11, false, 0.24, 0.65)
      .Line(0.24, 0.25)
      .End(list, &darkest);
}

void DrawSoundIcon(const IconBox& box, PathList& list, uint32_t darkest) {
  Polygon(box, {{0, 0.308}, {0.32, 0.308}, {0.63, 0}, {0.63, 1}, {0.32, 0.69}, {0, 0.69}}, list, darkest);
  // Each row is one open stroke, from (u, v) to (u, v). These are unfilled, so no colour is
  // passed.
  const double ends[3][4] = {{0.754, 0.316, 1, 0.133}, {0.754, 0.5, 1, 0.5}, {0.754, 0.685, 1, 0.865}};
  for (const auto& e : ends) {
    IconFigure(box, false).Move(e[0], e[1]).Line(e[2], e[3]).End(list, nullptr);
  }
}

}  // namespace

// Takes over the contents of the given list. Null leaves no array, which the conversion below
// turns back into null.
PresetResult::PresetResult(std::unique_ptr<PathList> single) {
  if (!single) return;
  lists_ = std::make_unique<PathList[]>(1);
  lists_[0] = std::move(*single);
  count_ = 1;
}

// A count of zero allocates nothing, so a null lists_ is the mark of an empty result.
PresetResult::PresetResult(std::size_t count)
    : lists_(count ? std::make_unique<PathList[]>(count) : nullptr), count_(count) {}

// Consumes the result: only the first list survives and the others are freed. For an action button
// that keeps the raised state and drops the pressed one and the outer rectangle.
PresetResult::operator std::unique_ptr<PathList>() && {
  if (!lists_) return nullptr;
  auto first = std::make_unique<PathList>(std::move(lists_[0]));
  lists_.reset();
  count_ = 0;
  return first;
}

// Returns three lists: raised state, pressed state and outer rectangle. Both states share the
// outer corners and four shades, and are filled in the order face, icon, bevels.
PresetResult PresetGeometry::DrawActionButton(Shape& shape, const Presentation* presentation,
                                              const Slide* slide) {
  uint32_t fillBooleans = shape.GetShapeType() == kPictureFrame ? 0 : kFilledBit;
  shape.GetProperty(Shape::kFillBooleansProperty, fillBooleans);
  // An unfilled shape gets its fill switched on but at zero opacity, unless it has the background
  // flag. This changes the shape itself, not just the returned paths.
  if (!(fillBooleans & kFilledBit) && !(shape.GetFlags() & Shape::kBackgroundFlag)) {
    shape.SetFillBooleans(fillBooleans | kFilledBit);
    shape.SetFillOpacity(0);
  }
  const PresetFrame f = MakeFrame(shape, presentation, slide);
  const double L = f.left, T = f.top, R = f.right, B = f.bottom;
  const double m = double(f.Width() < f.Height() ? f.Width() : f.Height());
  // The bevel width follows the shorter side, so it is equal on both axes.
  const double w = m * Adjust(shape, 1, 1200) * kPerSpace, w15 = 1.5 * w, w05 = 0.5 * w;
  auto P = [](double x, double y) { return Point2D(Trunc(x), Trunc(y)); };
  const Point2D outer[4] = {P(L, T), P(R, T), P(R, B), P(L, B)};
  const uint32_t c1 = ShadedFaceColor(shape, f, presentation, slide, 1638);
  const uint32_t c2 = ShadedFaceColor(shape, f, presentation, slide, 2949);
  const uint32_t c3 = ShadedFaceColor(shape, f, presentation, slide, -4915);
  const uint32_t c4 = ShadedFaceColor(shape, f, presentation, slide, -9830);
  const ButtonState raised{{P(L + w, T + w), P(R - w, T + w), P(R - w, B - w), P(L + w, B - w)},
                           {c1, c2, c4, c3}};
  // Insets of 1.5w and 0.5w add up to the same 2w as in the raised state, so the face keeps its
  // size, apart from truncation, and shifts by w/2 right and down. With w = 100 the left inset
  // goes from 100 to 150 and the right from 100 to 50. The lighter shades move to the right and
  // bottom.
  const ButtonState pressed{
      {P(L + w15, T + w15), P(R - w05, T + w15), P(R - w05, B - w05), P(L + w15, B - w05)}, {c3, c4, c1, c2}};

  PresetResult result(3);
  const ButtonState* states[2] = {&raised, &pressed};
  for (int k = 0; k < 2; ++k) {
    const Point2D* i = states[k]->inner;
    result[k].AddPath(NewFace({i[0], i[1], i[2], i[3]}, nullptr));
  }
  result[2].AddPath(NewFace({outer[0], outer[1], outer[2], outer[3]}, nullptr));
  const int32_t in = Int32(Trunc(w)), in15 = Int32(Trunc(w15)), in05 = Int32(Trunc(w05));
  DrawActionButtonIcon(shape, in, in, in, in, result[0], c1, c3, c4, presentation);
  // The uneven insets move the icon's centre along with the pressed face, by 50 when w is 100,
  // while its size stays the same.
  DrawActionButtonIcon(shape, in15, in15, in05, in05, result[1], c1, c3, c4, presentation);
  for (int k = 0; k < 2; ++k) AddBevels(result[k], outer, states[k]->inner, states[k]->shades);
  return result;
}

void PresetGeometry::DrawActionButtonIcon(const Shape& shape, int32_t insetLeft, int32_t insetTop,
                                          int32_t insetRight, int32_t insetBottom, PathList& list,
                                          uint32_t light, uint32_t dark, uint32_t darkest,
                                          const Presentation* presentation) {
  const int type = int(shape.GetShapeType());
  // Other types get no icon, leaving the plain face and bevels.
  if (type < 190 || type > 200) return;
  const ShapeRect r = shape.GetDrawRect(presentation && presentation->slideMovieMode);
  // Widened to 64 bits so that the sums for the centre can't overflow 32-bit coordinates.
  const int64_t L = r.left, T = r.top, R = r.right, B = r.bottom, W = R - L, H = B - T;
  const int64_t cx = (L + insetLeft + R - insetRight) / 2, cy = (T + insetTop + B - insetBottom) / 2;
  const bool wide = H <= W;
  const double side = double(wide ? H - insetTop - insetBottom : W - insetLeft - insetRight);
  // For type 193 with H = 1000, W = 2000 and insets of 50, side is 900 and the icon measures 900 -
  // 2 * 0.123 * 1000 = 654.
  double bw = side - 2 * IconMargin(type, wide) * double(wide ? H : W), bh = bw;
  // This icon is wider than it is tall, so its box replaces the square one and ignores the margin:
  // 0.708 by 0.32 of side.
  if (type == 200) bw = 2 * 0.354 * side, bh = 0.32 * side;
  const IconBox box{double(cx) - bw / 2, double(cy) - bh / 2, bw, bh};
  switch (type) {
    case 190:
      Polygon(box, {{0, 0.506}, {0.5, 0}, {1, 0.506}}, list, darkest);
      Polygon(box, {{0.689, 0.193}, {0.689, 0.071}, {0.814, 0.071}, {0.814, 0.314}}, list, dark);
      Polygon(box,
              {{0.13, 0.506},
               {0.87, 0.506},
               {0.87, 1},
               {0.565, 1},
               {0.565, 0.75},
               {0.435, 0.75},
               {0.435, 1},
               {0.13, 1}},
              list, dark);
      // Fills exactly the notch that the wall outline above leaves open at its bottom edge.
      Polygon(box, {{0.565, 1}, {0.565, 0.75}, {0.435, 0.75}, {0.435, 1}}, list, darkest);
      break;
    case 191:
      DrawHelpIcon(box, list, darkest);
      break;
    case 192: {
      // The disc is added before the two light figures, so that they lie over it when the list is
      // painted in order.
      IconFigure(box, true).Circle(0.5, 0.5, 0.5, 0, 0.5).End(list, &darkest);
      Polygon(box,
              {{0.312, 0.318},
               {0.592, 0.318},
               {0.592, 0.81},
               {0.686, 0.81},
               {0.686, 0.875},
               {0.312, 0.875},
               {0.312, 0.81},
               {0.41, 0.81},
               {0.41, 0.374},
               {0.312, 0.374}},
              list, light);
      IconFigure(box, true).Circle(0.5, 0.16, 0.126, 0.5 + 0.126, 0.16).End(list, &light);
      break;
    }
    case 193:
      Polygon(box, {{1, 0.5}, {0, 0}, {0, 1}}, list, darkest);
      break;
    case 194:
      Polygon(box, {{0, 0.5}, {1, 0}, {1, 1}}, list, darkest);
      break;
    case 195:
      // The tip ends at 0.75 and the bar starts at 0.875, leaving a gap of 0.125. Type 196 is the
      // mirror image, with each u replaced by 1 - u.
      Polygon(box, {{0, 0}, {0, 1}, {0.75, 0.5}}, list, darkest);
      Polygon(box, {{1, 0}, {0.875, 0}, {0.875, 1}, {1, 1}}, list, darkest);
      break;
    case 196:
      Polygon(box, {{1, 0}, {1, 1}, {0.25, 0.5}}, list, darkest);
      Polygon(box, {{0, 0}, {0.125, 0}, {0.125, 1}, {0, 1}}, list, darkest);
      break;
    case 197:
      DrawReturnIcon(box, list, darkest);
      break;
    case 198:
      Polygon(box, {{0.125, 0}, {0.625, 0}, {0.625, 0.25}, {0.875, 0.25}, {0.875, 1}, {0.125, 1}}, list,
              dark);
      // Covers the lower left half of the corner cut out of the sheet above, its long side joining
      // the sheet's top edge to its right edge.
      Polygon(box, {{0.625, 0}, {0.625, 0.25}, {0.875, 0.25}}, list, darkest);
      break;
    case 199:
      DrawSoundIcon(box, list, darkest);
      break;
    default:  // 200
      Polygon(box,
              {{0, 0},
               {0.07, 0},
               {0.07, 0.04},
               {0.741, 0.04},
               {0.785, 0.13},
               {0.785, 0.2},
               {0.91, 0.2},
               {0.95, 0.135},
               {1, 0.135},
               {1, 0.89},
               {0.95, 0.89},
               {0.89, 0.772},
               {0.785, 0.772},
               {0.785, 1},
               {0.105, 1},
               {0.105, 0.355},
               {0.08, 0.355},
               {0.065, 0.413},
               {0, 0.413}},
              list, darkest);
      break;
  }
}
