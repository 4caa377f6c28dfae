/*
 * Writes a presentation's lesson XML piece by piece and, separately, stores narration names on the
 * slides. Create opens the file, binds it to the stream pointer that the write operations share,
 * then writes the pages, the template and the elements in that order. The slide exporters receive
 * the writer itself and add their entries through the same operations, so the text comes out in
 * call order. Nothing keeps track of open tags: whoever opens one must also write its end.
 */
#include "converter/export/XMLFenwright.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <locale>
#include <sstream>

#include "converter/base/ConversionLog.h"
#include "converter/base/LogText.h"
#include "converter/base/Progress.h"
#include "converter/base/WException.h"
#include "converter/export/LessonFormat.h"
#include "converter/export/LessonRecords.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "shared/TextConversion.h"

namespace {

// Without a presentation or a log attached to it, the message is dropped.
void LogDebug(const Presentation* p, const std::string& text, int level) {
  if (p && p->GetLog()) p->GetLog()->Debug(text, level);
}

}  // namespace

// Both pointers are kept, not owned, so they must outlive the writer. No stream is bound yet:
// writes go nowhere until Create or BindStream sets one.
XMLFenwright::XMLFenwright(Presentation* presentation, LessonRecords* records)
    : presentation_(presentation), records_(records) {}

void XMLFenwright::Write(std::string_view text) {
  if (!out_) return;
  out_->write(text.data(), std::streamsize(text.size()));
  // Flushing after each piece means a pass that stops midway leaves what was written up to that
  // point.
  out_->flush();
}

void XMLFenwright::Entry(std::string_view tag, std::string_view type, std::string_view name,
                         std::string_view value) {
  std::string text;
  // The fixed characters come to 21, and the tag name appears twice: 21 + 18 for "attribute" is
  // 39, so 40 covers both tags in one allocation.
  text.reserve(40 + type.size() + name.size() + value.size());
  text.append("<").append(tag).append(" type=\"").append(type).append("\" name=\"").append(name);
  text.append("\">").append(value).append("</").append(tag).append(">");
  Write(text);
}

void XMLFenwright::WriteRaw(std::string_view text) { Write(text); }

void XMLFenwright::AddAttribute(std::string_view type, std::string_view name, std::string_view value) {
  Entry("attribute", type, name, value);
}

// Takes the value by copy because it shortens it: a buffer holding "Arial" and padding zeros gives
// "Arial", and a leading zero gives an empty value.
void XMLFenwright::AttributeString(std::string_view type, std::string_view name, std::string value) {
  const size_t zero = value.find('\0');
  if (zero != std::string::npos) value.resize(zero);
  Entry("attribute", type, name, value);
}

void XMLFenwright::AddEmptyAttribute(std::string_view type, std::string_view name) {
  Entry("attribute", type, name, "");
}

void XMLFenwright::AddIntAttribute(std::string_view type, std::string_view name, int32_t value) {
  Entry("attribute", type, name, std::to_string(value));
}

// Kept apart from the signed form so that large values stay positive: 4294967295 would otherwise
// come out as -1.
void XMLFenwright::AddUnsignedAttribute(std::string_view type, std::string_view name, uint32_t value) {
  Entry("attribute", type, name, std::to_string(value));
}

void XMLFenwright::AddDoubleAttribute(std::string_view type, std::string_view name, double value) {
  Entry("attribute", type, name, FormatDoubleAttribute(value));
}

void XMLFenwright::AddIntProperty(std::string_view type, std::string_view name, int32_t value) {
  Entry("property", type, name, std::to_string(value));
}

void XMLFenwright::AddDoubleProperty(std::string_view type, std::string_view name, double value) {
  Entry("property", type, name, FormatDoubleProperty(value));
}

// Writes the start tag only; the caller adds the content and the end tag, as with the other two
// Open operations.
void XMLFenwright::OpenPageRef(std::string_view ref, std::string_view ref2) {
  Write(std::string("<page local-ref=\"").append(ref).append("\" local-ref2=\"").append(ref2).append("\">"));
}

void XMLFenwright::OpenInstanceRef(std::string_view ref) {
  Write(std::string("<instance local-ref=\"").append(ref).append("\">"));
}

