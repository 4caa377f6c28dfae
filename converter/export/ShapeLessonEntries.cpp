// The lesson entries of a shape: its instances in the slide's page (where
// and how its movie is placed, with its build effect) and its elements
// (which movie file each instance shows). Writing them also builds the
// slide's instance records, the interactive objects of sounds, videos and
// Flash objects, and the effect copies bound to instances.
#include <algorithm>
#include <cmath>
#include <limits>

#include "converter/base/WException.h"
#include "converter/export/LessonFormat.h"
#include "converter/export/LessonRecords.h"
#include "converter/export/ShapeLessonEntries.h"
#include "converter/export/XMLCleanUp.h"
#include "converter/export/XMLFenwright.h"
#include "converter/media/PictureColorTransform.h"
#include "converter/reader/ExOleControl.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ParagraphMovieNames.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/shapes/ShapeStyles.h"
#include "platform/base/Escape.h"
#include "shared/TextConversion.h"

namespace {

// Master units to pixels (80 an inch).
constexpr double K = 0.1388888888888889;
// A shape of this type can give two entries, one for the drawn frame and one for the picture in
// it.
constexpr uint32_t kPictureFrame = 75;
constexpr uint16_t kCropTop = 256, kCropBottom = 257, kCropLeft = 258, kCropRight = 259;
constexpr uint16_t kBlipBooleans = 319, kContrast = 264, kBrightness = 265;
constexpr uint16_t kShadowColor = 513, kShadowOpacity = 516, kShadowSecondX = 519, kShadowSecondY = 520;
// 914400 EMU an inch over 80 pixels an inch; an offset of 25400 is about 2.2 pixels.
constexpr double kEmuPerPixel = 11430.0;

// Export2XML tests this before either pass, so a type listed here gets neither an instance nor an
// element through it.
bool NoEntries(uint32_t type) {
  return type == 14 || type == 18 || (type >= 24 && type <= 31) || type == 129 || type > 202;
}

// A multiplication of two values that may be out of range, held finite.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// Signed 16.16 fixed point: 0x8000 is 0.5 and 0xFFFF8000 is -0.5. Without the cast to a signed
// type, negative crops and angles would become huge positive values.
double Fixed(uint32_t v) { return int32_t(v) / 65536.0; }

// An absent property reads as 0, which means upright for the rotation and uncropped for the four
// crop sides.
double Property(const Shape& s, uint16_t id) {
  uint32_t v = 0;
  return s.GetProperty(id, v) ? Fixed(v) : 0.0;
}

// Follows the shape's external object to its multimedia entry and on to the sound; a break
// anywhere in that chain gives null.
const Sound* EntrySound(const Shape& s, const Presentation& p) {
  if (s.GetExternalObjectRef() == Shape::kNoExternalObject) return nullptr;
  const Multimedia* m = p.FindMultimedia(s.GetExternalObjectRef());
  if (!m || m->GetKind() != Multimedia::kSound) return nullptr;
  return p.FindSound(m->GetSoundRef());
}

// The picture property outranks the index kept in the shape, which serves only when the property
// is absent.
const Picture* PictureOf(const Shape& s, const Presentation& p) {
  uint32_t pib = 0;
  const int64_t index =
      s.GetProperty(Shape::kPictureProperty, pib) ? int64_t(pib) : int64_t(s.GetPictureIndex());
  return p.FindPictureAt(index);
}

// Such a picture is exported as a movie of its own, named after the shape, instead of sharing the
// picture's movie.
bool HasLinkAction(const Shape& s) { return s.GetAction() && !s.IsActionButton(); }

// Build types 0 and 254 count as no build, so a shape with such an effect gets an animation entry
// only if it is a sound or builds by paragraph.
bool IsBuilt(const Animation* a) { return a && a->buildType != 0 && a->buildType != 254; }

// Finds the master's shape of the same text type, from which line, fill and shadow settings can be
// inherited. Main masters are searched before title masters. A shape that is itself the one found
// gets null, so that it does not inherit from itself.
const Shape* MasterPlaceholder(const Shape& s, const Presentation& p, const Slide& slide) {
  const TextBox* text = s.GetTextBox();
  if (!text) return nullptr;
  const int32_t masterId = int32_t(slide.GetMasterId());
  MasterSlide* master = p.FindMasterSlide(masterId);
  if (!master) master = p.FindTitleMasterSlide(masterId);
  if (!master) return nullptr;
  const Shape* found = master->FindShapeByTextType(text->GetTextType());
  return found == &s ? nullptr : found;
}

bool DrawsFrame(const Shape& s, const Presentation& p, const Slide& slide) {
  const Shape* placeholder = MasterPlaceholder(s, p, slide);
  return s.HasLine(placeholder) || s.HasFill(placeholder);
}

// Nothing is placed for a hidden drawing, a foreign control that is no
// Flash movie, or an empty anchor (a sound excepted).
bool SkipsEntries(const Shape& s, const Presentation& p) {
  if (s.GetShapeType() == 100 && !s.IsDrawable()) return true;
  if (s.GetShapeType() == 201 && !s.IsFlash(p)) return true;
  return s.HasEmptyBounds() && !s.IsSound(p);
}

// Shape 42 gives "0000000042".
std::string TenDigits(const Shape& s) { return LessonFormat("%010lld", (long long)s.GetShapeId()); }

// The name is the key by which Tie later finds the instance records, so a change here needs the
// same change in ExportElement2XML. The prefix tells the kinds apart: shape 42 is "v000000042" as
// a video and "p000000042" as a plain picture. Flash movies and sounds are numbered by their
// object or sound, not by the shape.
std::string InstanceName(const Shape& s, const Presentation& p) {
  const long long id = s.GetShapeId();
  // Linked pictures are tested first because a shape can count as both a linked and an ordinary
  // picture.
  if (s.IsLinkedPicture(p)) return LessonFormat("v%09lld", id);
  if (s.IsPicture(p)) return HasLinkAction(s) ? TenDigits(s) : LessonFormat("p%09lld", id);
  if (s.IsFlash(p)) return LessonFormat("e%09lld", (long long)s.GetExternalObjectRef());
  if (s.IsSound(p)) {
    const Sound* sound = EntrySound(s, p);
    return LessonFormat("s%09d", sound ? sound->GetId() : 0);
  }
  if (s.HasAnimationSound(p, s.GetAnimationSoundRef()))
    return LessonFormat("s%09d", p.FindSound(int32_t(s.GetAnimationSoundRef()))->GetId());
  if (s.GetShapeType() != 201) return TenDigits(s);
  return "0000000000";
}

// The values every instance of a shape shares.
struct Placement {
  double rotation = 0;
  double x = 0, y = 0;  // rotated corner, placed
  double width = 0, height = 0;
  double dx = 0, dy = 0;
};

Placement CommonPlacement(const Shape& s, const Presentation& p, const InstancePlacement* placement) {
  Placement c;
  double r = Property(s, Shape::kRotationProperty);
  // t is the angle brought into 0 to 360 and only chooses the orientation below; r keeps the angle
  // as stored for the output. -90 becomes 270 here.
  double t = r;
  if (std::isfinite(t)) t = std::fmod(t, 360.0);
  if (t < 0) t += 360;
  const ShapeRect& a = s.GetBounds();
  const double w = double(a.right) - a.left, h = double(a.bottom) - a.top;
  double cx = a.left, cy = a.top;
  // For a shape lying nearer its side, the corner is that of the box with width and height
  // exchanged around the same centre. A box from (100, 100) to (300, 200) has w 200 and h 100, so
  // the corner moves to (150, 50) and the centre stays at (200, 150).
  if ((t >= 45 && t < 135) || (t >= 225 && t < 315)) {
    cx = std::trunc(a.left + (w - h) * 0.5);
    cy = std::trunc(a.top + (h - w) * 0.5);
  }
  // Each flip reverses the sense of rotation, so two flips cancel: 30 degrees becomes -30 with one
  // flip and stays 30 with both.
  if (s.GetFlags() & Shape::kFlipHorizontalFlag) r = -r;
  if (s.GetFlags() & Shape::kFlipVerticalFlag) r = -r;
  c.rotation = r;
  if (placement) c.dx = placement->dx, c.dy = placement->dy;
  // The shadow offset is already in pixels and is added after scaling, while the anchor is
  // converted and scaled first: 576 master units are 80 pixels before the scale.
  c.x = Finite(c.dx + cx * K * p.xScale + p.xOffset);
  c.y = Finite(c.dy + cy * K * p.yScale + p.yOffset);
  // Twenty twips to the pixel: an anchor 288 units wide is 40 pixels, kept as 800.
  c.width = w * K * 20;
  c.height = h * K * 20;
  return c;
}

// Writes the instances of one shape at one placement, keeping a record with the values that go to
// the file. Open leaves the instance element unfinished, so attributes, parameters and animation
// must follow in that order and each path has to write the closing tag itself. The placement is
// held by pointer and must outlive the writer.
class InstanceWriter {
public:
  InstanceWriter(XMLFenwright& w, Presentation& p, Slide& slide, Shape& s, const InstancePlacement* placement)
      : w_(w),
        p_(p),
        slide_(slide),
        s_(s),
        placement_(placement),
        rec_(w.Records().Of(slide)),
        c_(CommonPlacement(s, p, placement)) {}

