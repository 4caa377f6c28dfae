// The controller members that only the core library calls: the saved check,
// the selection and the interaction (smart object) queries.
#include <cstdio>

#include "shared/PPTController.h"
#include "shared/SmartObjects.h"
#include "shared/PresentationTagTable.h"
#include "shared/StringUtil.h"

using namespace platform::com;

namespace {

// Tag-table index of smart-object field kind 0 (_QVSOUID_).
constexpr int kFirstSmartObjectTag = 22;
constexpr int kSmartObjectFieldCount = 13;

std::u16string Text(const Variant& v) { return v.ToText().value_or(u""); }

// Item 1 of a range that has a Count (member 11 or 9), or the object itself
// when it is no range (the selection of a single slide).
DispatchPtr FirstOf(const DispatchPtr& range, DISPID countId) {
  if (!range) return nullptr;
  Variant count;
  // InvokeId hands back a status where GetId throws, so an object that lacks this count is no
  // error here: it is taken as the single item itself.
  if (Succeeded(InvokeId(range, countId, CallKind::PropertyGet, {}, &count))) {
    // An empty range gives null, which sends GetSelectedSlide on to its next source.
    if (count.ToLong().value_or(0) < 1) return nullptr;
    return GetId(range, 0, {Variant::I4(1)}).ToObject();
  }
  return range;
}

}  // namespace

const char16_t* const FlashControlClassNames[6] = {u"FlashControl",   u"QvSwfView",
                                                   u"QVFlashControl", u"ZRFlashControl",
                                                   u"ZRFlashWrapper", u"TessarineFlashWrapper"};

bool IsFlashControlClassName(const std::u16string& name) {
  for (const char16_t* n : FlashControlClassNames)
    if (EqualsNoCase(name, n)) return true;
  return false;
}

bool IsFlashControlShape(PPTController&, const PPTController::DispatchPtr& shape) {
  try {
    // A type that cannot be read becomes 0 and fails the test, so the embedded object is asked for
    // only once the shape has passed.
    if (!shape || GetId(shape, 124).ToLong().value_or(0) != 12) return false;
    DispatchPtr object = GetId(GetId(shape, 2003).ToObject(), 2004).ToObject();
    return object && IsFlashControlClassName(object->ClassName());
  } catch (const ComError&) {
    return false;
  }
}

PPTController::DispatchPtr PPTController::GetApplicationObject2037() {
  return GetId(application_, 2037).ToObject();
}

// A ComError from either read reaches the caller. An empty text from member 2026 means not saved,
// whatever the flag says. The flag counts as set only at -1, the automation value for true, so one
// that does not convert to a number also means not saved.
bool PPTController::IsPresentationSaved() {
  if (Text(GetId(GetPresentation(), 2026)).empty()) return false;
  return GetId(GetPresentation(), 2027).ToLong().value_or(0) == -1;
}

// The sources are tried in a fixed order: the selected slides, the parent of the first selected
// shape, the slide behind the selected text, then the slide in the view. A source that reports a
// failed status passes the turn on, but a ComError from a Get or GetId call ends the whole search
// with null.
PPTController::DispatchPtr PPTController::GetSelectedSlide() {
  try {
    DispatchPtr window = GetId(application_, 2004).ToObject();
    DispatchPtr selection = Get(window, u"Selection").ToObject();
    Variant slides;
    if (Succeeded(InvokeName(selection, u"SlideRange", CallKind::PropertyGet, {}, &slides)))
      if (DispatchPtr slide = FirstOf(slides.ToObject(), 11)) return slide;
    Variant shapes;
    if (Succeeded(InvokeId(selection, 2009, CallKind::PropertyGet, {}, &shapes)))
      if (DispatchPtr shape = FirstOf(shapes.ToObject(), 9)) return GetId(shape, 1).ToObject();
    Variant text;
    if (Succeeded(InvokeId(selection, 2010, CallKind::PropertyGet, {}, &text)) && text.ToObject())
      return GetId(GetId(GetId(text.ToObject(), 2002).ToObject(), 1).ToObject(), 1).ToObject();
    if (GetSlideCount() > 0) {
      DispatchPtr slide = Get(Get(window, u"View").ToObject(), u"Slide").ToObject();
      if (slide && GetId(slide, 2018).ToLong().value_or(0) > 0) return slide;
    }
  } catch (const ComError&) {}
  return nullptr;
}

// No slide, an unreadable index and a ComError all come back as -1.
long PPTController::GetSelectedSlideIndex() {
  try {
    DispatchPtr slide = GetSelectedSlide();
    if (slide) return GetId(slide, 2018).ToLong().value_or(-1);
  } catch (const ComError&) {}
  return -1;
}

PPTController::DispatchPtr PPTController::GetSelectedShape() {
  try {
    DispatchPtr window = GetId(application_, 2004).ToObject();
    DispatchPtr range = GetId(Get(window, u"Selection").ToObject(), 2009).ToObject();
    if (range && GetId(range, 9).ToLong().value_or(0) > 0)
      return GetId(range, 0, {Variant::I4(1)}).ToObject();
  } catch (const ComError&) {}
  return nullptr;
}

std::u16string PPTController::GetShapeMovieURL(const DispatchPtr& shape) {
  try {
    DispatchPtr object = GetId(GetId(shape, 2003).ToObject(), 2004).ToObject();
    if (!object) return u"";
    Variant movie;
    if (Failed(InvokeName(object, u"Movie", CallKind::PropertyGet, {}, &movie))) return u"";
    return Text(movie);
  } catch (const ComError&) {
    return u"";
  }
}

// Smart objects are numbered from 0 here, unlike slides and shapes, so the last one is count - 1.
long PPTController::CountQuizzes(long slide) {
  long found = 0;
  for (long n = 0, count = CountSmartObjects(slide); n < count; ++n)
    if (EqualsNoCase(GetSmartObjectField(slide, n, 1), u"quiz")) ++found;
  return found;
}

long PPTController::CountSurveys(long slide) {
  long found = 0;
  for (long n = 0, count = CountSmartObjects(slide); n < count; ++n)
    if (EqualsNoCase(GetSmartObjectField(slide, n, 1), u"survey")) ++found;
  return found;
}

std::u16string PPTController::GetSmartObjectEditRef(const DispatchPtr& shape) {
  std::u16string result;
  if (!shape) return result;
  try {
    // The movie URL is the answer that stands when field 7 is empty or when reading it throws.
    result = GetShapeMovieURL(shape);
    std::u16string config = GetShapeSmartObjectField(shape, 7);
    if (!config.empty()) {
      long start = -1;
      std::u16string tail;
      // Of the movie URL only the end is kept, from the position HasUrlParam reported, and the
      // config text goes in front of it. The position is used only after a true result: its
      // starting -1, cast to size_t, would make substr throw.
      if (HasUrlParam(result, u"testdata", &start)) tail = result.substr(size_t(start));
      result = config + tail;
    }
  } catch (const ComError&) {}
  return result;
}
