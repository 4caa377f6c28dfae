// The controller's members for the author's selection, tags written by
// name, slide timing, media that plays by itself and slide pictures.
//
// Windows, selections, views, tags and transitions are called by member
// name: the names are the same in every PowerPoint version and in the
// stand-in application, which numbers some of these members its own way.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/com/Classes.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/PptDispatch.h"
#include "shared/PresentationTagTable.h"

using namespace platform::com;

namespace {

using DispatchPtr = PPTController::DispatchPtr;

// A member read by name, null on any error.
DispatchPtr Child(const DispatchPtr& object, const std::u16string& name) {
  // Null in gives null out, so callers can nest Child calls along a path of members and test only
  // the final result.
  if (!object) return nullptr;
  Variant v;
  if (Failed(InvokeName(object, name, CallKind::PropertyGet, {}, &v))) return nullptr;
  return v.ToObject();
}

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Reads a leading number and ignores what follows: "12abc" gives 12, and a text without leading
// digits gives 0.
long LeadingLong(const std::u16string& text) {
  std::string a;
  for (char16_t c : text) {
    if (c > 0x7F) break;
    a += char(c);
  }
  return std::strtol(a.c_str(), nullptr, 10);
}

// A slide when the object answers a slide index above 0.
DispatchPtr IfSlide(const DispatchPtr& object) {
  if (!object) return nullptr;
  Variant index;
  // An object that does not know the member at all is turned away here, so a parent that is no
  // slide can be passed in without a check.
  if (Failed(InvokeId(object, 2018, CallKind::PropertyGet, {}, &index))) return nullptr;
  return index.ToLong().value_or(0) > 0 ? object : nullptr;
}

// A member by name, or by its identifier where the object knows no names:
// the stand-in numbers the timeline its own way, so the name comes first.
Variant Member(const DispatchPtr& object, const std::u16string& name, DISPID id, Args args = {},
               CallKind kind = CallKind::PropertyGet) {
  Variant v;
  ErrorInfo e;
  // The arguments are passed without a move because the call by identifier may need them again.
  HRESULT hr = InvokeName(object, name, kind, args, &v, &e);
  // Only an unknown name earns the second call. Any other failure of the named call is a real
  // error and is thrown with its description.
  if (hr == DISP_E_UNKNOWNNAME) hr = InvokeId(object, id, kind, args, &v, &e);
  if (Failed(hr)) throw ComError(hr, e.description);
  return v;
}

}  // namespace

std::u16string PPTController::GetPresentationPathNoExt() {
  std::u16string full = GetPresentationFullPath();
  std::u16string name = GetPresentationName();
  // For "C:\d\talk.pptx" the name has 9 characters and the base 4, so 5 are cut from the 14 of the
  // full path, leaving "C:\d\talk".
  std::u16string base = GetPresentationBaseName();
  // The base name differs from the name only by the cut extension.
  return full.substr(0, full.size() - (name.size() - base.size()));
}

bool PPTController::ExportSlideThumbnail(const std::u16string& path, long index, long maxWidth,
                                         long maxHeight) {
  double width = GetSlideWidth(), height = GetSlideHeight();
  // A zero height or a ratio that is not finite falls back to 4:3, so the sizes below stay
  // computable.
  double r = height > 0 && std::isfinite(width / height) ? width / height : 4.0 / 3.0;
  double w, h;
  // A wide slide is sized by maxWidth alone and a tall or square one by maxHeight alone. A 960 by
  // 540 slide with maxWidth 320 gives 320 by 180; a 540 by 720 slide with maxHeight 200 gives 150
  // by 200.
  if (r > 1) {
    w = std::floor(double(maxWidth) + 0.5);
    h = double(maxWidth) / r;
  } else {
    w = std::floor(r * double(maxHeight) + 0.5);
    h = double(maxHeight);
  }
  h = std::floor(h + 0.5);
  std::u16string ext = GetPathExtension(path);
  // The extension also serves as the export's format argument, which is given without the dot.
  if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
  try {
    CallId(GetSlide(index), 2025,
           {Variant::Text(path), Variant::Text(ext), Variant::I4(int32_t(w)), Variant::I4(int32_t(h))});
  } catch (const ComError&) {}
  // The result rests on the file being there; an error from the export call is not reported by
  // itself.
  return FileExists(path);
}

PPTController::DispatchPtr PPTController::GetActiveWindow() { return Child(application_, u"ActiveWindow"); }

PPTController::DispatchPtr PPTController::GetActiveSelection() {
  return Child(GetActiveWindow(), u"Selection");
}

PPTController::DispatchPtr PPTController::GetSelectionSlideRange() {
  return Child(GetActiveSelection(), u"SlideRange");
}

PPTController::DispatchPtr PPTController::GetSelectionShapeRange() {
  return Child(GetActiveSelection(), u"ShapeRange");
}

