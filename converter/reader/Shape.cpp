/*
 * Holds what was read for one shape and answers questions about its geometry, line, fill, shadow,
 * text, timing, sounds and pictures. Setting an anchor starts swfBounds_ in twips, which the
 * Extend methods then widen. Drawing attributes sit in an optional property table; the line and
 * fill queries go on to a fallback shape and then to a default. Sounds and media are kept as ids
 * and looked up in the Presentation on each call, so IsSound and IsFlash depend on the entry being
 * marked as exported by then.
 */
#include "converter/reader/Shape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/reader/Animation.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "shared/Encoding.h"
#include "shared/TextConversion.h"

namespace {

// Line width of a shape whose table names none, in twips.
constexpr double kDefaultLineTwips = 15.0;
constexpr double kEmuPerPoint = 12700.0;
// Shadow offsets are EMU; 11430 EMU is a pixel of the slide, 20 twips.
constexpr double kShadowTwipsPerEmu = 20.0 / 11430.0;
constexpr int32_t kDefaultShadowOffsetEmu = 25400;
constexpr uint16_t kFillBackOpacityProperty = 388;  // 16.16

// A double truncated toward zero, held to 32 bits (a hostile table can ask
// for any size); not-a-number gives 0.
int32_t TruncToInt32(double v) {
  // Not-a-number fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Whole degrees of a 16.16 angle, floored, without sign, modulo 360.
int32_t QuarterTestAngle(int32_t fixed) {
  int64_t degrees = int64_t(fixed) >> 16;
  return int32_t(std::llabs(degrees) % 360);
}

}  // namespace

int32_t ToTwips(int64_t masterUnits) { return TruncToInt32(double(masterUnits) * SlideScale); }

Shape::Shape() : Shape(0, 0, 1) {}

Shape::Shape(uint32_t shapeId, uint32_t flags, uint32_t shapeType)
    : shapeId_(shapeId), shapeType_(shapeType), flags_(flags) {}

Shape::~Shape() = default;

void Shape::Print(ConversionLog* log) {
  if (!log || !log->IsLevelOn(3)) return;
  char line[96];
  std::snprintf(line, sizeof line, "Printing Shape: ID: %d Type: %d Flags: 0x%08x", int32_t(shapeId_),
                int32_t(shapeType_), flags_);
  std::string text = line;
  if (flags_ & kBackgroundFlag) text += " BACKGROUND";
  if (flags_ & kGroupFlag) text += " GROUP";
  log->Debug(text, 3);
}

List* Shape::GetDefinedPictures() { return parent_ ? parent_->GetDefinedPictures() : nullptr; }

// Makes a second, undrawn shape that carries the animation sound of this one. It owns copies of
// the property table and animation but gets no text box, action or media reference; this shape
// stays unchanged.
std::unique_ptr<Shape> Shape::CloneForSeparateExport() const {
  auto companion = std::make_unique<Shape>(shapeId_, flags_ & ~kBackgroundFlag, 1);
  companion->anchor_ = anchor_;
  if (properties_) companion->properties_ = std::make_unique<HashTable>(*properties_);
  if (animation_) {
    auto copy = std::make_unique<Animation>(animation_.get());
    copy->flags |= 0x1000;  // hidden: the companion only plays the sound
    // The sound id must be saved before the next line clears it; IsPicture looks it up through
    // companionSoundRef_.
    companion->companionSoundRef_ = copy->soundRef;
    copy->soundRef = 0;
    companion->animation_ = std::move(copy);
  }
  companion->depth_ = 1;
  companion->drawable_ = false;
  return companion;
}

void Shape::SetTextBox(std::unique_ptr<TextBox> textBox) { textBox_ = std::move(textBox); }
void Shape::SetPropertyTable(std::unique_ptr<HashTable> table) { properties_ = std::move(table); }
void Shape::SetAnimation(std::unique_ptr<Animation> animation) { animation_ = std::move(animation); }
void Shape::SetAction(std::unique_ptr<InteractiveInfo> action) { action_ = std::move(action); }

void Shape::AddBulletExtension(std::unique_ptr<BulletInfo> info) {
  if (!bulletExtensions_) bulletExtensions_ = std::make_unique<List>();
  bulletExtensions_->Add(std::move(info));
}

// Empty means a single point, not a zero area: a line from left 10 to right 50 with top and bottom
// both 20 still has bounds.
bool Shape::HasEmptyBounds() const {
  const ShapeRect& a = anchor_;
  return (a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0) ||
         (a.left == a.right && a.top == a.bottom);
}

void Shape::SetBoundsFromClientAnchor(int16_t top, int16_t left, int16_t right, int16_t bottom) {
  SetBoundsFromChildAnchor(left, top, right, bottom);
}

void Shape::SetBoundsFromChildAnchor(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  anchor_ = {left, top, right, bottom};
  // The bounds start again at the origin with just the size, dropping earlier extensions: left 100
  // and right 300 give ToTwips(200) as xmax. Subtracting in 64 bits keeps far-apart edges from
  // overflowing.
  swfBounds_ = {0, ToTwips(int64_t(right) - left), 0, ToTwips(int64_t(bottom) - top)};
}

void Shape::ExtendSwfBounds(const TwipsRect& r) {
  TwipsRect& b = swfBounds_;
  // All zeros with the flag clear means no bounds yet, so the first rectangle is taken whole.
  // Merged instead, 100 to 200 would become 0 to 200 and drag in the origin.
  if (swfBoundsSet_ || b.xmin != 0 || b.xmax != 0 || b.ymin != 0 || b.ymax != 0) {
    b.xmin = std::min(b.xmin, r.xmin);
    b.xmax = std::max(b.xmax, r.xmax);
    b.ymin = std::min(b.ymin, r.ymin);
    b.ymax = std::max(b.ymax, r.ymax);
    swfBoundsSet_ = true;
  } else {
    b = r;
  }
}

// Gives the anchor in twips, with width and height exchanged for a shape nearer to a quarter turn
// than to upright. The ranges include 45 and 225 but not 135 and 315; a shape in a group is left
// alone.
ShapeRect Shape::GetDrawRect(bool turn) const {
  uint32_t rotation = 0;
  GetProperty(kRotationProperty, rotation);
  const int32_t a = QuarterTestAngle(int32_t(rotation));
  const ShapeRect& b = anchor_;
  // Values stay 64-bit until they are twips: a box far out on a large
  // slide keeps its place.
  int64_t left = b.left, top = b.top, right = b.right, bottom = b.bottom;
  const bool quarterTurn = !inGroup_ && ((a >= 45 && a < 135) || (a >= 225 && a < 315));
  if (quarterTurn && turn) {
    // The file keeps such a box with width and height exchanged: turn it
    // about its centre.
    const int64_t k = ((bottom - top) - (right - left)) / 2;
    // Left 0, top 0, right 400, bottom 200 has k = -100 and becomes 100, -100, 300, 300: now 200
    // wide and 400 high, still centred on 200, 100.
    left -= k, top += k, right += k, bottom -= k;
  } else if (quarterTurn) {
    // Here x and y change places, which moves the box as well: left 100, top 20 becomes left 20,
    // top 100. ExtendBoundsForLineAndShadow is not affected, as it takes only the differences.
    left = b.top, top = b.left, right = b.bottom, bottom = b.right;
  }
  return {ToTwips(left), ToTwips(top), ToTwips(right), ToTwips(bottom)};
}

// Widens swfBounds_ by the room that outline and shadow need. A given rectangle is used as it is
// and gets no shadow; without one the shape's own size is placed at the origin.
void Shape::ExtendBoundsForLineAndShadow(const Presentation* presentation, const TwipsRect* rect) {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  if (rect) {
    xmin = rect->xmin, xmax = rect->xmax, ymin = rect->ymin, ymax = rect->ymax;
  } else {
    ShapeRect d = GetDrawRect(presentation && presentation->slideMovieMode);
    xmax = double(int64_t(d.right) - d.left);
    ymax = double(int64_t(d.bottom) - d.top);
  }

  uint32_t lineEmu = 0;
  double lineTwips = kDefaultLineTwips;
  // A stored width of 0 counts as missing and keeps the default; 9525 EMU gives 9525 * 20 / 12700
  // = 15 twips.
  if (GetProperty(kLineWidthProperty, lineEmu) && lineEmu != 0) lineTwips = lineEmu * 20.0 / kEmuPerPoint;
  const double h = lineTwips / 2;
  // Half the line lies outside the edge: with 15 twips, 0 to 2000 becomes -7 to 2007 after
  // truncation.
  xmin = std::trunc(xmin - h), ymin = std::trunc(ymin - h);
  xmax = std::trunc(xmax + h), ymax = std::trunc(ymax + h);

  uint32_t shadow = 0, shadowType = 0;
  GetProperty(kShadowTypeProperty, shadowType);
  if (!rect && GetProperty(kShadowBooleansProperty, shadow) && (shadow & 0x2) && shadowType == 0) {
    uint32_t dxEmu = kDefaultShadowOffsetEmu, dyEmu = kDefaultShadowOffsetEmu, rotation = 0;
    GetProperty(kShadowOffsetXProperty, dxEmu);
    GetProperty(kShadowOffsetYProperty, dyEmu);
    GetProperty(kRotationProperty, rotation);
    const double dx = int32_t(dxEmu) * kShadowTwipsPerEmu, dy = int32_t(dyEmu) * kShadowTwipsPerEmu;
    double degrees = int32_t(rotation) / 65536.0;
    // Each flip reverses the sense of the turn, so two flips cancel out.
    if (flags_ & kFlipHorizontalFlag) degrees = -degrees;
    if (flags_ & kFlipVerticalFlag) degrees = -degrees;
    const double r = std::sqrt(dx * dx + dy * dy);
    // The offset turns with the shape. The default 25400 EMU is about 44.4 twips each way, an
    // angle of 45 degrees; a further turn of 90 gives u = -44.4 and v = 44.4.
    const double angle = degrees * std::numbers::pi / 180 + std::atan2(dy, dx);
    const double u = r * std::cos(angle), v = r * std::sin(angle);
    xmin = std::trunc(std::min(xmin, xmin - u)), xmax = std::trunc(std::max(xmax, xmax + u));
    ymin = std::trunc(std::min(ymin, ymin - v)), ymax = std::trunc(std::max(ymax, ymax + v));
  }
  ExtendSwfBounds({TruncToInt32(xmin), TruncToInt32(xmax), TruncToInt32(ymin), TruncToInt32(ymax)});
}

void Shape::SetReplacement(std::string path) {
  // Kept apart from the path, so that a lookup that found nothing is remembered too.
  replacementLookedUp_ = true;
  replacementPath_ = std::move(path);
}

void Shape::SetParagraphRect(const TwipsRect& rect, size_t index) {
  if (index < paragraphRects_.size()) paragraphRects_[index] = rect;
}

// Needs a text box, an animation and no action. Build type 1 counts only with flag 0x4000, types 0
// and 254 do not count, and the other types do.
bool Shape::BuildsByParagraph() const {
  if (action_ || !textBox_ || !animation_) return false;
  switch (animation_->buildType) {
    case 0:
    case 254:
      return false;
    case 1:
      return (animation_->flags & 0x4000) != 0;
    default:
      return true;
  }
}

bool Shape::IsBuildReversed() const { return animation_ && (animation_->flags & 0x1); }

// Must run before SetParagraphTiming, which ignores an index outside the count. Old times are
// lost, and a negative count leaves none.
void Shape::ResetParagraphTiming(int32_t count) {
  const size_t n = count > 0 ? size_t(count) : 0;
  paragraphTimes_.assign(n, 0.0f);
  paragraphTimeSet_.assign(n, 0);
}

void Shape::SetParagraphTiming(int32_t index, float milliseconds) {
  if (index < 0 || index >= GetParagraphTimingCount()) return;
  paragraphTimes_[size_t(index)] = milliseconds;
  paragraphTimeSet_[size_t(index)] = 1;
}

// A 0 may be a real time, one not set yet or a bad index; IsParagraphTimeSet tells the first from
// the others.
float Shape::GetParagraphTime(int32_t index) const {
  return index >= 0 && index < GetParagraphTimingCount() ? paragraphTimes_[size_t(index)] : 0.0f;
}

bool Shape::IsParagraphTimeSet(int32_t index) const {
  return index >= 0 && index < GetParagraphTimingCount() && paragraphTimeSet_[size_t(index)] != 0;
}

bool Shape::IsHidden() const {
  uint32_t v = 0;
  return GetProperty(kShapeBooleansProperty, v) && (v & 0x2);
}

void Shape::SetIsHidden() {
  // SetProperty stores nothing without a table, so one is made here first.
  if (!properties_) properties_ = std::make_unique<HashTable>();
  uint32_t v = 0;
  GetProperty(kShapeBooleansProperty, v);
  SetProperty(kShapeBooleansProperty, v | 0x2);
}

// The external id leads to a multimedia entry and that entry to a sound. A break in this chain, or
// a sound not exported yet, gives false.
bool Shape::IsSound(const Presentation& p) const {
  return Guarded("Shape::IsSound", [&] {
    if (externalObjectRef_ == kNoExternalObject) return false;
    const Multimedia* m = p.FindMultimedia(externalObjectRef_);
    if (!m || m->GetKind() != Multimedia::kSound) return false;
    const Sound* s = p.FindSound(m->GetSoundRef());
    return s && s->IsExported();
  });
}

bool Shape::IsFlash(const Presentation& p) const {
  return Guarded("Shape::IsFlash", [&] {
    if (externalObjectRef_ == kNoExternalObject) return false;
    const Multimedia* m = p.FindMultimedia(externalObjectRef_);
    return m && m->GetKind() == Multimedia::kControl && m->GetControl() && m->GetControl()->IsExported();
  });
}

// Unlike IsSound and IsFlash, this asks only for the kind of the entry, not whether anything was
// exported.
bool Shape::IsLinkedPicture(const Presentation& p) const {
  return Guarded("Shape::IsPicture", [&] {
    if (externalObjectRef_ == kNoExternalObject) return false;
    const Multimedia* m = p.FindMultimedia(externalObjectRef_);
    return m && m->GetKind() == Multimedia::kVideo;
  });
}

bool Shape::PictureIsListed(const Presentation& p) const {
  return Guarded("Shape::PictureIsListed", [&] {
    // Pictures are found by their 1-based place in the store; every store
    // entry is listed, read or not.
    uint32_t pib = 0;
    const int64_t index = GetProperty(kPictureProperty, pib) ? int64_t(pib) : int64_t(pictureIndex_);
    return index >= 1 && index <= p.pictures.Count();
  });
}

bool Shape::IsPicture(const Presentation& p) const {
  return Guarded("Shape::IsPicture", [&] {
    uint32_t pib = 0;
    // A -1 rules the picture out even if the property table names one, whereas kNoPicture does so
    // only when the table has none.
    if (pictureIndex_ == -1) return false;
    if (!GetProperty(kPictureProperty, pib) && pictureIndex_ == kNoPicture) return false;
    return !IsSound(p) && !HasAnimationSound(p, companionSoundRef_) && !IsFlash(p);
  });
}

Sound* Shape::GetSound(const Presentation& p, uint32_t soundRef) const {
  return Guarded("Shape::GetSound", [&] { return p.FindSound(int32_t(soundRef)); });
}

bool Shape::HasAnimationSound(const Presentation& p, uint32_t soundRef) const {
  const Sound* s = p.FindSound(int32_t(soundRef));
  return s && s->IsExported();
}

bool Shape::IsSlideNarration(const Presentation& p, int32_t narrationOrder,
                             int32_t narrationOrderLimit) const {
  if (!animation_ || !(animation_->flags & 0x4) || !IsSound(p)) return false;
  // With a limit of 5, order 3 accepts only the animation whose order is 3, while order 6 is past
  // the limit and accepts any shape that got this far.
  return narrationOrderLimit < narrationOrder || int32_t(animation_->order) == narrationOrder;
}

// On false the value is left untouched. Callers here rely on this: they preset a default and may
// ignore the result.
bool Shape::GetProperty(uint16_t id, uint32_t& value) const {
  const HashTableEntry* e = properties_ ? properties_->GetEntry(id) : nullptr;
  if (!e) return false;
  value = e->GetValue();
  return true;
}

// Without a table nothing is stored and the result is false, so EnableFill and SetFillOpacity have
// no effect on such a shape.
bool Shape::SetProperty(uint16_t id, uint32_t value) {
  if (!properties_) return false;
  if (HashTableEntry* e = properties_->GetEntry(id))
    e->SetValue(value);
  else
    properties_->AddEntry(std::make_unique<HashTableEntry>(id, value));
  return true;
}

void Shape::EnableLine(bool on) {
  uint32_t v = 0x80000;
  GetProperty(kLineBooleansProperty, v);
  SetProperty(kLineBooleansProperty, on ? v | 0x8008 : v);
}

void Shape::EnableFill(bool on) {
  uint32_t v = 0x100000;
  GetProperty(kFillBooleansProperty, v);
  SetProperty(kFillBooleansProperty, on ? v | 0x100010 : v);
}

// The use bit says whether a table decides at all. For the fill, 0x100010 is yes, 0x100000 is no,
// and 0x10 alone leaves it to the fallback; if neither shape decides, the answer is true.
bool Shape::HasBooleanBit(uint16_t id, uint32_t useBit, uint32_t bit, const Shape* fallback) const {
  uint32_t v = 0;
  if (GetProperty(id, v) && (v & useBit)) return (v & bit) != 0;
  if (fallback && fallback->GetProperty(id, v) && (v & useBit)) return (v & bit) != 0;
  return true;
}

bool Shape::HasLine(const Shape* fallback) const {
  return HasBooleanBit(kLineBooleansProperty, 0x80000, 0x8, fallback);
}

bool Shape::HasFill(const Shape* fallback) const {
  return HasBooleanBit(kFillBooleansProperty, 0x100000, 0x10, fallback);
}

uint32_t Shape::GetFillType(const Shape* fallback) const {
  uint32_t v = 0;
  if (GetProperty(kFillTypeProperty, v)) return v;
  if (fallback && fallback->GetProperty(kFillTypeProperty, v)) return v;
  return 0;
}

int32_t Shape::GetFillOpacity(const Shape* fallback) const {
  uint32_t v = 0;
  // In 16.16, 65536 gives 255 and 32768 gives 127. The product is formed in 64 bits, since 255
  // times a large value does not fit in 32.
  if (GetProperty(kFillOpacityProperty, v) || (fallback && fallback->GetProperty(kFillOpacityProperty, v)))
    return int32_t(uint64_t(v) * 255 / 65536);
  return 255;
}

void Shape::SetFillOpacity(int32_t alpha) {
  // The factor is 65536 / 255, the reverse of the scaling in GetFillOpacity: 128 is stored as
  // 32896.
  SetProperty(kFillOpacityProperty, uint32_t(TruncToInt32(alpha * 257.00392156862745)));
}

void ShapeAnchor::SetClientAnchor(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  clientLeft = left, clientTop = top, clientRight = right, clientBottom = bottom;
}

void ShapeAnchor::SetClientAnchorPacked(uint32_t first, uint32_t second) {
  // Each word holds two signed 16-bit halves, with left and bottom in the upper ones: 0x000A0014
  // is left 10, top 20, and 0x0064003C is right 60, bottom 100.
  SetClientAnchor(int16_t(first >> 16), int16_t(first), int16_t(second), int16_t(second >> 16));
}

void ShapeAnchor::SetChildAnchor(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  childLeft = left, childTop = top, childRight = right, childBottom = bottom;
}

// The text of the shape for the lesson file: escaped by the shared XML
// escaping and in the active code page (whose character references keep
// what the code page cannot hold), or as it stands.
std::string Shape::GetXMLTextA() const {
  return Guarded("Shape::GetXMLTextA",
                 [&] { return textBox_ ? WideToAnsi(XmlEscape(textBox_->GetText())) : std::string(); });
}

std::u16string Shape::GetXMLTextW() const {
  return Guarded("Shape::GetXMLTextW", [&] { return textBox_ ? textBox_->GetText() : std::u16string(); });
}

// The colour of the scheme that applies to the slide: its master's when the
// slide follows the master's scheme, else its own; white where there is no
// scheme or no such colour. A slide that says it follows a master it does
// not have (main masters often say so: they have none) takes its own.
const PPTColor* Shape::GetColor(const Presentation* presentation, const Slide* slide, int index) const {
  return Guarded("Shape::GetColor", [&]() -> const PPTColor* {
    // Static, because the caller gets a pointer that must outlive the call.
    static const PPTColor kDefault(0xFFFFFFFF);
    if (!slide || index < 0 || index > 7) return &kDefault;
    const Slide* source = slide;
    if ((slide->GetSlideFlags() & Slide::kFollowMasterScheme) && presentation) {
      const int32_t masterId = int32_t(slide->GetMasterId());
      const Slide* master = presentation->FindMasterSlide(masterId);
      if (!master) master = presentation->FindTitleMasterSlide(masterId);
      if (master && master != slide) source = master;
    }
    // Returns in its first pass: only the first scheme counts, and an empty list falls through to
    // the default.
    for (const ColorScheme* scheme : source->GetColorSchemes().Items<ColorScheme>())
      return &scheme->GetColor(size_t(index));
    return &kDefault;
  });
}

std::string Shape::GetGroupTextA() const { return GetXMLTextA() + " "; }
std::u16string Shape::GetGroupText() const { return GetXMLTextW() + u" "; }

int32_t Shape::GetFillBackOpacity(const Shape* fallback) const {
  uint32_t v = 0;
  if (GetProperty(kFillBackOpacityProperty, v) ||
      (fallback && fallback->GetProperty(kFillBackOpacityProperty, v)))
    return int32_t(uint64_t(v) * 255 / 65536);
  return 255;
}

// Copies the look of the shape, with its own property table and a text box made by
// CreateHFTextBox. Animation, action and media reference are not carried over, and the background
// flag is cleared.
std::unique_ptr<Shape> Shape::CreateHFShape() const {
  return Guarded("Shape::CreateHFShape", [&] {
    auto copy = std::make_unique<Shape>();
    copy->shapeId_ = shapeId_;
    copy->flags_ = flags_ & ~kBackgroundFlag;
    copy->shapeType_ = shapeType_;
    copy->anchor_ = anchor_;
    copy->drawable_ = drawable_;
    if (textBox_) copy->textBox_ = textBox_->CreateHFTextBox();
    if (properties_) copy->properties_ = std::make_unique<HashTable>(*properties_);
    return copy;
  });
}
