// Fills, lines, colours and placement matrices of the shape export: the
// OfficeArt fill, line, rotation and shadow properties of a shape become SWF
// styles, colour transforms and matrices.
#include "converter/shapes/ShapeStyles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Picture.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/SwfBitmapTags.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfRecords.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/SwfStyles.h"

namespace {

// OfficeArt properties of fills, lines and shadows.
constexpr uint16_t kFillColor = 385;
constexpr uint16_t kFillBackColor = 387;
constexpr uint16_t kFillBlip = 390;
constexpr uint16_t kFillAngle = 395;  // 16.16 degrees
constexpr uint16_t kFillFocus = 396;  // percent, -100 to 100
constexpr uint16_t kFillToTop = 398;
constexpr uint16_t kFillToRight = 399;
constexpr uint16_t kFillShadeColors = 407;  // IMsoArray of colour and position
constexpr uint16_t kLineColor = 448;
constexpr uint16_t kShadowColor = 513;
constexpr uint16_t kShadowOpacity = 516;  // 16.16
constexpr uint16_t kShadowSecondOffsetX = 519;
constexpr uint16_t kShadowSecondOffsetY = 520;

constexpr uint32_t kFillUseBit = 0x100000, kFilledBit = 0x10;
constexpr uint32_t kLineUseBit = 0x80000, kLineBit = 0x8;
constexpr uint32_t kShadowOnBit = 0x2;
constexpr uint32_t kDerivedColorBit = 0x10000000;
constexpr uint32_t kDefaultFillColor = 0xFEFFFFFF;  // explicit white
constexpr uint32_t kDefaultShadowColor = 0x808080;  // grey
constexpr int32_t kDefaultShadowOffsetEmu = 25400;

// Fill angles that the linear gradient knows by name.
constexpr uint32_t kAngleMinus45 = 0xFFD30000;
constexpr uint32_t kAngleMinus90 = 0xFFA60000;
constexpr uint32_t kAngleMinus135 = 0xFF790000;

constexpr uint32_t kStraightLineType = 20;
constexpr uint32_t kPictureFrameType = 75;
// Gradients take at most this many shade colours; further ones are ignored.
constexpr size_t kMaxShadeColors = 8;
// The pattern tile: 8 x 8 pixels of a one-bit DIB whose rows (4 bytes
// each, the bottom row first) start at this offset of the picture's data:
// behind the BLIP header (17), the bitmap info header (40) and the two
// palette entries (8).
constexpr size_t kPatternRowsOffset = 65;
constexpr int kPatternSize = 8;
constexpr uint16_t kNoBitmap = 0xFFFF;
constexpr int32_t kTwentyScale = 0x140000;   // 20.0: a pixel is 20 twips
constexpr int32_t kHundredScale = 0x640000;  // 100.0
constexpr double kEmuPerPoint = 12700.0;
// Shadow offsets: 11430 EMU are 20 twips (a point with the slide's 10/9).
constexpr double kShadowEmuPerTwentyTwips = 11430.0;
constexpr double kDefaultLineTwips = 15;
constexpr double kPi = std::numbers::pi;

int32_t Clamp64(int64_t v) {
  return int32_t(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

uint8_t ToAlpha(int32_t alpha) { return uint8_t(std::clamp(alpha, 0, 255)); }

SwfColor ColorOf(uint32_t value, uint8_t alpha) {
  return SwfColor(uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), alpha);
}

double Radians(double degrees) { return degrees * kPi / 180.0; }

// The master of a slide: the main master of its master id, else the title
// master of that id.
MasterSlide* MainMasterOf(const Presentation* p, const Slide* slide) {
  if (!p || !slide) return nullptr;
  const int32_t id = int32_t(slide->GetMasterId());
  if (MasterSlide* m = p->FindMasterSlide(id)) return m;
  return p->FindTitleMasterSlide(id);
}

// The title master of the slide's master id, else its main master.
MasterSlide* TitleMasterOf(const Presentation* p, const Slide* slide) {
  if (!p || !slide) return nullptr;
  const int32_t id = int32_t(slide->GetMasterId());
  if (MasterSlide* m = p->FindTitleMasterSlide(id)) return m;
  return p->FindMasterSlide(id);
}

// The placeholder on the slide's master that stands for the shape's text
// type; fills and lines take none for text type 4.
const Shape* MasterPlaceholder(const Shape& shape, const Presentation* p, const Slide* slide,
                               bool noneForTextType4) {
  const TextBox* text = shape.GetTextBox();
  if (!text) return nullptr;
  if (noneForTextType4 && text->GetTextType() == 4) return nullptr;
  MasterSlide* master = MainMasterOf(p, slide);
  if (!master) return nullptr;
  const Shape* found = master->FindShapeByTextType(text->GetTextType());
  return found == &shape ? nullptr : found;
}

// A shape's properties with those of its master placeholder behind them.
class Properties {
public:
  Properties(const Shape& shape, const Shape* placeholder) : shape_(shape), placeholder_(placeholder) {}
  bool Get(uint16_t id, uint32_t& value) const {
    return shape_.GetProperty(id, value) || (placeholder_ && placeholder_->GetProperty(id, value));
  }
  uint32_t Value(uint16_t id, uint32_t fallback) const {
    uint32_t v = 0;
    return Get(id, v) ? v : fallback;
  }
  bool Has(uint16_t id) const {
    uint32_t v = 0;
    return Get(id, v);
  }
  const HashTableEntry* Entry(uint16_t id) const {
    for (const Shape* s : {&shape_, placeholder_}) {
      if (s && s->GetPropertyTable())
        if (const HashTableEntry* e = s->GetPropertyTable()->GetEntry(id)) return e;
    }
    return nullptr;
  }
  // The booleans of the shape, else of the placeholder, that have the use
  // bit; none when neither has.
  std::optional<uint32_t> CountingBooleans(uint16_t id, uint32_t useBit) const {
    uint32_t v = 0;
    if (shape_.GetProperty(id, v) && (v & useBit)) return v;
    if (placeholder_ && placeholder_->GetProperty(id, v) && (v & useBit)) return v;
    return std::nullopt;
  }

private:
  const Shape& shape_;
  const Shape* placeholder_;
};

// An OfficeArt colour with a scheme colour resolved for the slide.
uint32_t Resolve(const Shape& shape, uint32_t value, const Presentation* p, const Slide* slide) {
  if ((value >> 24) != 8) return value;
  return shape.GetColor(p, slide, int(value & 0xFF))->GetValue();
}

// A colour derived from the fill colour has bit 0x10000000 in its flag
// byte. The explicit colours that the converter writes itself (flag byte
// 0xFE, and 0xFF for its static white) carry that bit too, but name their
// red, green and blue: taking them as derived would turn the default white
// back colour into the fore colour and an explicit back colour into a
// shade of it.
bool IsDerivedColor(uint32_t value) {
  const uint32_t flags = value >> 24;
  return (value & kDerivedColorBit) && flags != PPTColor::kExplicitRgb && flags != 0xFF;
}

// The back colour of a fill from its property value: derived from the fore
// colour, resolved, then faded toward white by the back alpha.
uint32_t BackColor(const Shape& shape, uint32_t value, uint32_t foreValue, int32_t backAlpha,
                   const Presentation* p, const Slide* slide) {
  if (IsDerivedColor(value)) value = ModifyFillColor(value, foreValue);
  PPTColor faded(Resolve(shape, value, p, slide));
  faded.Fade(backAlpha / 255.0);
  return faded.GetValue();
}

// The background-picture flag of the slide's master tells the lesson file
// that slides following the master's background show a picture or
// gradient there.
void MarkBackgroundPicture(const Presentation* p, const Slide* slide) {
  if (MasterSlide* m = MainMasterOf(p, slide)) m->backgroundPicture = 1;
}

SwfMatrix Full(int32_t scaleX, int32_t scaleY, int32_t translateX, int32_t translateY) {
  return SwfMatrix(true, scaleX, scaleY, false, 0, 0, translateX, translateY);
}

SwfMatrix Chain(std::initializer_list<SwfMatrix> matrices) {
  SwfMatrix m;
  bool first = true;
  for (const SwfMatrix& next : matrices) {
    m = first ? next : ConcatMatrix(m, next);
    first = false;
  }
  return m;
}

using GradientRecords = SwfRecordList<SwfGradientRecord>;

std::unique_ptr<GradientRecords> Records(std::initializer_list<std::pair<uint8_t, SwfColor>> stops) {
  auto records = std::make_unique<GradientRecords>();
  for (const auto& [ratio, color] : stops) records->Add(std::make_unique<SwfGradientRecord>(ratio, color));
  return records;
}

// The shade colours of a fill, the first eight, in stored order or
// reversed (then each ratio r becomes 255 - r); the colours' own bytes with
// the fore alpha (a scheme index is not resolved).
// The shade colours an array holds: its count, no more than its elements
// hold and no more than eight.
int ShadeCount(const IMSOArray& shades) {
  const size_t held = shades.GetElementSize() ? shades.GetElements().size() / shades.GetElementSize() : 0;
  return int(std::min<size_t>({shades.GetCount(), held, kMaxShadeColors}));
}

std::unique_ptr<GradientRecords> ShadeRecords(const HashTableEntry& entry, uint8_t alpha, bool reversed) {
  const IMSOArray shades(entry);
  const int n = ShadeCount(shades);
  auto records = std::make_unique<GradientRecords>();
  for (int k = 0; k < n; ++k) {
    const int i = reversed ? n - 1 - k : k;
    const uint8_t ratio = shades.GetShadeRatio(i);
    records->Add(std::make_unique<SwfGradientRecord>(reversed ? uint8_t(255 - ratio) : ratio,
                                                     ColorOf(shades.GetShadeColor(i), alpha)));
  }
  return records;
}

// What a fill style is built from.
struct FillInput {
  SwfDefineShape3* character;
  SwfRect rect;      // the draw rectangle, twips
  ShapeRect anchor;  // master units
  double theta;      // rotation in degrees, negated for each flip
  uint32_t angle;    // fill angle, 16.16 degrees
  SwfColor fore, back;
  const HashTableEntry* shades;  // null without shade colours
  bool background;
};

int64_t Width(const SwfRect& r) { return int64_t(r.xmax) - r.xmin; }
int64_t Height(const SwfRect& r) { return int64_t(r.ymax) - r.ymin; }
int32_t CentreX(const SwfRect& r) { return int32_t((int64_t(r.xmin) + r.xmax) / 2); }
int32_t CentreY(const SwfRect& r) { return int32_t((int64_t(r.ymin) + r.ymax) / 2); }

// An 8 x 8 tile of the one-bit pattern in the fore (bit 0) and back (bit 1)
// colours, repeated at one pixel per 20 twips from the rectangle's corner.
uint32_t AddPatternFill(const FillInput& in, const Picture* picture, List* definitions, SwfMovie* movie) {
  uint8_t rows[kPatternSize] = {};  // stored order: the bottom row first
  if (picture) {
    const std::vector<uint8_t>& data = picture->GetData();
    for (int k = 0; k < kPatternSize; ++k) {
      const size_t at = kPatternRowsOffset + 4 * size_t(k);
      if (at < data.size()) rows[k] = data[at];
    }
  }
  std::vector<uint8_t> table(256 * 4);
  for (int i = 0; i < 256; ++i) {
    const SwfColor c = i == 0   ? in.fore
                       : i == 1 ? SwfColor(in.back.red, in.back.green, in.back.blue, 255)
                                : SwfColor(0, uint8_t(i), 0, 255);
    table[4 * i] = c.red, table[4 * i + 1] = c.green, table[4 * i + 2] = c.blue, table[4 * i + 3] = c.alpha;
  }
  std::vector<uint8_t> pixels(kPatternSize * kPatternSize);
  for (int r = 0; r < kPatternSize; ++r)
    for (int c = 0; c < kPatternSize; ++c)
      pixels[size_t(r * kPatternSize + c)] = (rows[kPatternSize - 1 - r] >> (7 - c)) & 1;
  auto tile = std::make_unique<SwfDefineBitsLossless2>(3, kPatternSize, kPatternSize, 256, table, pixels);
  const uint16_t tileId = tile->GetCharacterID();
  if (definitions) {
    definitions->Add(std::make_unique<SwfObjectItem>(std::move(tile)));
  } else if (movie) {
    movie->AddTag(std::move(tile));
  } else {
    // Nowhere to define the tile: the fore colour stands in for it.
    return in.character->AddSolidFill(in.fore);
  }
  const SwfMatrix m = ConcatMatrix(SwfMatrix::Rotation(float(in.theta)),
                                   Full(kTwentyScale, kTwentyScale, Clamp64(int64_t(in.rect.xmin) - 20),
                                        Clamp64(int64_t(in.rect.ymin) - 20)));
  return in.character->AddFillStyle(std::make_unique<SwfBitmapFill>(true, tileId, m));
}

// A texture (repeated at natural size) or a picture (stretched over the
// anchor), behind a clipped placeholder fill that keeps the real fill at
// index 2 of a new character.
uint32_t AddPictureFill(Shape& shape, const FillInput& in, bool texture, Presentation* p, Slide* slide,
                        List* definitions, SwfMovie* movie) {
  in.character->AddFillStyle(
      std::make_unique<SwfBitmapFill>(false, kNoBitmap, Full(kHundredScale, kHundredScale, 0, 0)));
  uint16_t bitmapId = 0;
  int32_t bitmapWidth = 0, bitmapHeight = 0;
  if (!BackgroundPictureExport(shape, p, slide, definitions, movie, bitmapId, bitmapWidth, bitmapHeight))
    return in.character->AddSolidFill(SwfColor(255, 255, 255, 255));
  const int32_t left = ToTwips(in.anchor.left), top = ToTwips(in.anchor.top);
  if (texture) {
    const SwfMatrix m =
        ConcatMatrix(SwfMatrix::Rotation(float(in.theta)), Full(kTwentyScale, kTwentyScale, left, top));
    return in.character->AddFillStyle(std::make_unique<SwfBitmapFill>(true, bitmapId, m));
  }
  const double fx = in.background && p ? p->xScale : 1.0;
  const double fy = in.background && p ? p->yScale : 1.0;
  const double shown = (double(in.anchor.right) - in.anchor.left) / fx * SlideScale;
  const double shownHigh = (double(in.anchor.bottom) - in.anchor.top) / fy * SlideScale;
  // Guarded: a bitmap without pixels or a page factor of 0 gives scale 0.
  const int32_t scaleX = TruncToInt32Guarded(shown / (bitmapWidth * 20.0) * 1310720);
  const int32_t scaleY = TruncToInt32Guarded(shownHigh / (bitmapHeight * 20.0) * 1310720);
  return in.character->AddFillStyle(
      std::make_unique<SwfBitmapFill>(true, bitmapId, Full(scaleX, scaleY, left, top)));
}

// The horizontal and vertical stretch that keeps a gradient covering the
// W x H box when it is turned by a.
struct Stretch {
  double kx = 1, ky = 1;
};

Stretch StretchFor(double a, int64_t w, int64_t h) {
  if (w == 0 || h == 0) return {};
  const float s = std::sin(float(a)), c = std::cos(float(a));
  const float fw = float(w), fh = float(h);
  return {std::fabs(s * fh / fw) + std::fabs(c), std::fabs(c) + std::fabs(s * fw / fh)};
}

// Shade from a corner: a radial gradient of radius W across and H down
// about the corner the fill-to properties name.
uint32_t AddCornerGradient(const FillInput& in, const Properties& props) {
  const int32_t x = props.Has(kFillToRight) ? in.rect.xmax : in.rect.xmin;
  const int32_t y = props.Has(kFillToTop) ? in.rect.ymax : in.rect.ymin;
  const int64_t w = Width(in.rect), h = Height(in.rect);
  const SwfMatrix base = Full(Clamp64(4 * w), Clamp64(4 * h), x, y);
  const Stretch k = StretchFor(Radians(in.theta), w, h);
  const SwfMatrix m = Chain({base, SwfMatrix::Translation(Clamp64(-w / 2), Clamp64(-h / 2)),
                             SwfMatrix::Scale(float(k.kx), float(k.ky)), SwfMatrix::Rotation(float(in.theta)),
                             SwfMatrix::Translation(Clamp64(w / 2), Clamp64(h / 2))});
  auto records =
      in.shades ? ShadeRecords(*in.shades, in.fore.alpha, false) : Records({{0, in.fore}, {255, in.back}});
  return in.character->AddFillStyle(std::make_unique<SwfGradientFill>(false, m, std::move(records)));
}

// Shade from the shape: a radial gradient from the centre whose diameter is
// the anchor's size; focused (fill focus given) fore outward, else back.
uint32_t AddCentreGradient(const FillInput& in, const Properties& props) {
  const bool focused = props.Has(kFillFocus);
  const int32_t scaleX = TruncToInt32Guarded((double(in.anchor.right) - in.anchor.left) * SlideScale * 2);
  const int32_t scaleY = TruncToInt32Guarded((double(in.anchor.bottom) - in.anchor.top) * SlideScale * 2);
  const SwfMatrix m = Full(scaleX, scaleY, CentreX(in.rect), CentreY(in.rect));
  std::unique_ptr<GradientRecords> records;
  if (in.shades)
    records = ShadeRecords(*in.shades, in.fore.alpha, !focused);
  else
    records = focused ? Records({{0, in.fore}, {255, in.back}}) : Records({{0, in.back}, {255, in.fore}});
  return in.character->AddFillStyle(std::make_unique<SwfGradientFill>(false, m, std::move(records)));
}

// The gradient mode of a fill focus: 1 fore to back, 2 back to fore,
// 3 fore-back-fore, 4 back-fore-back.
int LinearMode(int32_t focus, uint32_t angle) {
  int mode = focus == 100 ? 1 : focus == 0 ? 2 : focus == -50 ? 3 : focus == 50 ? 4 : 1;
  if (angle == 0 && (mode == 3 || mode == 4)) mode = 7 - mode;
  if (angle == kAngleMinus45 && (mode == 1 || mode == 2)) mode = 3 - mode;
  return mode;
}

// Shade scaled to the shape: a linear gradient through the centre along
// the fill angle.
uint32_t AddLinearGradient(const FillInput& in, const Properties& props) {
  const int mode = LinearMode(int32_t(props.Value(kFillFocus, 0u)), in.angle);
  std::unique_ptr<GradientRecords> records;
  if (in.shades) {
    records = ShadeRecords(*in.shades, in.fore.alpha, mode == 2 || mode == 4);
  } else {
    switch (mode) {
      case 2:
        records = Records({{0, in.back}, {255, in.fore}});
        break;
      case 3:
        records = Records({{0, in.fore}, {127, in.back}, {255, in.fore}});
        break;
      case 4:
        records = Records({{0, in.back}, {127, in.fore}, {255, in.back}});
        break;
      default:
        records = Records({{0, in.fore}, {255, in.back}});
        break;
    }
  }
  const int64_t w = Width(in.rect), h = Height(in.rect);
  const double a = Radians(in.theta);
  const Stretch k = StretchFor(a, w, h);
  const double q = h == 0 || k.ky == 0 ? 0.0 : (k.kx * double(w)) / (double(h) * k.ky);
  double r = 0, s = 0;
  switch (in.angle) {
    case 0:
      r = kPi / 2, s = k.ky * double(h) / 32768;
      break;
    case kAngleMinus90:
      r = 0, s = k.kx * double(w) / 32768;
      break;
    case kAngleMinus135:
      r = std::atan(q), s = std::cos(r) * k.kx * double(w) / 16384;
      break;
    case kAngleMinus45:
      r = kPi - std::atan(q), s = std::cos(r) * k.kx * double(w) / 16384;
      break;
    default: {
      // Any other angle: the gradient runs along the fill angle (0 degrees
      // top to bottom, -90 left to right, as the named angles above), and
      // its 32768-unit square is stretched to the box's extent along the
      // direction it finally takes, |W cos d| + |H sin d|, so that it spans
      // the shape from edge to edge.
      r = Radians(FixedToDouble(int32_t(in.angle)) + 90);
      const double d = a - r;
      s = (std::fabs(double(w) * std::cos(d)) + std::fabs(double(h) * std::sin(d))) / 32768;
      break;
    }
  }
  const SwfMatrix m =
      Chain({SwfMatrix::Scale(float(s), 1.0f), SwfMatrix::Rotation(float((a - r) * 180 / kPi)),
             SwfMatrix::Translation(CentreX(in.rect), CentreY(in.rect))});
  return in.character->AddFillStyle(std::make_unique<SwfGradientFill>(true, m, std::move(records)));
}

// The fore and back colours and the shade colours of a fill. A background
// shape of a slide that follows its master's background takes the master's
// background colour on a title layout, and the fill type (returned) and back
// colour of the master's background shapes, the last one winning.
std::optional<uint32_t> ReadFillColors(const Shape& shape, FillInput& in, const Properties& props,
                                       const Shape* placeholder, const Presentation* presentation,
                                       const Slide* slide) {
  uint32_t fillColor = props.Value(kFillColor, kDefaultFillColor);
  const uint8_t foreAlpha = ToAlpha(shape.GetFillOpacity(placeholder));
  const int32_t backAlpha = ToAlpha(shape.GetFillBackOpacity(placeholder));
  const bool followsMaster =
      in.background && slide && (slide->GetSlideFlags() & Slide::kFollowMasterBackground);
  const MasterSlide* master = followsMaster ? TitleMasterOf(presentation, slide) : nullptr;
  if (master && slide->GetLayout() == 0) fillColor = master->backgroundColor;

  const uint32_t foreValue = Resolve(shape, fillColor, presentation, slide);
  in.fore = ColorOf(foreValue, foreAlpha);
  uint32_t backValue = BackColor(shape, props.Value(kFillBackColor, kDefaultFillColor), foreValue, backAlpha,
                                 presentation, slide);
  // Shade colours count when the property is there with a value; an array
  // that holds none (damaged) leaves the fore and back colours.
  const HashTableEntry* shades = props.Entry(kFillShadeColors);
  if (shades && shades->GetValue() != 0 && ShadeCount(IMSOArray(*shades)) > 0) in.shades = shades;

  std::optional<uint32_t> masterFillType;
  for (const Shape* s : master ? master->GetShapes().Items<Shape>() : ListItems<const Shape>(nullptr)) {
    if (!(s->GetFlags() & Shape::kBackgroundFlag)) continue;
    uint32_t v = 0;
    masterFillType = s->GetProperty(Shape::kFillTypeProperty, v) ? v : 0;
    v = kDefaultFillColor;
    s->GetProperty(kFillBackColor, v);
    backValue = BackColor(shape, v, foreValue, backAlpha, presentation, slide);
  }
  in.back = ColorOf(backValue, uint8_t(backAlpha));
  return masterFillType;
}

}  // namespace

double FixedToDouble(int32_t value) { return value / 65536.0; }

int32_t TruncToInt32Guarded(double value) {
  if (!std::isfinite(value)) return 0;
  if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(value);
}

uint32_t ModifyFillColor(uint32_t derived, uint32_t base) {
  const uint32_t d = (derived >> 16) & 0xFF;
  const bool darken = (derived & 0x100) != 0;
  uint32_t out = uint32_t(PPTColor::kExplicitRgb) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t x = (base >> shift) & 0xFF;
    const uint32_t y = darken ? d * x / 255 : uint32_t(std::trunc(255 - d * (255.0 - x) / 255 + 0.5));
    out |= (y & 0xFF) << shift;
  }
  return out;
}

