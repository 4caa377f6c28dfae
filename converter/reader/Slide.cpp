/*
 * Holds a slide's shapes, loose objects and tags, and answers lookups by shape id, text type and
 * tag name. Title and text queries go either over the shape list alone or through GetTexts, which
 * also takes in the object list and group children. Normal, master and notes slides build on this
 * base; normal slides also draw a running number from a counter shared by the whole process.
 */
#include "converter/reader/Slide.h"

#include <strings.h>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/reader/GStream.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/Records.h"
#include "converter/reader/Storage.h"
#include "converter/reader/UnknownRecord.h"
#include "shared/TextConversion.h"

namespace {

// Advances with each NormalSlide constructed, so numbers follow construction order, independent of
// the position passed in. ResetSlideNumbers has to run before a new series should start at 1.
uint32_t g_nextSlideNumber = 1;

}  // namespace

Slide::Slide(const SlidePersistRef& ref, Storage* storage) : Slide(ref, storage, false) {}

Slide::Slide(const SlidePersistRef& ref, Storage* storage, bool isMaster)
    : storage_(storage),
      slideId_(ref.slideId),
      persistOffset_(ref.offset),
      slideFlags_(ref.flags),
      textCount_(ref.textCount),
      isMaster_(isMaster) {}

Slide::~Slide() = default;

void Slide::Add(std::unique_ptr<Object> object) {
  Guarded("Slide::Add", [&] { objects_.Add(std::move(object)); });
}

// A slide without a transition record counts as visible.
bool Slide::IsHidden() const { return transition_ && transition_->IsHidden(); }

StyleSheet& Slide::MakeStyleSheet() {
  if (!styleSheet_) styleSheet_ = std::make_unique<StyleSheet>();
  return *styleSheet_;
}

// An exact match anywhere in the list beats a fallback: asking for 6 takes a later shape of type 6
// before an earlier one of type 0. Group children are not searched.
Shape* Slide::FindShapeByTextType(int32_t textType) {
  auto find = [&](int32_t type) -> Shape* {
    for (Shape* s : shapes_.Items<Shape>())
      if (s->GetTextBox() && s->GetTextBox()->GetTextType() == type) return s;
    return nullptr;
  };
  if (Shape* s = find(textType)) return s;
  if (textType == 6) return find(0);
  if (textType == 5 || textType == 7 || textType == 8) return find(1);
  return nullptr;
}

Shape* Slide::FindShape(uint32_t shapeId) const {
  auto it = shapeById_.find(shapeId);
  return it == shapeById_.end() ? nullptr : it->second;
}

// A null shape finds the slide's own tags. Names compare without regard to case, and the first
// match wins.
Tag* Slide::FindTag(const std::string& name, const Shape* shape) const {
  for (const auto& t : tags_)
    if (t->GetShape() == shape && strcasecmp(t->GetName().c_str(), name.c_str()) == 0) return t.get();
  return nullptr;
}

// Unlike GetTitle, this accepts type 5, skips group children and loose text objects, and returns
// XML-escaped 8-bit text.
std::string Slide::GetSlideTitle() const {
  return Guarded("Slide::GetSlideTitle", [&] {
    for (const Shape* s : shapes_.Items<Shape>()) {
      const TextBox* t = s->GetTextBox();
      if (t && (t->GetTextType() == 0 || t->GetTextType() == 6 || t->GetTextType() == 5))
        return s->GetXMLTextA();
    }
    return std::string();
  });
}

std::vector<const TextBox*> Slide::GetTexts(bool withGroups) const {
  std::vector<const TextBox*> out;
  // Loose text boxes come before those of shapes, so GetTitle prefers them. The returned pointers
  // are borrowed from the slide.
  for (const Object* o : objects_.Items())
    if (auto* t = dynamic_cast<const TextBox*>(o)) out.push_back(t);
  // Shapes in drawing order, a group's children where the group stands; a
  // copy of an outline text is not listed twice.
  auto walk = [&](auto&& self, const List& list) -> void {
    for (const Shape* s : list.Items<Shape>()) {
      if (s->GetTextBox() && !s->GetTextBox()->GetOutlineFlag()) out.push_back(s->GetTextBox());
      // Without withGroups a group's own text box is still listed; only its children are left out.
      if (auto* group = dynamic_cast<const GroupShape*>(s); group && withGroups) self(self, group->Children());
    }
  };
  walk(walk, shapes_);
  return out;
}

std::u16string Slide::GetTitle() const {
  for (const TextBox* t : GetTexts(true))
    if (t->GetTextType() == 0 || t->GetTextType() == 6) return t->GetText();
  return u"";
}

void Slide::SetShapeTextBuild(uint32_t shapeId) {
  Shape* s = FindShape(shapeId);
  if (!s) return;
  if (!s->GetAnimation()) {
    auto a = std::make_unique<Animation>();
    // Includes 0x4000, the flag that the background builds too.
    a->flags = 0x4004;
    s->SetAnimation(std::move(a));
  }
  // Types 0 and 1 are raised to 2, which builds by paragraph; 2 and above, such as 254, stay as
  // they are.
  if (s->GetAnimation()->buildType < 2) s->GetAnimation()->buildType = 2;
}

NormalSlide::NormalSlide(const SlidePersistRef& ref, int position, Storage* storage)
    : Slide(ref, storage, false), position_(position), slideNumber_(g_nextSlideNumber++) {}

void NormalSlide::ResetSlideNumbers() { g_nextSlideNumber = 1; }

void NormalSlide::Print(ConversionLog* log) { headerFooter_.Print(log); }

MasterSlide::MasterSlide(const SlidePersistRef& ref, bool titleMaster, Storage* storage)
    : Slide(ref, storage, true), title_(titleMaster) {}

// The master-object list borrows its shapes from the shape list, which
// deletes them once.
MasterSlide::~MasterSlide() = default;

void MasterSlide::AddObject(Shape* shape) { masterObjects_.AddBorrowed(shape); }

Notes::Notes(const SlidePersistRef& ref, Storage* storage) : Slide(ref, storage, false) {}

std::u16string Notes::GetXMLText() const {
  return Guarded("Notes::GetXMLText", [&] {
    std::u16string out;
    // Matching texts are joined in list order with no separator; without a match the result is
    // empty.
    for (const Shape* s : shapes_.Items<Shape>())
      if (s->GetTextBox() && s->GetTextBox()->GetTextType() == 2) out += s->GetTextBox()->GetText();
    return out;
  });
}