PPTController::DispatchPtr PPTController::GetSelectionTextRange() {
  return Child(GetActiveSelection(), u"TextRange");
}

PPTController::DispatchPtr PPTController::GetFirstSelectedShape() {
  DispatchPtr range = GetSelectionShapeRange();
  try {
    if (range && GetId(range, 9).ToLong().value_or(0) > 0)
      return CallId(range, 0, {Variant::I4(1)}).ToObject();
  } catch (const ComError&) {}
  return nullptr;
}

PPTController::DispatchPtr PPTController::GetCurrentSlide() {
  // Each way is tried in turn; one that fails gives way to the next.
  if (DispatchPtr range = GetSelectionSlideRange()) {
    Variant count;
    // A range that answers Count is judged by its first item. One that does not may be the slide
    // itself, which the else branch tests. A count of 0 goes on to the selected shape.
    if (Succeeded(InvokeName(range, u"Count", CallKind::PropertyGet, {}, &count))) {
      if (count.ToLong().value_or(0) > 0) {
        Variant first;
        if (Succeeded(InvokeId(range, 0, CallKind::Method, {Variant::I4(1)}, &first)))
          if (DispatchPtr slide = IfSlide(first.ToObject())) return slide;
      }
    } else if (DispatchPtr slide = IfSlide(range)) {
      return slide;  // a range of one slide given as the slide itself
    }
  }
  if (DispatchPtr shape = GetFirstSelectedShape())
    if (DispatchPtr slide = IfSlide(Child(shape, u"Parent"))) return slide;
  // The parents of a text range are its text frame, the shape and then the slide, hence three
  // steps up.
  if (DispatchPtr text = GetSelectionTextRange())
    if (DispatchPtr slide = IfSlide(Child(Child(Child(text, u"Parent"), u"Parent"), u"Parent"))) return slide;
  if (GetSlideCount() > 0) return IfSlide(Child(Child(GetActiveWindow(), u"View"), u"Slide"));
  return nullptr;
}

long PPTController::GetCurrentSlideIndex() {
  DispatchPtr slide = GetCurrentSlide();
  if (!slide) return -1;
  Variant index;
  if (Failed(InvokeId(slide, 2018, CallKind::PropertyGet, {}, &index))) return -1;
  return index.ToLong().value_or(-1);
}

void PPTController::SelectShape(const DispatchPtr& shape) {
  if (shape) InvokeId(shape, 2011, CallKind::Method, {Variant::I4(-1)});
}

PPTController::DispatchPtr PPTController::AddOLEObjectToCurrentSlide(float left, float top, float width,
                                                                     float height,
                                                                     const std::u16string& className) {
  DispatchPtr slide = GetCurrentSlide();
  // GetCurrentSlide does not test the range itself when the range answers Count. This second try
  // accepts such a range if it also answers a slide index.
  if (!slide) slide = IfSlide(GetSelectionSlideRange());
  if (!slide) return nullptr;
  try {
    // The object is created from its class name, so the file name after it stays empty, as do the
    // icon's file and label.
    return CallId(GetId(slide, 2003).ToObject(), 2008,
                  {Variant::R4(left), Variant::R4(top), Variant::R4(width), Variant::R4(height),
                   Variant::Text(className), Variant::Text(u""), Variant::I4(0), Variant::Text(u""),
                   Variant::I4(0), Variant::Text(u""), Variant::I4(0)})
        .ToObject();
  } catch (const ComError&) {
    return nullptr;
  }
}

void PPTController::SetSlideTagByName(long index, const std::u16string& name, const std::u16string& value) {
  Call(GetSlideTags(index), u"Add", {Variant::Text(name), Variant::Text(value)});
}

void PPTController::SetObjectTagByName(const DispatchPtr& object, const std::u16string& name,
                                       const std::u16string& value) {
  Call(GetObjectTags(object), u"Add", {Variant::Text(name), Variant::Text(value)});
}

bool PPTController::SetSlideAdvanceTime(long index, float seconds) {
  // Six decimals with a point, whatever the process's locale.
  char b[400];
  // The buffer holds any finite float in this form: 2.5 becomes "2.500000". GetSlideAdvanceTime
  // reads the same tag back.
  auto [end, ec] = std::to_chars(b, b + sizeof b, double(seconds), std::chars_format::fixed, 6);
  if (ec != std::errc()) return false;
  return SetSlideTag(index, 18, Ascii(std::string(b, end)));
}

bool PPTController::SetSlideAutoAdvance(long index, bool autoAdvance) {
  return SetSlideTag(index, 17, autoAdvance ? u"1" : u"0");
}

