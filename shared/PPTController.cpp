/*
 * Reads and edits a presentation through PowerPoint's automation objects, reaching most members by
 * numeric dispatch id (GetId, CallId) and document properties by name (InvokeByName).
 * Presentation, slide and tag calls start at GetPresentation, which picks working_ or else the
 * active presentation, and then walk down to slides, shapes, titles or tags. The application_
 * object set by the constructor or Connect must therefore be in place first. Numbered tags are
 * turned into names by PresentationTagName; slide values then go to the slide's own tags, while
 * presentation values go to custom document properties.
 */
#include "shared/PPTController.h"

#include <cstdlib>

#include "platform/base/AsciiCase.h"
#include "platform/com/Classes.h"
#include "shared/CmdBarDispatch.h"
#include "shared/PathUtil.h"
#include "shared/PptDispatch.h"
#include "shared/PresentationTagTable.h"
#include "shared/XMessageBox.h"

using platform::base::EndsWithNoCase;
using platform::base::EqualsNoCase;

using namespace platform::com;

namespace {

// Widening char by char is enough because std::to_string yields only ASCII digits and perhaps a
// minus sign.
std::u16string Digits(long n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// The leading decimal number of a text ("11.0 SP2" gives 11), 0 without one.
double LeadingNumber(const std::u16string& text) {
  // Copying stops at the first non-ASCII character, so the narrowing cast never alters one; strtod
  // then ignores whatever follows the number.
  std::string a;
  for (char16_t c : text) {
    if (c > 0x7F) break;
    a += char(c);
  }
  return std::strtod(a.c_str(), nullptr);
}

// A whole number at the start of a text, as a standard text-to-long
// conversion reads it; 0 without one, clamped to the long range.
long LeadingLong(const std::u16string& text) {
  // "12 topics" gives 12, "-3" gives -3 and "topics" gives 0. Leading white space is skipped by
  // strtol.
  std::string a;
  for (char16_t c : text) {
    if (c > 0x7F) break;
    a += char(c);
  }
  return std::strtol(a.c_str(), nullptr, 10);
}

// A value with no text form becomes empty text, so callers cannot tell it from a value that really
// is empty.
std::u16string Text(const Variant& v) { return v.ToText().value_or(u""); }

}  // namespace

// showErrors still has its default false while this runs, so a failed connection made here shows
// no message. An application passed in is kept even when its version cannot be read; version_ then
// stays 0 and version10_ false.
PPTController::PPTController(DispatchPtr application) : application_(std::move(application)) {
  if (!application_) {
    Connect();
  } else {
    try {
      version_ = LeadingNumber(GetVersionText());
      version10_ = version_ >= 10;
    } catch (const ComError&) {}
  }
}

bool PPTController::Connect() {
  DispatchPtr app;
  if (Succeeded(CreateObject(u"Powerpoint.Application", app)) && app) {
    // Stored before the version is read, because GetVersionText works on application_. When that
    // read raises, the result is false although the new application stays in place.
    application_ = app;
    try {
      version_ = LeadingNumber(GetVersionText());
      // Compared as a number, since as text "9.0" would sort after "16.0".
      version10_ = version_ >= 10;
      return true;
    } catch (const ComError&) {}
  }
  if (showErrors)
    XMessageBox(nullptr, XText(u"Couldn't connect to PowerPoint."), XText(u""), platform::ui::kMbOk);
  return false;
}

PPTController::DispatchPtr PPTController::GetActivePresentation() {
  return GetId(application_, 2005).ToObject();
}

// Without a working presentation the active one is fetched on each call, so two calls may reach
// different presentations if the user switches between them. Set a working one to keep a longer
// job on the same document.
PPTController::DispatchPtr PPTController::GetPresentation() {
  return working_ ? working_ : GetActivePresentation();
}

PPTController::DispatchPtr PPTController::GetPresentations() { return GetId(application_, 2001).ToObject(); }

// Automation's true is -1, not 1. A value that is no number gives an empty optional, which is
// unequal to -1 and so counts as false.
bool PPTController::IsReadOnly() { return GetId(GetPresentation(), 2023).ToLong() == -1; }

std::u16string PPTController::GetPresentationName() { return Text(GetId(GetPresentation(), 2025)); }

std::u16string PPTController::GetPresentationFolder() { return Text(GetId(GetPresentation(), 2026)); }

std::u16string PPTController::GetPresentationFullPath() { return Text(GetId(GetPresentation(), 2024)); }

// "Deck.PPTX" gives "Deck"; a name with another ending, such as "Deck.pptm", comes back whole.
std::u16string PPTController::GetPresentationBaseName() {
  std::u16string name = GetPresentationName();
  if (EndsWithNoCase(name, u".pptx")) return name.substr(0, name.size() - 5);
  if (EndsWithNoCase(name, u".ppt")) return name.substr(0, name.size() - 4);
  return name;
}

// "Deck.pptx" leads to the folder "Deck_assets" beside the presentation. A base name passed in is
// used as it stands, so an extension in it would remain.
std::u16string PPTController::GetAssetsFolder(const std::u16string& baseName) {
  std::u16string base = baseName.empty() ? GetPresentationBaseName() : baseName;
  return CombinePath(GetPresentationFolder(), base + u"_assets");
}

std::u16string PPTController::GetVersionText() { return Text(GetId(application_, 2014)); }

// Asks the application again, unlike GetStoredVersion, which returns the number kept from
// connecting.
double PPTController::GetVersionNumber() { return LeadingNumber(GetVersionText()); }

// Failing to reach the presentation is handled here, before any save begins; the save itself and
// its error report are left to SavePresentationLocked.
bool PPTController::SavePresentation(ErrorInfo* error) {
  DispatchPtr presentation;
  try {
    presentation = GetPresentation();
  } catch (const ComError& e) {
    if (error) error->description = e.Description();
    return false;
  }
  return SavePresentationLocked(presentation, error);
}

PPTController::DispatchPtr PPTController::GetSlides() {
  try {
    return GetId(GetPresentation(), 2011).ToObject();
  } catch (const ComError&) {
    return nullptr;
  }
}

long PPTController::GetSlideCount() {
  try {
    return GetId(GetSlides(), 11).ToLong().value_or(0);
  } catch (const ComError&) {
    return 0;
  }
}

PPTController::DispatchPtr PPTController::GetSlide(long index) {
  // Takes the collection directly instead of through GetSlides, which would swallow the error this
  // method has to raise. Dispatch id 0 is the default member, here the lookup by 1-based index.
  return CallId(GetId(GetPresentation(), 2011).ToObject(), 0, {Variant::I4(int32_t(index))}).ToObject();
}

PPTController::DispatchPtr PPTController::GetSlideByID(long id) {
  try {
    return CallId(GetSlides(), 2003, {Variant::I4(int32_t(id))}).ToObject();
  } catch (const ComError&) {
    return nullptr;
  }
}

long PPTController::GetSlideID(long index) {
  try {
    return GetId(GetSlide(index), 2009).ToLong().value_or(0);
  } catch (const ComError&) {
    return 0;
  }
}

// A slide's id stays the same when slides are reordered while its index changes, so stored ids are
// turned into current positions here.
long PPTController::GetSlideIndexByID(long id) {
  try {
    DispatchPtr slide = GetSlideByID(id);
    if (!slide) return -1;
    return GetId(slide, 2018).ToLong().value_or(-1);
  } catch (const ComError&) {
    return -1;
  }
}

// The flag sits on a sub-object of the slide, hence the two steps. A slide that cannot be read
// counts as visible.
bool PPTController::IsSlideHidden(long index) {
  try {
    return GetId(GetId(GetSlide(index), 2005).ToObject(), 2007).ToLong() == -1;
  } catch (const ComError&) {
    return false;
  }
}

PPTController::DispatchPtr PPTController::GetSlideShapes(long index) {
  return GetId(GetSlide(index), 2003).ToObject();
}

PPTController::DispatchPtr PPTController::GetSlideShape(long index, long shape) {
  return CallId(GetSlideShapes(index), 0, {Variant::I4(int32_t(shape))}).ToObject();
}

long PPTController::GetShapeCount(long index) { return GetId(GetSlideShapes(index), 2).ToLong().value_or(0); }

double PPTController::GetSlideWidth() {
  try {
    // Sizes are in points, 72 to the inch: the fallback of 720 here and 540 for the height make a
    // 10 by 7.5 inch slide.
    return GetId(GetId(GetPresentation(), 2012).ToObject(), 2005).ToDouble().value_or(720);
  } catch (const ComError&) {
    return 720;
  }
}

double PPTController::GetSlideHeight() {
  try {
    return GetId(GetId(GetPresentation(), 2012).ToObject(), 2004).ToDouble().value_or(540);
  } catch (const ComError&) {
    return 540;
  }
}

std::u16string PPTController::GetSlideTitle(long index) {
  std::u16string title;
  try {
    DispatchPtr shapes = GetSlideShapes(index);
    // Asking for the title shape raises when the slide has none, so the flag is tested first.
    if (GetId(shapes, 2004).ToLong() == -1) {
      DispatchPtr shape = GetId(shapes, 2006).ToObject();
      DispatchPtr range = GetId(GetId(shape, 121).ToObject(), 2004).ToObject();
      title = Text(GetId(range, 0));
      for (char16_t& c : title)
        if (c == u'`') c = u'\'';
    }
  } catch (const ComError&) {
    // Drops a partly obtained title so that the fallback below applies.
    title.clear();
  }
  // The result is never empty: slide 3 without a title gives "Slide 3".
  return title.empty() ? u"Slide " + Digits(index) : title;
}

// Grave accents are written unchanged, but GetSlideTitle reads them back as apostrophes, so a
// title holding them does not compare equal afterwards.
void PPTController::SetSlideTitle(long index, const std::u16string& text) {
  try {
    DispatchPtr shape = GetId(GetSlideShapes(index), 2006).ToObject();
    DispatchPtr range = GetId(GetId(shape, 121).ToObject(), 2004).ToObject();
    PptDispatch::SetString0(range, text);
  } catch (const ComError&) {}
}

PPTController::DispatchPtr PPTController::GetSlideTags(long index) {
  return GetId(GetSlide(index), 2017).ToObject();
}

PPTController::DispatchPtr PPTController::GetObjectTags(const DispatchPtr& shape) {
  return GetId(shape, 2008).ToObject();
}

std::u16string PPTController::GetSlideTagByName(long index, const std::u16string& name) {
  try {
    return Text(CallId(GetSlideTags(index), 0, {Variant::Text(name)}));
  } catch (const ComError&) {
    return u"";
  }
}

std::u16string PPTController::GetSlideTag(long index, int tagIndex) {
  return GetSlideTagByName(index, PresentationTagName(tagIndex));
}

bool PPTController::SetSlideTag(long index, int tagIndex, const std::u16string& value) {
  std::u16string name = PresentationTagName(tagIndex);
  // An empty name means the index stands for no tag, and nothing is sent to PowerPoint.
  if (name.empty()) return false;
  try {
    return InvokeByName(CallKind::Method, nullptr, GetSlideTags(index), u"Add",
                        {Variant::Text(name), Variant::Text(value)});
  } catch (const ComError&) {
    return false;
  }
}

std::u16string PPTController::GetShapeTag(const DispatchPtr& shape, const std::u16string& name) {
  try {
    DispatchPtr tags = GetObjectTags(shape);
    // A shape without tags is answered from the count alone, with no lookup by name.
    if (GetId(tags, 11).ToLong().value_or(0) < 1) return u"";
    return Text(CallId(tags, 0, {Variant::Text(name)}));
  } catch (const ComError&) {
    return u"";
  }
}

bool PPTController::SetDocumentProperty(const std::u16string& collection, const std::u16string& name,
                                        const std::u16string& value) {
  try {
    Variant props;
    if (!InvokeByName(CallKind::PropertyGet, &props, GetPresentation(), collection)) return false;
    Variant item;
    // An existing property gets a new value; only when Item returns false is one added. A ComError
    // raised by the lookup skips the adding and gives false.
    if (InvokeByName(CallKind::PropertyGet, &item, props.ToObject(), u"Item", {Variant::Text(name)}))
      return InvokeByName(CallKind::PropertyPut, nullptr, item.ToObject(), u"Value", {Variant::Text(value)});
    // 4: a text property, not linked to content.
    return InvokeByName(CallKind::Method, nullptr, props.ToObject(), u"Add",
                        {Variant::Text(name), Variant::Bool(false), Variant::I4(4), Variant::Text(value)});
  } catch (const ComError&) {
    return false;
  }
}

std::vector<std::pair<std::u16string, std::u16string>> PPTController::GetDocumentProperties(
    const std::u16string& collection) {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  try {
    Variant props, count;
    if (!InvokeByName(CallKind::PropertyGet, &props, GetPresentation(), collection)) return out;
    if (!InvokeByName(CallKind::PropertyGet, &count, props.ToObject(), u"Count")) return out;
    long n = count.ToLong().value_or(0);
    for (long i = 1; i <= n; ++i) {
      Variant item, name, value;
      if (!InvokeByName(CallKind::PropertyGet, &item, props.ToObject(), u"Item", {Variant::I4(int32_t(i))})) {
        // An empty pair holds the place of an unreadable item, so property i stays at position i -
        // 1: with three properties and the second unreadable, the list still has three entries.
        out.emplace_back();
        continue;
      }
      InvokeByName(CallKind::PropertyGet, &name, item.ToObject(), u"Name");
      InvokeByName(CallKind::PropertyGet, &value, item.ToObject(), u"Value");
      out.emplace_back(VariantToText(name), VariantToText(value));
    }
  } catch (const ComError&) {}
  // After an error partway through, the pairs gathered up to then are still returned.
  return out;
}

// Reads the whole collection on each call and compares names exactly, case included. A missing, an
// unreadable and an empty property all give empty text; code needing several values does better to
// call GetDocumentProperties once.
std::u16string PPTController::GetDocumentProperty(const std::u16string& collection,
                                                  const std::u16string& name) {
  for (const auto& [n, v] : GetDocumentProperties(collection))
    if (n == name) return v;
  return u"";
}

bool PPTController::SetCustomProperty(const std::u16string& name, const std::u16string& value) {
  return SetDocumentProperty(u"CustomDocumentProperties", name, value);
}

std::u16string PPTController::GetCustomProperty(const std::u16string& name) {
  return GetDocumentProperty(u"CustomDocumentProperties", name);
}

std::u16string PPTController::GetBuiltInProperty(const std::u16string& name) {
  return GetDocumentProperty(u"BuiltInDocumentProperties", name);
}

std::u16string PPTController::GetTitleProperty() {
  // Office names the property "Title"; an exact search for "title" would
  // never find it, so the name is matched without regard to case here.
  for (const auto& [n, v] : GetDocumentProperties(u"BuiltInDocumentProperties")) {
    if (EqualsNoCase(n, u"title")) return v;
  }
  return u"";
}

// The value belongs to the presentation as a whole and is kept as a custom document property;
// SetSlideTag uses the same name table but writes to a slide.
bool PPTController::SetPresentationTag(int tagIndex, const std::u16string& value) {
  std::u16string name = PresentationTagName(tagIndex);
  return !name.empty() && SetCustomProperty(name, value);
}

std::u16string PPTController::GetPresentationTag(int tagIndex) {
  std::u16string name = PresentationTagName(tagIndex);
  return name.empty() ? u"" : GetCustomProperty(name);
}

bool PPTController::SetCourseName(const std::u16string& value) { return SetPresentationTag(0, value); }

// Tries the course value, then the file's base name, then the Title property, taking the first
// that is not empty. Only the base name can raise, so it alone is guarded, and an error there
// moves on to the property.
std::u16string PPTController::GetCourseTitle() {
  std::u16string title = GetPresentationTag(0);
  if (title.empty()) {
    try {
      title = GetPresentationBaseName();
    } catch (const ComError&) {}
  }
  if (title.empty()) title = GetTitleProperty();
  return title;
}

long PPTController::GetTopicCount() {
  long n = LeadingLong(GetPresentationTag(1));
  // Negative numbers and text without a number count as no topics: "7" gives 7, "-3" and "" give
  // 0.
  return n < 1 ? 0 : n;
}

// A name stored in the slide's tag wins over its title. Since GetSlideTitle falls back to the
// slide number, the result is never empty.
std::u16string PPTController::GetSlideTocName(long index) {
  std::u16string name = GetSlideTag(index, 15);
  return name.empty() ? GetSlideTitle(index) : name;
}
