// The presentation's pass over its slides: each listed slide takes its
// master's objects and header and footer copies, then writes its element
// movies.
#include <memory>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/Progress.h"
#include "converter/base/WException.h"
#include "converter/export/LessonFormat.h"
#include "converter/export/LessonRecords.h"
#include "converter/export/SlideExport.h"
#include "converter/export/XMLFenwright.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"

namespace {

// Header/footer flags of a HeadersFootersAtom.
constexpr uint16_t kHasDate = 0x1, kHasTodayDate = 0x2, kHasUserDate = 0x4, kHasSlideNumber = 0x8,
                   kHasFooter = 0x20;

// Field markers of a text: a generic date and a footer field.
bool IsGenericDate(const DateTimeInfo& f) {
  // All three values must match. The two markers share the value 0xFFFF and are told apart by the
  // format and second pair, 0xFE here and 0xFD for the footer.
  return f.value == 0xFFFF && f.format == 0xFE && f.second == 0xFE;
}
bool IsFooterField(const DateTimeInfo& f) {
  return f.value == 0xFFFF && f.format == 0xFD && f.second == 0xFD;
}

// Applies the change to the fields the predicate picks; a copy without a text box or field list
// stays as it is.
template <class Change>
void ChangeFields(Shape& copy, bool (*marked)(const DateTimeInfo&), Change&& change) {
  const TextBox* box = copy.GetTextBox();
  List* fields = box ? box->GetDateTimeInfos() : nullptr;
  if (!fields) return;
  for (DateTimeInfo* f : fields->Items<DateTimeInfo>())
    if (f && marked(*f)) change(*f);
}

// A master without the placeholder gives null, which the callers test before they change fields.
std::unique_ptr<Shape> Copy(const Shape* placeholder) {
  return placeholder ? placeholder->CreateHFShape() : nullptr;
}

}  // namespace

void ProcessHeaderFooter(Presentation& p, Slide& slide) {
  Guarded("Presentation::ProcessHeaderFooter", [&] {
    // The id is looked up among the main masters first; the title masters are asked only when none
    // matches.
    const int32_t masterId = int32_t(slide.GetMasterId());
    MasterSlide* master = p.FindMasterSlide(masterId);
    if (!master) master = p.FindTitleMasterSlide(masterId);
    // The slide's own settings replace the presentation's as a whole; the two are not merged.
    const HeaderFooter* settings = slide.GetOwnHeaderFooter();
    if (!settings) settings = p.slideHeaderFooterAtom.get();
    // This holds back only the date, footer and number; the master's objects are still added
    // below.
    const bool shown = !(p.omitTitlePlace && slide.GetLayout() == 0);

    std::unique_ptr<Shape> date, footer, number;
    if (master && shown && settings) {
      const uint16_t flags = settings->GetFlags();
      // The user's date wins when both kinds are set: flags 0x7 take this branch, 0x3 the next,
      // and 0x1 alone gives no date.
      if ((flags & kHasDate) && (flags & kHasUserDate)) {
        if ((date = Copy(master->GetDatePlaceholder())))
          ChangeFields(*date, IsGenericDate, [&](DateTimeInfo& f) { f.SetText(settings->GetUserDate()); });
      } else if ((flags & kHasDate) && (flags & kHasTodayDate)) {
        if ((date = Copy(master->GetDatePlaceholder())))
          ChangeFields(*date, IsGenericDate, [&](DateTimeInfo& f) {
            f.format = uint8_t(settings->GetFormatId());
            // The field no longer carries the 0xFFFF that IsGenericDate looks for.
            f.value = 0xFFFE;
          });
      }
      if ((flags & kHasFooter) && (footer = Copy(master->GetFooterPlaceholder())))
        ChangeFields(*footer, IsFooterField, [&](DateTimeInfo& f) { f.SetText(settings->GetFooter()); });
      if (flags & kHasSlideNumber) number = Copy(master->GetSlideNumberPlaceholder());
    }
    List& shapes = slide.GetShapes();
    if (master)
      for (const Shape* object : master->GetMasterObjects().Items<Shape>())
        if (object) shapes.AddFirst(object->CreateHFShape());
    // Each AddFirst goes in front of the one before. With master objects A and B the list ends up
    // as date, footer, number, B, A, then the slide's own shapes.
    for (std::unique_ptr<Shape>* made : {&number, &footer, &date})
      if (*made) shapes.AddFirst(std::move(*made));
  });
}

void PublishSlidesSeparately(Presentation& p) {
  Guarded("Presentation::PublishSeparately", [&] {
    const int32_t count = p.slides.Count();
    const int32_t hidden = CountHiddenSlides(p);
    // Summed before any copies are added, and over skipped slides too, so it is the count of the
    // shapes as imported.
    long long total = 0;
    for (const Slide* s : p.slides.Items<Slide>())
      if (s) total += s->GetShapes().Count();
    WriteProgress("numofshapes", total);
    int32_t n = 0;
    for (Slide* s : p.slides.Items<Slide>()) {
      // Counted before the skip, so the log shows positions in the deck: with slide 2 skipped it
      // reads 1, 3.
      ++n;
      if (!s || !IsSlideListed(s->HasTransition() && s->IsHidden(), hidden, count)) continue;
      // Has to come before the slide's export, which then finds the copies in the shape list. Each
      // call adds the copies again, so a slide should pass here once.
      if (s->GetSlideFlags() & Slide::kFollowMasterObjects) ProcessHeaderFooter(p, *s);
      if (ConversionLog* log = p.GetLog()) {
        log->Debug(LessonFormat("Processing slide: %d...", n), ConversionLog::kInfo);
        log->CountProcessedSlide();
      }
      ExportSlideSeparately(p, *s);
    }
  });
}