  // Read whenever a record is made, so raising the slide's counter moves only the records made
  // afterwards.
  int32_t Depth() const { return int32_t(slide_.depthCounter) + int32_t(s_.GetDepth()); }

  // The record is filled but not yet registered; the caller passes it to the slide's records,
  // which then own it.
  std::unique_ptr<InstanceInfo> Record(const TwipsRect& bounds, const std::string& name) {
    auto r = std::make_unique<InstanceInfo>(SwfRect(bounds.xmin, bounds.ymin, bounds.xmax, bounds.ymax));
    r->depth = Depth();
    r->x = c_.x, r->y = c_.y;
    r->width = c_.width, r->height = c_.height;
    r->flipH = (s_.GetFlags() & Shape::kFlipHorizontalFlag) != 0;
    r->flipV = (s_.GetFlags() & Shape::kFlipVerticalFlag) != 0;
    r->xScale = p_.xScale, r->yScale = p_.yScale;
    r->rotation = c_.rotation;
    r->alpha = 100;
    r->name = name;
    return r;
  }

  void Open(InstanceInfo& r) {
    w_.OpenInstanceRef(r.name);
    w_.AddIntAttribute("int", "depth", r.depth);
    // The file gets the depth before this step and the record keeps the higher one: 7 in the file
    // is 10 in the record.
    r.depth += 3;
  }

  void Position(const InstanceInfo& r) {
    w_.AddDoubleAttribute("double", "x", r.x);
    w_.AddDoubleAttribute("double", "y", r.y);
    w_.AddDoubleAttribute("double", "xscale", r.xScale);
    w_.AddDoubleAttribute("double", "yscale", r.yScale);
  }

  void RotateAlphaAndTint(InstanceInfo& r) {
    w_.AddDoubleAttribute("double", "rotate", r.rotation);
    w_.AddDoubleAttribute("double", "alpha", r.alpha);
    // A shadow's tint takes precedence over the picture's brightness and contrast, so the two are
    // never combined.
    if (placement_) {
      const InstancePlacement& pl = *placement_;
      const double mult[4] = {pl.multR, pl.multG, pl.multB, pl.multA};
      const int32_t add[4] = {TruncToInt32Guarded(pl.addR), TruncToInt32Guarded(pl.addG),
                              TruncToInt32Guarded(pl.addB), TruncToInt32Guarded(pl.addA)};
      Tint(r, mult, add);
    } else if (const std::unique_ptr<SwfCxform> colour = ColourPictureTint()) {
      // A colour picture's movie is shared: the shape's brightness and
      // contrast go with its instance.
      const double mult[4] = {colour->mult[0] / 256.0, colour->mult[1] / 256.0, colour->mult[2] / 256.0,
                              colour->mult[3] / 256.0};
      // In the colour transform 256 stands for a factor of 1.0, so a stored 128 is written as 0.5.
      // Tint converts back for the record.
      Tint(r, mult, colour->add);
    }
  }