void SchemeIndexToRGB(double index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  static constexpr uint8_t kScheme[8][3] = {{255, 255, 255}, {0, 0, 0},     {172, 168, 153}, {255, 255, 255},
                                            {187, 224, 227}, {51, 51, 153}, {0, 153, 153},   {153, 204, 0}};
  if (!std::isfinite(index)) return;
  const double i = std::trunc(index);
  if (i < 0 || i > 7) return;
  const auto& c = kScheme[size_t(i)];
  red = c[0], green = c[1], blue = c[2];
}

uint16_t CreateFillStyle(Shape& shape, SwfDefineShape3* character, Presentation* presentation, Slide* slide,
                         List* definitions, SwfMovie* movie) {
  const Shape* placeholder = MasterPlaceholder(shape, presentation, slide, true);
  if (shape.GetBounds().right == shape.GetBounds().left || shape.GetBounds().bottom == shape.GetBounds().top)
    return 0;
  const Properties props(shape, placeholder);
  const bool background = (shape.GetFlags() & Shape::kBackgroundFlag) != 0;
  const std::optional<uint32_t> fillBooleans =
      props.CountingBooleans(Shape::kFillBooleansProperty, kFillUseBit);
  const bool filled = background || (fillBooleans ? (*fillBooleans & kFilledBit) != 0
                                                  : !(presentation && shape.PictureIsListed(*presentation)));
  if (!filled || !character) return 0;

  const ShapeRect draw = shape.GetDrawRect(presentation && presentation->slideMovieMode);
  FillInput in{character,
               SwfRect(draw.left, draw.top, draw.right, draw.bottom),
               shape.GetBounds(),
               0,
               0,
               {},
               {},
               nullptr,
               background};
  in.angle = props.Value(kFillAngle, 0u);
  const std::optional<uint32_t> masterFillType =
      ReadFillColors(shape, in, props, placeholder, presentation, slide);
  const uint32_t fillType = masterFillType ? *masterFillType : shape.GetFillType(placeholder);
  in.theta = FixedToDouble(int32_t(props.Value(Shape::kRotationProperty, 0u)));
  if (shape.GetFlags() & Shape::kFlipHorizontalFlag) in.theta = -in.theta;
  if (shape.GetFlags() & Shape::kFlipVerticalFlag) in.theta = -in.theta;

  switch (fillType) {
    case 1: {
      // The fill picture property names the pattern; a shape without it
      // takes its own picture index (9999, none, for most shapes).
      uint32_t blip = uint32_t(shape.GetPictureIndex());
      props.Get(kFillBlip, blip);
      const Picture* picture = presentation ? presentation->FindPictureAt(int64_t(blip)) : nullptr;
      if (background) MarkBackgroundPicture(presentation, slide);
      return uint16_t(AddPatternFill(in, picture, definitions, movie));
    }
    case 2:
    case 3:
      if (background) MarkBackgroundPicture(presentation, slide);
      return uint16_t(AddPictureFill(shape, in, fillType == 2, presentation, slide, definitions, movie));
    case 5:
    case 6:
    case 7:
      if (background && in.shades) MarkBackgroundPicture(presentation, slide);
      return uint16_t(fillType == 5   ? AddCornerGradient(in, props)
                      : fillType == 6 ? AddCentreGradient(in, props)
                                      : AddLinearGradient(in, props));
    default:  // 0 solid, 4 shade, 8 title shade, 9 background and unknown types
      return uint16_t(character->AddSolidFill(in.fore));
  }
}

