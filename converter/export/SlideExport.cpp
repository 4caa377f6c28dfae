#include "converter/export/SlideExport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/Progress.h"
#include "converter/base/WException.h"
#include "converter/export/LessonFormat.h"
#include "converter/reader/Animation.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/List.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le16;

namespace {

constexpr char kSeparately[] = "Slide::Export2SWFSeparately";

// The shape's name (property 896): UTF-16 text up to its terminating zero.
std::u16string ShapeName(const Shape& s) {
  const HashTable* table = s.GetPropertyTable();
  const HashTableEntry* entry = table ? table->GetEntry(IMSOArray::kShapeNameProperty) : nullptr;
  if (!entry) return {};
  const std::vector<uint8_t>& bytes = entry->GetComplexData();
  std::u16string name;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t c = char16_t(Le16(bytes.data() + i));
    if (c == 0) break;
    name.push_back(c);
  }
  return name;
}

// The text of a marker text box: it starts with two underscores.
const std::u16string* MarkerText(const Shape& s) {
  const TextBox* box = s.GetTextBox();
  if (!s.GetAnimation() || !box) return nullptr;
  const std::u16string& text = box->GetText();
  return text.size() >= 2 && text[0] == u'_' && text[1] == u'_' ? &text : nullptr;
}

// The shapes a marker can name, keyed by their name from its third
// character on; built once per slide.
using NameIndex = std::unordered_multimap<std::u16string, Shape*>;

NameIndex IndexNames(Slide& slide) {
  NameIndex index;
  for (Shape* t : slide.GetShapes().Items<Shape>()) {
    if (!t || !t->GetPropertyTable()) continue;
    const std::u16string name = ShapeName(*t);
    if (name.size() > 2) index.emplace(name.substr(2), t);
  }
  return index;
}

// The shapes named by the marker take a copy of its effect, reduced to
// what an element movie can play; a marker that names a shape is hidden.
void HandOver(Shape& marker, const std::u16string& text, const NameIndex& names) {
  auto [first, last] = names.equal_range(text);
  if (first == last) return;
  const Animation& effect = *marker.GetAnimation();
  const bool keep = KeepsHandedOverEffect(effect.effect, effect.direction);
  for (auto it = first; it != last; ++it) {
    auto copy = std::make_unique<Animation>(&effect);
    if (!keep) copy->effect = copy->direction = 0;
    it->second->SetAnimation(std::move(copy));
  }
  marker.SetIsHidden();
}

int32_t SlideNumberForLog(const Slide& slide) {
  if (const auto* normal = dynamic_cast<const NormalSlide*>(&slide)) return int32_t(normal->GetSlideNumber());
  return slide.GetId();
}

// One shape of a pass: a WException is logged with the slide's warning and
// the pass goes on (false); anything else ends the pass.
template <class Body>
bool ShapeStep(Presentation& p, const Slide& slide, const char* reason, Body&& body) {
  try {
    body();
    return true;
  } catch (WException& e) {
    e.AddToStack(kSeparately);
    if (ConversionLog* log = p.GetLog()) {
      log->AddWarning("Slide",
                      LessonFormat("Error on slide %d. Slide not converted!", SlideNumberForLog(slide)));
      log->LogException(e);
    }
    return false;
  } catch (...) {
    throw WException(kSystemErrorMessage, reason, kSeparately, 0);
  }
}

uint16_t ClampDepth(int64_t depth) { return uint16_t(std::clamp<int64_t>(depth, 0, 0xFFFF)); }

// Moves the items of one list to the end of the other, in order; an item
// the source only borrows stays borrowed.
void MoveItems(List& from, List& to) {
  std::vector<Object*> items;
  for (Object* o : from.Items()) items.push_back(o);
  for (Object* o : items) {
    if (std::unique_ptr<Object> owned = from.Take(o))
      to.Add(std::move(owned));
    else
      to.AddBorrowed(o);
  }
}