  // The brightness and contrast of a colour-mode picture frame; null for
  // any other shape and for settings that change nothing.
  std::unique_ptr<SwfCxform> ColourPictureTint() const {
    // The other kinds do not show the shared picture movie, so there is nothing to correct on
    // their instance.
    if (!s_.IsPicture(p_) || s_.IsLinkedPicture(p_) || HasLinkAction(s_)) return nullptr;
    // The starting values are the neutral ones, brightness 0 and contrast 1.0 in 16.16, and stay
    // in place when a property is absent.
    uint32_t booleans = 0, brightness = 0, contrast = 0x10000;
    // With either of these bits set, ExportElement2XML names a picture file of the shape's own, so
    // no tint is put on the instance.
    if (s_.GetProperty(kBlipBooleans, booleans) && (booleans & 0x6)) return nullptr;
    s_.GetProperty(kBrightness, brightness);
    s_.GetProperty(kContrast, contrast);
    return PictureColorTransform(int32_t(brightness), int32_t(contrast));
  }

  void Tint(InstanceInfo& r, const double (&mult)[4], const int32_t (&add)[4]) {
    static const char* const kMult[] = {"multR", "multG", "multB", "multA"};
    static const char* const kAdd[] = {"addR", "addG", "addB", "addA"};
    for (int i = 0; i < 4; ++i) w_.AddDoubleAttribute("double", kMult[i], mult[i]);
    for (int i = 0; i < 4; ++i) w_.AddIntAttribute("int", kAdd[i], add[i]);
    // The flags tell the transform which half differs from neutral, that is from adding 0 and
    // multiplying by 1.
    const bool hasAdd = std::any_of(add, add + 4, [](int32_t v) { return v != 0; });
    const bool hasMult = std::any_of(mult, mult + 4, [](double v) { return v != 1.0; });
    r.cxform =
        std::make_unique<SwfCxform>(hasAdd, hasMult, TruncToInt32Guarded(mult[0] * 256),
                                    TruncToInt32Guarded(mult[1] * 256), TruncToInt32Guarded(mult[2] * 256),
                                    TruncToInt32Guarded(mult[3] * 256), add[0], add[1], add[2], add[3]);
  }

  // The usual sequence for instances at the common position. Main runs the steps itself because
  // pictures and Flash movies replace the middle one.
  void Common(InstanceInfo& r) {
    Open(r);
    Position(r);
    RotateAlphaAndTint(r);
  }

  void TextParameter(const std::string& name, const std::string& value) {
    w_.WriteRaw("<parameters><parameter>");
    w_.AddAttribute("String", "name", name);
    w_.AddAttribute("String", "value", value);
    w_.WriteRaw("</parameter></parameters>");
  }

  // An effect copy bound to the record; timing from the paragraph times
  // of entry j (none below 0); the order replaced when given.
  template <class Extra>
  void AnimationEntry(InstanceInfo* r, int32_t j, int64_t order, Extra&& extra) {
    // The effect is copied because several instances of a shape can share it while each needs its
    // own delay and order.
    Animation* copy = rec_.AddAnimation(*s_.GetAnimation(), r);
    if (j >= 0 && s_.HasTimingArray()) {
      // A paragraph beyond the stored times still advances automatically, with a delay of 0.
      const bool inRange = j < s_.GetParagraphTimingCount();
      copy->flags |= 0x4;
      copy->delay = inRange ? uint32_t(TruncToInt32Guarded(s_.GetParagraphTime(j))) : 0;
      if (inRange && s_.IsParagraphTimeSet(j)) copy->tagTimed = 1;
    }
    // A negative order keeps the one of the shape's own effect.
    if (order >= 0) copy->order = uint16_t(order);
    w_.WriteRaw("<animation>");
    w_.AddIntAttribute("int", "type", copy->effect);
    w_.AddIntAttribute("int", "direction", copy->direction);
    w_.AddUnsignedAttribute("int", "delay", copy->delay);
    w_.AddIntAttribute("int", "order", copy->order);
    w_.AddIntAttribute("int", "advanceType", (copy->flags & 0x4) ? 1 : 0);
    w_.AddIntAttribute("int", "afterEffect", copy->afterEffect);
    // The caller's attributes must be added here, while the animation element is still open.
    extra();
    w_.WriteRaw("</animation>");
    slide_.SetHasAnimations();
  }

  void ParagraphBuild(const std::string& base);
  void PictureWithAction(const std::string& name);
  void Main(const std::string& name);

private:
  void PicturePosition(InstanceInfo& r);
  void FlashPosition(InstanceInfo& r);
  std::string TestData(InstanceInfo& r);