void XMLFenwright::OpenElement(std::string_view id) {
  Write(std::string("<element local-id=\"").append(id).append("\">"));
}

// Five decimals, cut toward zero through a 64-bit integer (a value too
// large for that is written as it stands; one that is not a number as 0).
std::string XMLFenwright::FormatDoubleAttribute(double value) {
  double cut = 0;
  // For example 1.234567 becomes 123456.7, is cut to 123456 and printed as 1.234560; -1.234567
  // gives -1.234560.
  const double scaled = value * 100000;
  if (std::isfinite(scaled)) {
    // The limit lies just under 2^63 (about 9.223e18); converting a larger double to int64_t is
    // undefined.
    if (std::fabs(scaled) < 9.2e18)
      cut = double(int64_t(scaled)) * 0.00001;
    else
      cut = value;
  }
  // Room for the longest result: a double has at most 309 digits before the point, plus sign,
  // point and six decimals.
  char text[400];
  std::snprintf(text, sizeof text, "%5f", cut);
  return text;
}

std::string XMLFenwright::FormatDoubleProperty(double value) {
  std::ostringstream out;
  // The classic locale keeps a point as decimal sign and no digit grouping, whatever the global
  // locale is. 1234567 comes out as 1.23457e+06.
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

std::string XMLFenwright::LessonFilePath(const Presentation& presentation) {
  return WideToUtf8(presentation.GetExportFolder()) + "/presentation_data.xml";
}

int32_t CountHiddenSlides(const Presentation& presentation) {
  int32_t hidden = 0;
  // The hidden mark counts only on a slide that has a transition; the listing tests below use the
  // same condition.
  for (const Slide* s : presentation.slides.Items<Slide>())
    if (s->HasTransition() && s->IsHidden()) ++hidden;
  return hidden;
}

bool XMLFenwright::Create() {
  return Guarded("XMLFenwright::Create", [&] {
    Presentation& p = *presentation_;
    const std::string path = LessonFilePath(p);
    LogDebug(&p, " Create -- creating xmlfile : ", 1);
    LogDebug(&p, path, 1);
    file_.close();
    // Closing a file that is not open sets the fail bit, so the state is cleared before opening.
    file_.clear();
    file_.open(path, std::ios::binary | std::ios::trunc);
    // Replaces any stream set through BindStream.
    out_ = &file_;

    // The caption is UTF-8 as the header declares; CDATA cannot hold "]]>".
    const std::string caption = "<![CDATA[" + CdataEscape(WideToUtf8(p.GetPresentationName())) + "]]>";
    Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    Write("<lesson-package><lesson>");
    AddAttribute("String", "caption", caption);
    AddAttribute("String", "description", caption);
    AddDoubleProperty("double", "bgrScaleX", p.xScale);
    AddDoubleProperty("double", "bgrScaleY", p.yScale);
    // Base 100 with 3 fonts gives 100 + 24 - 1 = 123. The sum is made in 64 bits and then capped,
    // so a large font count cannot wrap to a negative number.
    const int64_t startId = int64_t(uint16_t(p.charIdBase)) + 8 * int64_t(p.fonts.Count()) - 1;
    AddIntProperty("int", "startID",
                   int32_t(std::min<int64_t>(startId, std::numeric_limits<int32_t>::max())));
    Write("<pages>");

    const int32_t hidden = CountHiddenSlides(p);
    const int32_t count = p.slides.Count();
    WriteProgress("startedinstances");
    int32_t i = 0;
    for (Slide* s : p.slides.Items<Slide>()) {
      ResetInstanceCounter(0);
      if (IsSlideListed(s->HasTransition() && s->IsHidden(), hidden, count)) {
        LogDebug(&p, LessonFormat("Exporting slide #%d to XML...", i + 1), 0);
        ExportSlidePage(*this, i, p, *s);
      }
      // Counts unlisted slides too, so the position passed on is the slide's place in the deck: if
      // the second slide is left out, the third still gets 2.
      ++i;
    }
    Write("</pages></lesson><template>");
    AddAttribute("String", "caption", caption);
    AddAttribute("String", "description", caption);
    Write("<pages>");
    LogDebug(&p, "Exporting MasterSlide to XML...", 0);
    WriteTemplatePages();
    Write("</pages></template><elements>");
    WriteProgress("startedelements");
    // Uses the same listing test and counts as the pages, so both sections cover the same slides.
    for (Slide* s : p.slides.Items<Slide>())
      if (IsSlideListed(s->HasTransition() && s->IsHidden(), hidden, count))
        ExportSlideElements(*this, p, *s);
    Write("</elements></lesson-package>");
    file_.close();
    // Later write operations do nothing until a stream is bound again.
    out_ = nullptr;
    if (!records_->keepLessonFile) {
      std::error_code ignored;
      // The error_code form does not throw, so a failed removal leaves the result true.
      std::filesystem::remove(path, ignored);
    }
    return true;
  });
}

// The id is what a page's local-ref names; the file is the movie behind it.
void XMLFenwright::TemplatePage(const std::string& id, const std::string& file) {
  Write("<page local-id=\"" + id + "\"><compiled>");
  AddEmptyAttribute("String", "compiledDate");
  Write("<file>");
  AddAttribute("String", "filename", file);
  AddEmptyAttribute("String", "path");
  Write("</file></compiled></page>");
}

// Ids are padded to three digits, so 7 gives 007. Slide backgrounds are written for unlisted
// slides as well, one entry for each shape with the background flag.
void XMLFenwright::WriteTemplatePages() {
  const Presentation& p = *presentation_;
  for (const Slide* m : p.mainMasters.Items<Slide>()) {
    TemplatePage(LessonFormat("master_slide_backgr_ref_%03d", m->GetId()),
                 LessonFormat("master_slide_background_%03d.swf", m->GetId()));
    TemplatePage(LessonFormat("master_slide_obj_ref_%03d", m->GetId()),
                 LessonFormat("master_slide_objects_%03d.swf", m->GetId()));
  }
  for (const Slide* m : p.titleMasters.Items<Slide>()) {
    TemplatePage(LessonFormat("title_slide_backgr_ref_%03d", m->GetId()),
                 LessonFormat("title_slide_background_%03d.swf", m->GetId()));
    TemplatePage(LessonFormat("title_slide_obj_ref_%03d", m->GetId()),
                 LessonFormat("title_slide_objects_%03d.swf", m->GetId()));
  }
  for (const Slide* s : p.slides.Items<Slide>())
    for (const Shape* shape : s->GetShapes().Items<Shape>())
      if (shape && (shape->GetFlags() & Shape::kBackgroundFlag))
        TemplatePage(LessonFormat("slide_backgr_ref_%03d", s->GetId()),
                     LessonFormat("slide_background_%03d.swf", s->GetId()));
  TemplatePage("blank_ref", "blank_slide_background.swf");
}

// The narration of a listed slide: the sound of its narration shape, named
// after its movie parts; a shape whose entry or sound is missing is passed
// over.
void XMLFenwright::CreateNarationXML() {
  // Writes no XML: the results go into the slide's narrationName and narrationParts. If several
  // shapes qualify, the last one wins; if none does, both fields keep their values.
  Guarded("XMLFenwright::CreateNarationXML", [&] {
    Presentation& p = *presentation_;
    const int32_t hidden = CountHiddenSlides(p);
    const int32_t count = p.slides.Count();
    for (Slide* s : p.slides.Items<Slide>()) {
      if (!IsSlideListed(s->HasTransition() && s->IsHidden(), hidden, count)) continue;
      for (const Shape* shape : s->GetShapes().Items<Shape>()) {
        if (!shape ||
            !shape->IsSlideNarration(p, int32_t(s->narrationOrder), int32_t(s->narrationOrderLimit)))
          continue;
        const Multimedia* entry = p.FindMultimedia(shape->GetExternalObjectRef());
        const Sound* sound = entry ? p.FindSound(entry->GetSoundRef()) : nullptr;
        if (!sound) continue;
        const int parts = sound->GetMovieCount();
        // Sound 7 in 3 parts is stored as sound_007 with 3; without parts it is sound_007.swf with
        // 0.
        s->narrationName = LessonFormat(parts > 0 ? "sound_%03d" : "sound_%03d.swf", sound->GetId());
        s->narrationParts = uint32_t(std::max(parts, 0));
      }
    }
  });
}
