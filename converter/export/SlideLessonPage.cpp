// The page of one slide in the lesson file: the template pages of its
// background and master objects, its caption, number, timed transition,
// thumbnail and notes, and one layer with the instances of its shapes; and
// the element entries of its shapes.
#include "converter/base/ConversionLog.h"
#include "converter/base/Progress.h"
#include "converter/base/WException.h"
#include "converter/export/LessonFormat.h"
#include "converter/export/LessonRecords.h"
#include "converter/export/ShapeLessonEntries.h"
#include "converter/export/XMLFenwright.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/timeline/SlideAnimation.h"
#include "shared/Encoding.h"
#include "shared/TextConversion.h"

namespace {

constexpr char16_t kNoNotes[] = u"No notes attached to this slide";

// The slide's shapes that have entries of their own.
bool HasEntries(const Shape* s, const Presentation& p, const Slide& slide) {
  return s && !s->IsSlideNarration(p, int32_t(slide.narrationOrder), int32_t(slide.narrationOrderLimit)) &&
         !(s->GetFlags() & Shape::kBackgroundFlag) && !s->IsHidden();
}

// A build effect that neither builds nor plays a sound is dropped, but for
// sounds and videos, which start through it.
void DropIdleAnimations(const Presentation& p, Slide& slide) {
  for (Shape* s : slide.GetShapes().Items<Shape>()) {
    const Animation* a = s ? s->GetAnimation() : nullptr;
    if (a && a->buildType == 0 && a->soundRef == 0 && !s->IsSound(p) && !s->IsLinkedPicture(p))
      s->SetAnimation(nullptr);
  }
}

void AddPageRecord(SlideLessonRecords& records, const Presentation& p, int32_t depth, std::string name,
                   std::string file) {
  auto r = std::make_unique<InstanceInfo>(SwfRect(0, 0, 826, 620));
  r->depth = depth;
  r->x = p.xOffset, r->y = p.yOffset;
  r->xScale = p.xScale, r->yScale = p.yScale;
  r->rotation = 0, r->alpha = 100;
  r->elementFile = std::move(file);
  r->name = std::move(name);
  records.Insert(std::move(r));
}

std::string NotesText(const Presentation& p, const Slide& slide) {
  std::u16string text = kNoNotes;
  for (const Notes* n : p.notes.Items<Notes>()) {
    if (n->GetSlideRef() != uint32_t(slide.GetId())) continue;
    text = n->GetXMLText();
    if (text.empty()) text = kNoNotes;
  }
  return WideToAnsi(UrlEncodeUtf8(text));
}

void WriteTransition(XMLFenwright& w, const SlideTransition* t) {
  if (!t || !(t->transitionType & SlideTransition::kAdvanceAfterTime)) return;
  w.WriteRaw("<transition>");
  w.AddIntAttribute("int", "type", t->GetEffectType());
  w.AddIntAttribute("int", "direction", t->GetEffectDirection());
  w.AddIntAttribute("int", "delay", t->time);
  w.AddIntAttribute("int", "advanceType", (t->transitionType & 0x10000) ? 1 : 0);
  w.WriteRaw("</transition>");
}

}  // namespace

int32_t ExportSlidePage(XMLFenwright& w, int32_t position, Presentation& p, Slide& slide) {
  return Guarded("Slide::Export2XML", [&] {
    const int32_t masterId = int32_t(slide.GetMasterId());
    const MasterSlide* title = p.FindTitleMasterSlide(masterId);
    const MasterSlide* main = p.FindMasterSlide(masterId);
    DropIdleAnimations(p, slide);

    SlideLessonRecords& records = w.Records().Of(slide);
    const uint32_t flags = slide.GetSlideFlags();
    const bool masterPicture = (title && title->backgroundPicture) || (main && main->backgroundPicture);
    std::string ref, ref2;
    if ((flags & Slide::kFollowMasterBackground) && ((flags & Slide::kFollowMasterScheme) || masterPicture)) {
      const char* kind = title ? "title" : "master";
      ref = LessonFormat("%s_slide_backgr_ref_%03d", kind, masterId);
      AddPageRecord(records, p, 1, LessonFormat(title ? "tb_%08x" : "mb_%08x", uint32_t(masterId)),
                    LessonFormat("%s_slide_background_%03d.swf", kind, masterId));
    } else {
      ref = LessonFormat("slide_backgr_ref_%03d", slide.GetId());
      AddPageRecord(records, p, 1, LessonFormat("sb_%08x", uint32_t(slide.GetId())),
                    LessonFormat("slide_background_%03d.swf", slide.GetId()));
    }
    if (flags & Slide::kFollowMasterObjects) {
      const char* kind = title ? "title" : "master";
      ref2 = LessonFormat("%s_slide_obj_ref_%03d", kind, masterId);
      AddPageRecord(records, p, 2, LessonFormat(title ? "to_%08x" : "mo_%08x", uint32_t(masterId)),
                    LessonFormat("%s_slide_objects_%03d.swf", kind, masterId));
    } else {
      ref2 = "blank_ref";
    }

    w.OpenPageRef(ref, ref2);
    w.AddAttribute("String", "caption", slide.GetSlideTitle());
    w.AddAttribute("String", "description", "This is a normal slide");
    w.AddAttribute("int", "pagenum", LessonFormat("%d", position));
    // The timing tag's start times and the spread build orders go into the
    // shapes' build records before their instances copy them. Builds that
    // share an order are spread by the shapes' stacking, which their
    // placement-depth counters tell only once the shapes are numbered in
    // list order: until then they hold what the element movies left.
    int32_t place = 0;
    for (Shape* s : slide.GetShapes().Items<Shape>())
      if (s) s->SetDepth(uint16_t(place++));
    SetShapesAnimations(slide, p);
    SetDelayOrder(slide, p);
    WriteTransition(w, slide.GetTransition());
    w.WriteRaw("<thumbnail>");
    w.AddAttribute("String", "filename", LessonFormat("thumbnail_slide_%03d.swf", position));
    w.AddEmptyAttribute("String", "path");
    w.WriteRaw("</thumbnail><notes>");
    w.AddAttribute("String", "caption", NotesText(p, slide));
    w.WriteRaw("</notes><layers><layer>");
    w.AddAttribute("int", "depth", "1");
    w.WriteRaw("<instances>");
    for (Shape* s : slide.GetShapes().Items<Shape>()) {
      if (HasEntries(s, p, slide)) {
        if (p.GetLog()) p.GetLog()->Debug(LessonFormat("Exporting Shape %d to XML", s->GetId()), 1);
        s->SetDepth(uint16_t(slide.xmlEntryCounter++));
        Export2XML(*s, &w, &p, &slide, 0);
      }
      WriteProgress("nextinstance");
    }
    w.WriteRaw("</instances></layer></layers></page>");
    return slide.GetShapes().Count();
  });
}

void ExportSlideElements(XMLFenwright& w, Presentation& p, Slide& slide) {
  Guarded("Slide::ExportElements2XML", [&] {
    for (Shape* s : slide.GetShapes().Items<Shape>()) {
      if (HasEntries(s, p, slide)) Export2XML(*s, &w, &p, &slide, 1);
      WriteProgress("nextelement");
    }
  });
}