// The tag has three outcomes: missing gives the fallback, a leading number above 0 gives true, and
// anything else, such as "0" or plain words, gives false.
bool PPTController::GetSlideAutoAdvance(long index, bool fallback) {
  std::u16string tag = GetSlideTag(index, 17);
  return tag.empty() ? fallback : LeadingLong(tag) > 0;
}

bool PPTController::SlideHasNarration(long index) { return !GetSlideTag(index, 19).empty(); }

float PPTController::GetSlideTransitionTime(long index) {
  // A slide without the tag counts as advancing by itself here, so only a tag that says otherwise
  // forces 0.
  if (!GetSlideAutoAdvance(index, true)) return 0;
  try {
    Variant t = Get(GetId(GetSlide(index), 2005).ToObject(), u"AdvanceTime");
    double v = t.ToDouble().value_or(0);
    return std::isfinite(v) ? float(v) : 0.0f;
  } catch (const ComError&) {
    return 0;
  }
}

// A tag wins over the slide's transition even when its value is small: a tag of "0.5" returns 0.5,
// while a transition time of 0.5 is under 1 and returns the fallback.
float PPTController::GetSlideAdvanceTime(long index, float fallback) {
  std::u16string tag = GetSlideTag(index, 18);
  if (!tag.empty()) {
    std::string a;
    for (char16_t c : tag) {
      if (c > 0x7F) break;
      a += char(c);
    }
    // The leading decimal number, read with a point whatever the locale.
    size_t skip = a.find_first_not_of(" \t");
    if (skip == std::string::npos) return 0;
    // std::from_chars does not accept a leading plus sign, so it is stepped over.
    if (a[skip] == '+') ++skip;
    double v = 0;
    // On a text that is no number v keeps its 0, so a tag that cannot be read gives 0 and not the
    // fallback.
    std::from_chars(a.data() + skip, a.data() + a.size(), v);
    return std::isfinite(v) ? float(v) : 0.0f;
  }
  float t = GetSlideTransitionTime(index);
  return t < 1.0f ? fallback : t;
}

bool PPTController::IsAutoPlayMedia(const DispatchPtr& shape) {
  if (!shape) return false;
  try {
    // The newer model looks for an animation effect on the timeline, and only for a shape linked
    // to a source. The older one reads the shape's own animation and play settings.
    if (version10_) {
      DispatchPtr link = Member(shape, u"LinkFormat", 2015).ToObject();
      if (!link || Member(link, u"SourceFullName", 2004).ToText().value_or(u"").empty()) return false;
      DispatchPtr slide = Member(shape, u"Parent", 1).ToObject();
      DispatchPtr timeline = Member(slide, u"TimeLine", 2031).ToObject();
      DispatchPtr sequence = Member(timeline, u"MainSequence", 2003).ToObject();
      DispatchPtr effect =
          Member(sequence, u"FindFirstAnimationFor", 2005, {Variant::Object(shape)}, CallKind::Method)
              .ToObject();
      return effect && Member(effect, u"EffectType", 2010).ToLong() == 83;  // media play
    }
    // These comparisons are made on optional values, so one that cannot be converted never equals
    // the wanted number and the shape is rejected.
    if (GetId(shape, 124).ToLong() != 16) return false;
    DispatchPtr anim = GetId(shape, 2006).ToObject();
    if (GetId(anim, 2013).ToLong() != -1 || GetId(anim, 2008).ToLong() != 2 ||
        GetId(anim, 2009).ToDouble() != 0.0)
      return false;
    DispatchPtr play = GetId(anim, 2010).ToObject();
    return GetId(play, 2005).ToLong() == 0 && GetId(play, 2008).ToLong() == 0 &&
           GetId(play, 2004).ToLong() == -1;
  } catch (const ComError&) {
    return false;
  }
}

bool PPTController::SlideHasAutoPlayMedia(long index) {
  // The scan's table is asked first: ScanAutoPlayMedia switches the media it finds off, and the
  // live test below would then miss them.
  if (index >= 0 && size_t(index) < autoPlay_.size() && autoPlay_[size_t(index)] >= 1) return true;
  long count = 0;
  try {
    count = GetShapeCount(index);
  } catch (const ComError&) {
    return false;
  }
  for (long i = 1; i <= count; ++i) {
    // The try stands inside the loop so that one unreadable shape does not hide a medium after it.
    try {
      if (IsAutoPlayMedia(GetSlideShape(index, i))) return true;
    } catch (const ComError&) {}
  }
  return false;
}

std::u16string PPTController::GetFileName(const std::u16string& path) {
  std::u16string name, ext;
  SplitPath(path, nullptr, nullptr, &name, &ext);
  return name + ext;
}

std::u16string PPTController::MakeUniqueFileName(const std::u16string& folder, const std::u16string& name) {
  // The leading :: is needed: inside the class the plain name finds this two-argument member and
  // hides the free function.
  return ::MakeUniqueFileName(folder, name, u"");
}