  XMLFenwright& w_;
  Presentation& p_;
  Slide& slide_;
  Shape& s_;
  const InstancePlacement* placement_;
  SlideLessonRecords& rec_;
  Placement c_;
};

// Writes one instance for the background, then one for each paragraph and, where the effect has a
// sound, further ones for the sound. The shape must have an animation. The "_back" and "_0000"
// endings must match those in ExportElement2XML, which ties the movie files to these records.
void InstanceWriter::ParagraphBuild(const std::string& base) {
  const Animation& a = *s_.GetAnimation();
  const bool withBack = s_.HasBackgroundWithText();
  InstanceInfo* back = rec_.Insert(Record(s_.GetSwfBounds(), base + "_back"));
  // The counter goes up after each record so that the next one gets a depth of its own.
  ++slide_.depthCounter;
  back->range = true;
  Common(*back);
  // The background takes part in the build only when it appears with the text; otherwise it
  // carries no effect.
  if (withBack) {
    back->animated = true;
    AnimationEntry(back, 0, -1, [] {});
  }
  w_.WriteRaw("</instance>");

  // An animated background uses the first timing entry and the first place in the order, which
  // shifts the paragraphs by one.
  const int32_t b = withBack ? 1 : 0;
  const int32_t count = s_.GetParagraphCount();
  const Sound* sound = a.soundRef ? p_.FindSound(int32_t(a.soundRef)) : nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = size_t(i);
    // If there are fewer rectangles than paragraphs, the rest take the bounds of the whole shape.
    const TwipsRect& bounds = at < s_.ParagraphRects().size() ? s_.ParagraphRects()[at] : s_.GetSwfBounds();
    InstanceInfo* r = rec_.Insert(Record(bounds, base + LessonFormat("_%04d", i)));
    ++slide_.depthCounter;
    r->animated = withBack;
    r->range = true;
    if (at < s_.ParagraphEnds().size() && at < s_.ParagraphStarts().size()) {
      r->firstChar = s_.ParagraphStarts()[at];
      r->lastChar = s_.ParagraphEnds()[at];
    }
    Common(*r);
    TextParameter("text", s_.GetXMLTextA());
    // With effect order 5, an animated background and three paragraphs, the orders are 6, 7, 8.
    // With the reverse flag they are 9, 8, 7, so that the last paragraph appears first.
    const int64_t order = int64_t(a.order) + b + ((a.flags & 0x1) ? count - i : i);
    AnimationEntry(r, b + i, order, [] {});
    w_.WriteRaw("</instance>");

    // Without an animated background the first paragraph gets no sound instance of its own: three
    // paragraphs give two sound instances, or three with the background.
    if (!sound || (i == 0 && !withBack)) continue;
    // These records share one name, which the slide's records allow; Tie later gives the sound
    // file to all of them.
    InstanceInfo* sr = rec_.Insert(Record(s_.GetSwfBounds(), LessonFormat("s%09d", sound->GetId())));
    rec_.AddMedia(std::make_unique<InteractiveObjectInfo>(), sr);
    ++slide_.depthCounter;
    // Replaces the size in twips set by Record with the anchor's size in master units.
    sr->width = double(s_.GetBounds().right) - s_.GetBounds().left;
    sr->height = double(s_.GetBounds().bottom) - s_.GetBounds().top;
    Common(*sr);
    const bool ownSound = s_.IsSound(p_);
    // The shape's own sound gets duration 0. An effect sound gets its real duration, capped to fit
    // a signed integer, and only once it has been exported; until then the attribute is left out.
    AnimationEntry(sr, b + i, order, [&] {
      w_.AddIntAttribute("int", "hideMultimedia", 1);
      if (ownSound)
        w_.AddIntAttribute("int", "duration", 0);
      else if (sound->IsExported())
        w_.AddIntAttribute("int", "duration", int32_t(std::min<uint32_t>(sound->GetDuration(), INT32_MAX)));
    });
    w_.WriteRaw("</instance>");
  }
  // Takes back one step, so the counter ends up raised by one less than the number of instances: a
  // background and three paragraphs without sound add 3.
  --slide_.depthCounter;
}

// The caller raises the depth counter first, because the record takes its depth here. Index -1
// keeps the paragraph times out of the effect.
void InstanceWriter::PictureWithAction(const std::string& name) {
  InstanceInfo* r = rec_.Insert(Record(s_.GetSwfBounds(), name));
  Common(*r);
  if (IsBuilt(s_.GetAnimation())) {
    r->animated = true;
    AnimationEntry(r, -1, -1, [] {});
  }
  w_.WriteRaw("</instance>");
}

// The picture's movie shows the uncropped picture, so the instance is enlarged and shifted until
// the visible part falls on the anchor, and a mask hides the rest. For an anchor 80 pixels wide
// with a quarter cropped on the left and on the right, the full width a is 160 and the movie
// starts 40 pixels further left.
void InstanceWriter::PicturePosition(InstanceInfo& r) {
  const double L = Property(s_, kCropLeft), T = Property(s_, kCropTop);
  const double R = Property(s_, kCropRight), B = Property(s_, kCropBottom);
  const ShapeRect& an = s_.GetBounds();
  const double w = double(an.right) - an.left, h = double(an.bottom) - an.top;
  // Crops that leave nothing visible would divide by zero; the full size is then 0 and no shift is
  // made.
  const double a = (1 - R - L) != 0 ? w * K / (1 - R - L) : 0;
  const double b = (1 - T - B) != 0 ? h * K / (1 - T - B) : 0;
  const std::optional<PictureExportState> found = w_.Records().FindPictureState(PictureOf(s_, p_));
  // Points into the local optional, so it is good only within this function. It is null for a
  // picture without export state; the scale is then the presentation's alone and the mask has no
  // size.
  const PictureExportState* state = found ? &*found : nullptr;
  if (state && state->animated) {
    auto object = std::make_unique<InteractiveObjectInfo>();
    object->secondKind = 1, object->start = 1, object->loop = 1;
    rec_.AddMedia(std::move(object), &r);
  }
  r.x = Finite(c_.dx + (an.left * K - a * L) * p_.xScale + p_.xOffset);
  r.y = Finite(c_.dy + (an.top * K - b * T) * p_.yScale + p_.yOffset);
  r.xScale = GetScaleX(s_, &p_, state) * p_.xScale;
  r.yScale = GetScaleY(s_, &p_, state) * p_.yScale;
  Position(r);
  if (L != 0 || T != 0 || R != 0 || B != 0) {
    const double pw = state ? state->width : 0, ph = state ? state->height : 0;
    r.mask = true;
    // The record holds the mask in the picture's own size, while the file gets width and height as
    // fractions: a quarter cropped on both sides writes a maskwidth of 0.5.
    r.maskX = pw * L, r.maskY = ph * T;
    r.maskWidth = pw * (1 - R - L), r.maskHeight = ph * (1 - B - T);
  }
  w_.AddDoubleAttribute("double", "maskx", r.maskX);
  w_.AddDoubleAttribute("double", "masky", r.maskY);
  w_.AddDoubleAttribute("double", "maskwidth", 1 - R - L);
  w_.AddDoubleAttribute("double", "maskheight", 1 - B - T);
}