void ExportMaster(Presentation& p, MasterSlide* master, List& elements) {
  if (!master) return;
  List own;
  master->backgroundExport[1] =
      uint32_t(std::min<int64_t>(2 * int64_t(master->GetShapes().Count()) + 4, INT32_MAX));
  ExportSlide2SWF(p, *master, own);
  MoveItems(own, elements);
}

uint32_t Ceiling(const MasterSlide* m) { return m ? m->backgroundExport[1] : 0; }

}  // namespace

bool KeepsHandedOverEffect(uint8_t effect, uint8_t direction) {
  switch (effect) {
    case 0:
      return true;
    case 12:
      return direction <= 7 || (direction >= 12 && direction <= 28);
    case 14:
      return direction <= 2;
    default:
      return false;
  }
}

void ExportSlideSeparately(Presentation& p, Slide& slide) {
  List& shapes = slide.GetShapes();
  NameIndex names;
  bool indexed = false;
  for (Shape* s : shapes.Items<Shape>()) {
    if (!s) continue;
    const bool done = ShapeStep(p, slide, kFirstForLoopReason, [&] {
      if (const std::u16string* text = MarkerText(*s)) {
        if (!indexed) names = IndexNames(slide), indexed = true;
        HandOver(*s, *text, names);
      }
      if (!s->IsHidden()) {
        // A shape of an ordinary slide lies one timeline below the player's
        // hyperlinks object: its slide movie's holder.
        if (!slide.IsMaster()) s->SetNestingDepth(1);
        Export2SWFSeparately(*s, &p, &slide, nullptr);
      }
    });
    if (done) WriteProgress("nextshape");
  }
  // Every effect sound gets a companion at the end of the list; the
  // companions carry no effect sound of their own.
  std::vector<Shape*> withSound;
  for (Shape* s : shapes.Items<Shape>()) withSound.push_back(s);
  for (Shape* s : withSound) {
    if (!s) continue;
    ShapeStep(p, slide, kSecondForLoopReason, [&] {
      const Animation* a = s->GetAnimation();
      if (!s->IsHidden() && a && a->soundRef != 0) shapes.Add(s->CloneForSeparateExport());
    });
  }
}

void ExportSlide2SWF(Presentation& p, Slide& slide, List& elements) {
  Guarded("Slide::Export2SWF", [&] {
    const int32_t masterId = int32_t(slide.GetMasterId());
    const uint32_t both = Slide::kFollowMasterObjects | Slide::kFollowMasterBackground;
    if (!slide.IsMaster() && (slide.GetSlideFlags() & both) == both) {
      if (slide.GetLayout() != 0 || !p.FindTitleMasterSlide(masterId))
        ExportMasterBackground2SWF(p, slide, elements);
      else
        ExportTitleMasterBackground2SWF(p, slide, elements);
    }
    const int64_t base =
        std::max(Ceiling(p.FindMasterSlide(masterId)), Ceiling(p.FindTitleMasterSlide(masterId)));
    int64_t i = 0;
    for (Shape* s : slide.GetShapes().Items<Shape>()) {
      const int64_t at = i++;
      if (!s) continue;
      if (s->GetFlags() & Shape::kBackgroundFlag) {
        s->SetDepth(slide.IsMaster() ? 1 : 2);
      } else if (slide.IsMaster()) {
        s->SetDepth(ClampDepth(2 * at + 4));
      } else {
        s->SetDepth(ClampDepth(base + 2 * at + 14));
        s->SetNestingDepth(1);
      }
      if (!s->IsHidden()) Export2SWF(*s, &p, &slide, &elements);
    }
  });
}

void ExportMasterBackground2SWF(Presentation& p, Slide& slide, List& elements) {
  Guarded("Slide::ExportMasterBackground2SWF",
          [&] { ExportMaster(p, p.FindMasterSlide(int32_t(slide.GetMasterId())), elements); });
}

void ExportTitleMasterBackground2SWF(Presentation& p, Slide& slide, List& elements) {
  Guarded("Slide::ExportTitleMasterBackground2SWF",
          [&] { ExportMaster(p, p.FindTitleMasterSlide(int32_t(slide.GetMasterId())), elements); });
}
