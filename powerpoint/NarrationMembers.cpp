/*
 * Registers the handlers that add a linked sound, answer its link, cut a text into paragraphs,
 * read a slide's notes and find the running show. Each function passes id, name and handler to the
 * add callback it is given, so the same code can fill an object's own table or a helper object's.
 * Slides and text shapes are reached through weak pointers locked at each call, while the link and
 * show window handlers keep a raw pointer to the object whose member they are. Paragraph ranges
 * store a start and a count and split the text again at every use, so they follow later edits.
 */
#include "powerpoint/NarrationMembers.h"

#include <algorithm>
#include <cmath>

#include "powerpoint/PowerPoint.h"
#include "powerpoint/Facade.h"

namespace platform::powerpoint {

using com::ComError;

namespace {

// The paragraphs of a text: each ends at a carriage return or line feed.
std::vector<std::u16string> Paragraphs(const std::u16string& text) {
  // Starting with one empty entry keeps out.back() valid and makes an empty text count as one
  // paragraph. "a\rb" gives "a" and "b"; "a\r" gives "a" and an empty one.
  std::vector<std::u16string> out(1);
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

// Paragraphs first..first+count-1 (0-based) of the shape's text.
DispatchPtr ParagraphRange(const std::weak_ptr<Shape>& weak, size_t first, size_t count) {
  auto range = std::make_shared<Facade>(u"TextRange");
  range->Member(11, u"Count", [weak, first, count](CallKind, Args&) {
    size_t n = Paragraphs(Lock(weak)->text).size();
    // Testing first >= n keeps the unsigned n - first from wrapping. In a text of 3 paragraphs,
    // first 1 and count 5 answer 2, and first 4 answers 0.
    return Variant::I4(int32_t(first >= n ? 0 : std::min(count, n - first)));
  });
  range->Member(0, u"Text", [weak, first, count](CallKind, Args&) {
    std::vector<std::u16string> all = Paragraphs(Lock(weak)->text);
    std::u16string text;
    for (size_t i = first; i < all.size() && i - first < count; ++i) {
      // Paragraphs are joined with a carriage return even where a line feed parted them. From
      // "a\rb\rc", first 0 and count 2 give "a\rb\r"; the text's last paragraph gets no mark.
      text += all[i];
      if (i + 1 < all.size()) text += u'\r';  // the paragraph's end
    }
    return Variant::Text(text);
  });
  range->Member(2024, u"IndentLevel", [weak, first, count](CallKind kind, Args& args) {
    std::shared_ptr<Shape> s = Lock(weak);
    std::vector<int32_t>& levels = s->paragraphLevels;
    if (kind == CallKind::PropertyPut) {
      int32_t level = Facade::LongArg(args, 0);
      if (level < 1 || level > 5) throw ComError(com::E_INVALIDARG, u"The indent level is 1 to 5");
      size_t n = Paragraphs(s->text).size();
      // The level list may be shorter than the text, and a missing entry means level 1. It is
      // grown before the loop writes, and never shortened here.
      if (levels.size() < n) levels.resize(n, 1);
      for (size_t i = first; i < n && i - first < count; ++i) levels[i] = level;
      if (auto slide = s->GetSlide())
        if (auto p = slide->GetPresentation()) p->saved = false;
      return Variant();
    }
    // A range of several paragraphs answers the level of its first one.
    return Variant::I4(first < levels.size() ? levels[first] : 1);
  });
  return range;
}

}  // namespace

void AddMediaObjectMember(const std::weak_ptr<Slide>& weak, const MemberAdder& add) {
  add(2016, u"AddMediaObject", [weak](CallKind, Args& args) {
    std::shared_ptr<Slide> s = Lock(weak);
    std::u16string file = Facade::TextArg(args, 0);
    if (file.empty()) throw ComError(com::E_INVALIDARG, u"A media object needs a file");
    double l = args.size() > 1 ? Facade::DoubleArg(args, 1) : 0,
           t = args.size() > 2 ? Facade::DoubleArg(args, 2) : 0;
    double w = args.size() > 3 ? Facade::DoubleArg(args, 3) : 0,
           h = args.size() > 4 ? Facade::DoubleArg(args, 4) : 0;
    // Everything is checked before AddShape, so a refused call leaves no half-made shape on the
    // slide.
    if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0)
      throw ComError(com::E_INVALIDARG, u"The media object's position or size is out of range");
    auto shape = s->AddShape(kMedia, u"");
    shape->mediaFile = file;
    shape->mediaType = 2;
    // AddLinkedSounds picks up only media shapes with this flag set, so without it the sound would
    // get no entry in the saved file.
    shape->madeHere = true;
    shape->left = l, shape->top = t;
    // A sound shows as its icon, whatever size it is given.
    shape->width = w > 0 ? w : 32, shape->height = h > 0 ? h : 32;
    if (auto p = s->GetPresentation()) p->saved = false;
    return Variant::Object(shape);
  });
}

void AddLinkFormatMember(Shape& shape, const MemberAdder& add) {
  Shape* self = &shape;
  add(2015, u"LinkFormat", [self](CallKind, Args&) {
    // Tested at each request and not when the member is added, because mediaFile is set only after
    // the shape has been constructed.
    if (self->Type() != kMedia || self->mediaFile.empty() || self->embeddedSound)
      throw ComError(com::E_FAIL, u"This shape is not linked");
    // The link object can be held longer than the shape, so it must not keep the raw pointer.
    std::weak_ptr<Shape> weak = std::static_pointer_cast<Shape>(self->shared_from_this());
    auto link = std::make_shared<Facade>(u"LinkFormat");
    link->Member(2004, u"SourceFullName", [weak](CallKind kind, Args& args) {
      std::shared_ptr<Shape> s = Lock(weak);
      if (kind == CallKind::PropertyPut) {
        s->mediaFile = Facade::TextArg(args, 0);
        if (auto slide = s->GetSlide())
          if (auto p = slide->GetPresentation()) p->saved = false;
        return Variant();
      }
      return Variant::Text(s->mediaFile);
    });
    return Variant::Object(link);
  });
}

void AddParagraphsMember(const std::weak_ptr<Shape>& weak, const MemberAdder& add) {
  add(2010, u"Paragraphs", [weak](CallKind, Args& args) {
    // Left-out or empty arguments mean 1: no arguments give the first paragraph, and (2, 3) gives
    // first 1 and count 3.
    int32_t start = args.empty() || args[0].IsEmpty() ? 1 : Facade::LongArg(args, 0);
    int32_t length = args.size() < 2 || args[1].IsEmpty() ? 1 : Facade::LongArg(args, 1);
    // A start beyond the last paragraph is not refused; its range has Count 0 and empty text.
    if (start < 1 || length < 0) throw ComError(com::E_INVALIDARG, u"The paragraph range is out of range");
    return Variant::Object(ParagraphRange(weak, size_t(start - 1), size_t(length)));
  });
}

void AddNotesShapesMembers(const std::weak_ptr<Slide>& weak, const MemberAdder& add) {
  add(2, u"Count", [](CallKind, Args&) { return Variant::I4(1); });
  add(0, u"Item", [weak](CallKind, Args& args) {
    // The collection has one entry, the notes body, so 1 is the only index accepted.
    if (Facade::LongArg(args, 0) != 1) throw ComError(com::DISP_E_BADINDEX, u"The index is out of range");
    auto body = std::make_shared<Facade>(u"Shape");
    body->Member(121, u"TextFrame", [weak](CallKind, Args&) {
      auto frame = std::make_shared<Facade>(u"TextFrame");
      frame->Member(2005, u"HasText",
                    [weak](CallKind, Args&) { return Variant::I4(Lock(weak)->notes.empty() ? 0 : -1); });
      frame->Member(2004, u"TextRange", [weak](CallKind, Args&) {
        auto range = std::make_shared<Facade>(u"TextRange");
        range->Member(0, u"Text", [weak](CallKind, Args&) { return Variant::Text(Lock(weak)->notes); });
        return Variant::Object(range);
      });
      return Variant::Object(frame);
    });
    return Variant::Object(body);
  });
}

void AddSlideShowWindowMember(Presentation& presentation, const MemberAdder& add) {
  Presentation* self = &presentation;
  add(2047, u"SlideShowWindow", [self](CallKind, Args&) {
    std::shared_ptr<Application> app = self->GetApplication();
    // A new show is appended to slideShows when it is run, so searching from the back finds the
    // newest one of this presentation.
    if (app)
      for (auto it = app->slideShows.rbegin(); it != app->slideShows.rend(); ++it)
        if ((*it)->GetPresentation().get() == self) return Variant::Object(*it);
    throw ComError(com::E_FAIL, u"The presentation shows no slide show");
  });
}

}  // namespace platform::powerpoint