// A Flash movie keeps its proportions: the smaller of both scales serves
// both sides and the movie is centred along the other.
void InstanceWriter::FlashPosition(InstanceInfo& r) {
  const Multimedia* m = p_.FindMultimedia(s_.GetExternalObjectRef());
  const ExOleControl* control = m ? m->GetControl() : nullptr;
  const double W = control ? control->GetWidth() : 0, H = control ? control->GetHeight() : 0;
  const ShapeRect& an = s_.GetBounds();
  const double w = double(an.right) - an.left, h = double(an.bottom) - an.top;
  // A movie of unknown size is fitted as if it were 826 by 620.
  const double fx = w * K / (W != 0 ? W : 826), fy = h * K / (H != 0 ? H : 620);
  const double scale = std::min(fx, fy);
  double ox = 0, oy = 0;
  // The spare room is measured in the movie's own size and halved. A 400 by 200 movie in a 200 by
  // 200 pixel box has scales 0.5 and 1, so it is shown 100 high and moved down by (1 - 0.5) * 200
  // * 0.5 = 50. If the size is unknown, the offset is 0.
  if (fx < fy)
    oy = TruncToInt32Guarded((fy - fx) * H * 0.5);
  else
    ox = TruncToInt32Guarded((fx - fy) * W * 0.5);
  r.x = Finite(c_.dx + (an.left * K + ox) * p_.xScale + p_.xOffset);
  r.y = Finite(c_.dy + (an.top * K + oy) * p_.yScale + p_.yOffset);
  r.xScale = scale * p_.xScale, r.yScale = scale * p_.yScale;
  Position(r);
}

// The description a video or Flash instance hands its movie, escaped for
// an attribute value.
std::string InstanceWriter::TestData(InstanceInfo& r) {
  // Besides building the text, this fills in scale, loop and name of the record's interactive
  // object, so that object has to be attached beforehand. Without a multimedia entry the text is
  // empty.
  const bool video = s_.IsLinkedPicture(p_);
  std::u16string text;
  // The entry through the presentation's index (the first of its id), so
  // that a slide of many objects does not walk the list for each.
  if (const Multimedia* m = p_.FindMultimedia(s_.GetExternalObjectRef())) {
    if (video) {
      // The entry keeps no display width: the movie shows at its own size.
      const double scale = 1.0;
      if (r.child) r.child->scale = scale;
      const bool loop = (m->GetFlags() & 0x1) != 0;
      const bool autoplay = s_.GetAnimation() && (s_.GetAnimation()->flags & 0x4);
      std::u16string path = m->GetPath();
      // Only the file name is handed on: "clips\a.avi" becomes "a.avi". Both kinds of slash are
      // accepted.
      const size_t slash = path.find_last_of(u"/\\");
      if (slash != std::u16string::npos) path.erase(0, slash + 1);
      text = Utf8ToWide(LessonFormat("<xml><name scale='%.5f' autoplay='%s' loop='%s'>", scale,
                                     autoplay ? "true" : "false", loop ? "true" : "false")) +
             path + u"</name></xml>";
      if (r.child) r.child->loop = loop ? 1 : 0;
    } else if (m->GetControl()) {
      text = m->GetControl()->GetXmlText();
      if (r.child) r.child->name = text;
    }
  }
  // Printable ASCII passes; every other character becomes a blank.
  return platform::base::EscapeXml<std::string>(text, {}, [](std::string& out, char16_t ch) {
    out += (ch >= 0x21 && ch <= 0x7F) ? char(ch) : ' ';
  });
}

void InstanceWriter::Main(const std::string& name) {
  auto owned = Record(s_.GetSwfBounds(), name);
  // The reference stays good after the record is handed over below, since moving the owning
  // pointer does not move the record.
  InstanceInfo& r = *owned;
  const Animation* anim = s_.GetAnimation();
  const bool sound = s_.IsSound(p_), video = s_.IsLinkedPicture(p_), flash = s_.IsFlash(p_);
  const bool animationSound = s_.HasAnimationSound(p_, s_.GetAnimationSoundRef());
  const bool automatic = anim && (anim->flags & 0x4);
  // The object is attached before the position and the parameters are written, because TestData
  // completes it through the record.
  if (animationSound || sound || video || flash) {
    auto object = std::make_unique<InteractiveObjectInfo>();
    if (sound) {
      // Only a sound that starts by itself can be narration, and then only if the slide's
      // narration order is past its limit or equals this effect's order.
      const bool narration = automatic && (slide_.narrationOrder > slide_.narrationOrderLimit ||
                                           slide_.narrationOrder == anim->order);
      object->kind = narration ? InteractiveObjectInfo::kNarration : InteractiveObjectInfo::kSound;
      object->start = automatic ? 1 : 0;
    } else if (video) {
      object->kind = InteractiveObjectInfo::kVideo;
      object->start = automatic ? 1 : 0;
    } else if (flash) {
      object->kind = InteractiveObjectInfo::kFlashOrAnimatedPicture, object->secondKind = 1,
      object->start = 1;
    }
    rec_.AddMedia(std::move(object), &r);
  }
  Open(r);
  // A video can count as a picture too, but it is placed at the common position because it has no
  // crop or picture state to apply.
  if (s_.IsPicture(p_) && !video)
    PicturePosition(r);
  else if (flash)
    FlashPosition(r);
  else
    Position(r);
  rec_.Insert(std::move(owned));
  RotateAlphaAndTint(r);
  // A text box takes precedence: a Flash or video shape with text hands over the text and no
  // description.
  if (s_.GetTextBox())
    TextParameter("text", s_.GetXMLTextA());
  else if (flash || video)
    TextParameter("testData", TestData(r));
  // A sound gets its animation entry even when its effect has no build; other shapes need a real
  // build.
  if (anim && (IsBuilt(anim) || sound)) {
    r.animated = true;
    AnimationEntry(&r, 0, -1, [&] {
      w_.AddIntAttribute("int", "hideMultimedia", (anim->flags & 0x1000) ? 1 : 0);
      if (sound || animationSound) w_.AddIntAttribute("int", "duration", 0);
    });
  }
  w_.WriteRaw("</instance>");
}