uint16_t CreateLineStyle(Shape& shape, SwfDefineShape3* character, Presentation* presentation, Slide* slide,
                         List*) {
  const Shape* placeholder = MasterPlaceholder(shape, presentation, slide, true);
  const Properties props(shape, placeholder);
  const std::optional<uint32_t> counted = props.CountingBooleans(Shape::kLineBooleansProperty, kLineUseBit);
  const uint32_t booleans = counted                                                ? *counted
                            : presentation && shape.PictureIsListed(*presentation) ? 0
                                                                                   : kLineBit;
  const bool hasLine = (booleans & kLineBit) || (shape.GetShapeType() == kStraightLineType && !counted);
  if (!hasLine || !character) return 0;
  const uint32_t color = Resolve(shape, props.Value(kLineColor, 0u), presentation, slide);
  uint32_t emu = 0;
  const double twips =
      props.Get(Shape::kLineWidthProperty, emu) ? std::trunc(emu / kEmuPerPoint * 20) : kDefaultLineTwips;
  const auto width = uint16_t(std::clamp(twips, 0.0, 65535.0));
  return uint16_t(character->AddLineStyle(width, ColorOf(color, 255)));
}

std::unique_ptr<SwfMatrix> CreateMatrix(const SwfRect& rect, int32_t rotation) {
  return Guarded("Shape::CreateMatrix", [&] {
    const float a = float(Radians(FixedToDouble(rotation)));
    const float c = std::cos(a), s = std::sin(a);
    const auto cx = float(TruncToInt32Guarded((double(rect.xmin) + rect.xmax) * 0.5));
    const auto cy = float(TruncToInt32Guarded((double(rect.ymin) + rect.ymax) * 0.5));
    const int32_t scale = TruncToInt32Guarded(c * 65536.0f);
    const int32_t skew0 = TruncToInt32Guarded(s * 65536.0f);
    const int32_t skew1 = TruncToInt32Guarded(-s * 65536.0f);
    const float tx = c * cx - s * cy - cx;
    const float ty = c * cy + s * cx - cy;
    return std::make_unique<SwfMatrix>(scale != SwfMatrix::kOne, scale, scale, skew0 != 0 || skew1 != 0,
                                       skew0, skew1, TruncToInt32Guarded(-double(tx)),
                                       TruncToInt32Guarded(-double(ty)));
  });
}

std::vector<std::unique_ptr<SwfPlaceObject2>> CreateShadowPlacements(Shape& shape, uint16_t characterId,
                                                                     Presentation* presentation, Slide* slide,
                                                                     const SwfMatrix& placement) {
  std::vector<std::unique_ptr<SwfPlaceObject2>> out;
  const Properties props(shape, MasterPlaceholder(shape, presentation, slide, false));
  if (!(props.Value(Shape::kShadowBooleansProperty, 0u) & kShadowOnBit)) return out;
  const uint32_t type = props.Value(Shape::kShadowTypeProperty, 0u);
  if (type != 0 && type != 1 && type != 5) return out;

  auto twips = [&](uint16_t id, int32_t fallback) {
    return int32_t(props.Value(id, uint32_t(fallback))) / kShadowEmuPerTwentyTwips * 20;
  };
  const double x1 = twips(Shape::kShadowOffsetXProperty, kDefaultShadowOffsetEmu);
  const double y1 = twips(Shape::kShadowOffsetYProperty, kDefaultShadowOffsetEmu);
  double x2 = 0, y2 = 0;
  if (type == 1) x2 = twips(kShadowSecondOffsetX, 0), y2 = twips(kShadowSecondOffsetY, 0);
  if (type == 5) x2 = -x1, y2 = -y1;

  const uint32_t shadowColor = props.Value(kShadowColor, kDefaultShadowColor);
  uint32_t color = Resolve(shape, shadowColor, presentation, slide);
  if (type == 5 && (shadowColor >> 24) == 0x10) {
    // An embossed or engraved shadow of a derived colour: a darker copy of
    // the shape's own line colour, or of its fill colour without a line.
    uint32_t lineBooleans = shape.GetShapeType() == kPictureFrameType ? 0 : kLineBit;
    shape.GetProperty(Shape::kLineBooleansProperty, lineBooleans);
    uint32_t own = 0;
    if (lineBooleans & kLineBit) {
      shape.GetProperty(kLineColor, own);
    } else {
      own = 0xFFFFFFFF;
      shape.GetProperty(kFillColor, own);
    }
    own = Resolve(shape, own, presentation, slide);
    color = 0;
    for (int shift = 0; shift <= 16; shift += 8)
      color |= uint32_t(std::trunc(((own >> shift) & 0xFF) * 0.6)) << shift;
  }
  uint32_t opacity = 0;
  // 8.8 multiplier; an opacity above 1.0 is held at 1.0.
  const int32_t alpha =
      props.Get(kShadowOpacity, opacity) ? int32_t(std::min<uint32_t>(opacity / 256, 256)) : 255;

  const ShapeRect draw = shape.GetDrawRect(presentation && presentation->slideMovieMode);
  const int32_t cx = TruncToInt32Guarded((double(draw.left) + draw.right) * 0.5);
  const int32_t cy = TruncToInt32Guarded((double(draw.top) + draw.bottom) * 0.5);
  const auto theta = float(FixedToDouble(int32_t(props.Value(Shape::kRotationProperty, 0u))));
  auto place = [&](double ox, double oy, bool light) {
    // Displaced by the offset turned through the rotation, then placed as
    // the shape is.
    const SwfMatrix toCentre = SwfMatrix::Translation(Clamp64(-int64_t(cx)), Clamp64(-int64_t(cy)));
    const SwfMatrix back = SwfMatrix::Translation(cx, cy);
    const SwfMatrix m = Chain({toCentre, SwfMatrix::Rotation(-theta), back,
                               SwfMatrix::Translation(TruncToInt32Guarded(ox), TruncToInt32Guarded(oy)),
                               toCentre, SwfMatrix::Rotation(theta), back, placement});
    int32_t rgb[3];
    for (int i = 0; i < 3; ++i) {
      const int32_t v = int32_t((color >> (8 * i)) & 0xFF);
      rgb[i] = !light ? v : v >= 153 ? 255 : v + 102;
    }
    const SwfCxform tint(true, true, 0, 0, 0, alpha, rgb[0], rgb[1], rgb[2], 0);
    const uint16_t depth = shape.GetDepth();
    shape.SetDepth(uint16_t(depth + 1));
    out.push_back(std::make_unique<SwfPlaceObject2>(false, false, true, false, depth, characterId, m, tint, 0,
                                                    std::nullopt, 0));
  };
  if (type != 0) place(x2, y2, true);
  place(x1, y1, false);
  return out;
}