// Runs the body with the shape drawn as the frame of its picture (a plain
// rectangle without picture), and restores it. The frame is a drawing
// only: the sound or video the shape holds stays with the shape's own
// entry, so that it has one holder.
template <class Body>
void AsFrame(Shape& s, Body&& body) {
  const uint32_t keptType = s.GetShapeType();
  const int32_t keptPicture = s.GetPictureIndex();
  const uint32_t keptObject = s.GetExternalObjectRef();
  // Called on both ways out, since the shape is used again afterwards and must not stay a
  // rectangle after an exception.
  auto restore = [&] {
    s.SetShapeType(keptType);
    s.SetPictureIndex(keptPicture);
    s.SetExternalObjectRef(keptObject);
  };
  // With this type the nested export call passes by the picture frame branch, which ends the
  // recursion after one step.
  s.SetShapeType(1);
  s.SetPictureIndex(-1);
  s.SetExternalObjectRef(Shape::kNoExternalObject);
  try {
    body();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// Gives the shape the slide's next entry number as its depth, so that what follows a shadow or
// frame gets a place of its own. The number is cut to 16 bits.
void NextIndex(Shape& s, Slide& slide) { s.SetDepth(uint16_t(slide.xmlEntryCounter++)); }

// The default arguments are non-null placeholders, so a caller that leaves out presentation and
// slide is checked for the writer only.
XMLFenwright& Writer(XMLFenwright* w, const char* location, const void* presentation = "",
                     const void* slide = "") {
  if (!presentation || !slide)
    throw WException("The lesson entries need a presentation and a slide", "none given", location, 2);
  if (!w) throw WException("The lesson file has no writer", "no writer given", location, 2);
  return *w;
}

void ElementEntry(XMLFenwright& w, const std::string& name, const std::string& file,
                  const std::string& caption, bool captionIsNumber, int32_t number) {
  w.OpenElement(name);
  if (captionIsNumber)
    w.AddIntAttribute("String", "caption", number);
  else
    w.AddAttribute("String", "caption", caption);
  w.AddEmptyAttribute("String", "description");
  w.WriteRaw("<file>");
  w.AddAttribute("String", "filename", file);
  w.AddEmptyAttribute("String", "path");
  w.WriteRaw("</file></element>");
}

// Gives the file to every record of the name (a shadow copy and the shape,
// or a sound object and an effect sound, share one) and, when asked,
// records it for the duplicate clean-up.
void Tie(XMLFenwright& w, Presentation& p, Slide& slide, const std::string& name, const std::string& file,
         bool recordFile) {
  auto [first, last] = w.Records().Of(slide).Instances().equal_range(name);
  // Without an instance of that name nothing is recorded for the clean-up either, so the instance
  // pass has to come before the element pass.
  if (first == last) return;
  for (auto it = first; it != last; ++it) it->second->elementFile = file;
  if (recordFile) w.Records().CleanUp().AddFileElement(p, name, file);
}

}  // namespace

// Mode 0 writes instances, any other mode elements. Groups are passed on first and so skip the
// test of the shape type.
void Export2XML(Shape& shape, XMLFenwright* writer, Presentation* presentation, Slide* slide, int32_t mode) {
  if (shape.IsGroup()) return Export2XML(static_cast<GroupShape&>(shape), writer, presentation, slide, mode);
  XMLFenwright& w = Writer(writer, "Shape::Export2XML");
  Guarded("Shape::Export2XML", [&] {
    if (NoEntries(shape.GetShapeType()) || (shape.GetFlags() & Shape::kGroupFlag)) return;
    if (mode == 0)
      ExportInstance2XML(shape, &w, presentation, slide, nullptr);
    else
      ExportElement2XML(shape, &w, presentation, slide);
  });
}

void Export2XML(GroupShape& group, XMLFenwright* writer, Presentation* presentation, Slide* slide,
                int32_t mode) {
  XMLFenwright& w = Writer(writer, "GroupShape::Export2XML");
  Guarded("GroupShape::Export2XML", [&] {
    if (mode == 0)
      ExportInstance2XML(group, &w, presentation, slide, nullptr);
    else
      ExportElement2XML(group, &w, presentation, slide);
  });
}

void ExportInstance2XML(Shape& shape, XMLFenwright* writer, Presentation* presentation, Slide* slide,
                        const InstancePlacement* placement) {
  XMLFenwright& w = Writer(writer, "Shape::ExportInstance2XML", presentation, slide);
  Guarded("Shape::ExportInstance2XML", [&] {
    Presentation& p = *presentation;
    Slide& sl = *slide;
    // A picture frame is written from back to front: shadow copies, then the frame, then the
    // picture itself. With a shadow of two copies and a drawn frame that makes six instances,
    // since each shadow copy has a frame and a picture too.
    if (shape.GetShapeType() == kPictureFrame && !shape.IsLinkedPicture(p)) {
      // Only the outermost call has no placement; without this test each shadow copy would ask for
      // shadows again.
      if (!placement) {
        for (const InstancePlacement& shadow : GetShadowPlacements(shape, &p, &sl)) {
          ExportInstance2XML(shape, &w, &p, &sl, &shadow);
          NextIndex(shape, sl);
        }
      }
      if (DrawsFrame(shape, p, sl)) {
        // The placement is passed on, so the frame of a shadow copy is shifted and tinted like its
        // picture.
        AsFrame(shape, [&] { ExportInstance2XML(shape, &w, &p, &sl, placement); });
        NextIndex(shape, sl);
      }
    }
    if (SkipsEntries(shape, p)) return;
    // The shadow of a sound's icon is its frame's: the sound has one holder.
    if (placement && shape.IsSound(p)) return;
    const std::string name = InstanceName(shape, p);
    const bool picture = shape.IsPicture(p);
    // Without picture data there is no movie to place. A frame written above still stands.
    if (picture && !PictureOf(shape, p)) return;
    if (shape.IsSound(p)) sl.SetHasAnimations();
    InstanceWriter iw(w, p, sl, shape, placement);
    if (picture && HasLinkAction(shape)) {
      // Raised before the record is made, which puts this instance one step above the slide's
      // current depth.
      ++sl.depthCounter;
      iw.PictureWithAction(name);
    } else if (shape.BuildsByParagraph()) {
      iw.ParagraphBuild(name);
    } else {
      iw.Main(name);
    }
  });
}

void ExportElement2XML(Shape& shape, XMLFenwright* writer, Presentation* presentation, Slide* slide) {
  XMLFenwright& w = Writer(writer, "Shape::ExportElement2XML", presentation, slide);
  Guarded("Shape::ExportElement2XML", [&] {
    Presentation& p = *presentation;
    Slide& sl = *slide;
    bool ownCopy = false;
    if (shape.GetShapeType() == kPictureFrame) {
      // The frame is a movie of its own and needs its own element, which the nested call writes or
      // ties under the shape's plain name.
      if (DrawsFrame(shape, p, sl)) AsFrame(shape, [&] { ExportElement2XML(shape, &w, &p, &sl); });
      uint32_t blip = 0;
      ownCopy = shape.GetProperty(kBlipBooleans, blip) && (blip & 0x6);
    }
    if (SkipsEntries(shape, p)) return;
    const int32_t id = int32_t(shape.GetShapeId());
    // Each name here repeats one made by ParagraphBuild, from "_back" to the paragraph number; a
    // mismatch would leave the record without its movie file.
    if (shape.BuildsByParagraph()) {
      const std::string base = TenDigits(shape);
      const std::string back = ParagraphBackgroundMovieName(sl.GetId(), shape.GetShapeId());
      ElementEntry(w, base + "_back", back, "", true, id);
      Tie(w, p, sl, base + "_back", back, true);
      for (int32_t i = 0; i < shape.GetParagraphCount(); ++i) {
        const std::string name = base + LessonFormat("_%04d", i);
        const std::string file = ParagraphMovieName(sl.GetId(), shape.GetShapeId(), i);
        ElementEntry(w, name, file, "", true, id);
        Tie(w, p, sl, name, file, true);
      }
      return;
    }
    std::string name, file;
    Sound* sound = nullptr;
    if (shape.IsSound(p)) {
      // The const is cast away because the sound, which belongs to the presentation, may be marked
      // as exported below.
      sound = const_cast<Sound*>(EntrySound(shape, p));
      if (!sound) return;
    } else if (shape.HasAnimationSound(p, shape.GetAnimationSoundRef())) {
      sound = p.FindSound(int32_t(shape.GetAnimationSoundRef()));
    }
    if (sound) {
      name = LessonFormat("s%09d", sound->GetId());
      file = LessonFormat("sound_%03d.swf", sound->GetId());
      // A sound not written as an element is only marked as exported. In both cases the file is
      // still tied to the records at the end.
      if (sound->IsWrittenAsElement())
        ElementEntry(w, name, file, "sound", false, 0);
      else
        sound->SetExported();
    } else if (shape.IsLinkedPicture(p)) {
      name = LessonFormat("v%09lld", (long long)shape.GetShapeId());
      file = LessonFormat("video_%05lld.swf", (long long)shape.GetExternalObjectRef());
    } else if (shape.IsPicture(p)) {
      const Picture* picture = PictureOf(shape, p);
      if (!picture) return;
      if (HasLinkAction(shape)) {
        name = TenDigits(shape);
        file = GenerateFileNameXML(shape, &p, &sl, 0);
        ElementEntry(w, name, file, "", true, id);
        // The file is tied to the records but not recorded for the duplicate clean-up, unlike the
        // shared pictures below.
        Tie(w, p, sl, name, file, false);
        return;
      }
      name = LessonFormat("p%09lld", (long long)shape.GetShapeId());
      // Picture 3 in shape 42 gives "picture_00003_0000000042.swf" as an own copy and
      // "picture_00003.swf" when shared between shapes.
      file = ownCopy ? LessonFormat("picture_%05u_%010lld.swf", picture->GetNumber(),
                                    (long long)shape.GetShapeId())
                     : LessonFormat("picture_%05u.swf", picture->GetNumber());
    } else if (shape.IsFlash(p)) {
      name = LessonFormat("e%09lld", (long long)shape.GetExternalObjectRef());
      file = LessonFormat("exobj_%03lld.swf", (long long)shape.GetExternalObjectRef());
    } else {
      name = TenDigits(shape);
      file = GenerateFileNameXML(shape, &p, &sl, (shape.GetTextBox() || shape.IsWordArtType()) ? 1 : 0);
    }
    // Videos, shared pictures, Flash movies and plain drawings get no element written here; their
    // file goes to the records and the clean-up through this call.
    Tie(w, p, sl, name, file, true);
  });
}

namespace {

float PictureScale(const Shape& s, const Presentation* p, const PictureExportState* state, bool horizontal) {
  // Without a presentation, a picture or its export state there is nothing to compare with, and
  // the picture stays at scale 1.
  if (!p || !PictureOf(s, *p) || !state) return 1.0f;
  const ShapeRect& a = s.GetBounds();
  const float first = float(Property(s, horizontal ? kCropLeft : kCropTop));
  const float second = float(Property(s, horizontal ? kCropRight : kCropBottom));
  const float low = float(horizontal ? a.left : a.top), high = float(horizontal ? a.right : a.bottom);
  const float optimum = float(horizontal ? state->optimumWidth : state->optimumHeight);
  const float k = float(K);
  const float visible = 1.0f - first - second;
  if (visible == 0 || optimum == 0) return 1.0f;
  // The anchor in pixels is extended to the uncropped size and divided by the size the picture was
  // exported for. An anchor of 576 units is 80 pixels; with half of it visible the full size is
  // 160, and an optimum of 320 gives 0.5.
  const float scale = (high * k - low * k) / visible / optimum;
  return std::isfinite(scale) ? scale : 1.0f;
}

}  // namespace

// The presentation's own scale is not included; PicturePosition multiplies it in.
float GetScaleX(const Shape& shape, const Presentation* presentation, const PictureExportState* picture) {
  return Guarded("Shape::GetScaleX", [&] { return PictureScale(shape, presentation, picture, true); });
}

float GetScaleY(const Shape& shape, const Presentation* presentation, const PictureExportState* picture) {
  return Guarded("Shape::GetScaleY", [&] { return PictureScale(shape, presentation, picture, false); });
}

// The shadow of a picture frame as tinted copies of its instances: type 0
// gives the dark copy at the first offset, types 1 and 5 first a light copy
// at the second offset, then the dark one.
std::vector<InstancePlacement> GetShadowPlacements(Shape& shape, Presentation* presentation, Slide* slide) {
  std::vector<InstancePlacement> out;
  if (!presentation || !slide) return out;
  const Shape* placeholder = MasterPlaceholder(shape, *presentation, *slide);
  // Looks in the shape first, then in its master placeholder, and only then takes the fallback, so
  // a shadow set on the master shows on its slides.
  auto value = [&](uint16_t id, uint32_t fallback) {
    uint32_t v = 0;
    if (shape.GetProperty(id, v)) return v;
    if (placeholder && placeholder->GetProperty(id, v)) return v;
    return fallback;
  };
  if (!(value(Shape::kShadowBooleansProperty, 0) & 0x2)) return out;
  const uint32_t type = value(Shape::kShadowTypeProperty, 0);
  if (type != 0 && type != 1 && type != 5) return out;
  // The offsets are signed, so a shadow can also lie to the left or above. The default of 25400 is
  // about 2.2 pixels.
  const double x1 = int32_t(value(Shape::kShadowOffsetXProperty, 25400)) / kEmuPerPixel;
  const double y1 = int32_t(value(Shape::kShadowOffsetYProperty, 25400)) / kEmuPerPixel;
  double x2 = int32_t(value(kShadowSecondX, 0)) / kEmuPerPixel;
  double y2 = int32_t(value(kShadowSecondY, 0)) / kEmuPerPixel;
  // The second copy of type 5 mirrors the first, whatever second offset is stored.
  if (type == 5) x2 = -x1, y2 = -y1;
  const uint32_t shadowColor = value(kShadowColor, 0x808080);
  const SwfColor c = ResolveColor(shape, shadowColor, presentation, slide);
  int32_t rgb[3] = {c.red, c.green, c.blue};
  if (type == 5 && (shadowColor >> 24) == 0x10) {
    // A derived colour: a darker copy of the line colour, or of the fill
    // colour without a line.
    uint32_t own = 0xFFFFFFFF;
    // The line is looked for in the shape alone, without the placeholder, though the colour itself
    // can still come from the placeholder.
    if (shape.HasLine(nullptr))
      own = value(448, 0);
    else
      own = value(385, 0xFFFFFF);
    const SwfColor o = ResolveColor(shape, own, presentation, slide);
    const int32_t src[3] = {o.red, o.green, o.blue};
    // Each channel is cut to 60 percent and rounded down: 200 becomes 120.
    for (int i = 0; i < 3; ++i) rgb[i] = int32_t(std::trunc(src[i] * 0.6));
  }
  uint32_t opacity = 0;
  const bool hasOpacity = shape.GetProperty(kShadowOpacity, opacity) ||
                          (placeholder && placeholder->GetProperty(kShadowOpacity, opacity));
  auto place = [&](double dx, double dy, bool light) {
    InstancePlacement pl;
    pl.dx = dx, pl.dy = dy;
    // Multiplying by 0 wipes out the picture's colours and the added values put the shadow colour
    // in their place, which leaves a silhouette with the picture's transparency times the shadow's
    // opacity. An opacity of 0x8000 gives 0.5.
    pl.multR = pl.multG = pl.multB = 0;
    pl.multA = hasOpacity ? opacity / 65536.0 : 1.0;
    double* add[3] = {&pl.addR, &pl.addG, &pl.addB};
    // The light copy is brighter by 102 and capped at 255: 128 becomes 230 and 200 becomes 255.
    for (int i = 0; i < 3; ++i) *add[i] = light ? std::min(rgb[i] + 102, 255) : rgb[i];
    pl.addA = 0;
    out.push_back(pl);
  };
  // The caller numbers the copies in this order, so the dark one is entered after the light one.
  if (type == 1 || type == 5) place(x2, y2, true);
  place(x1, y1, false);
  return out;
}
