/*
 * Turns each slide into SWF tags while the SwfPresentation is constructed; Publish later numbers,
 * sizes and saves those tags as movies. PublishSeparately does not use the collected tags: it goes
 * back to the presentation's slides and runs the second export function on them. That function may
 * add shapes to a slide, as ExportSlideSeparately does with its sound companions, so the
 * whole-slide pass has to come first, which the constructor ensures.
 */
#include "converter/export/SwfPresentation.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/export/SlideExport.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/Presentation.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "shared/PathUtil.h"

namespace {

constexpr int kStageWidth = 16520, kStageHeight = 12400;  // twips
constexpr int kFrameRate = 25, kSwfVersion = 6;

// The stage side divided by an output scale; a scale that would give no
// usable size keeps the side.
int ScaledSide(int side, double scale) {
  // A scale below 1 enlarges the stage: 16520 at 0.5 gives 33040, while at 3 it gives 5506. A zero
  // scale yields infinity and a negative one a value below 1, so both return the side unchanged;
  // the range test also keeps the cast to int defined.
  const double value = std::trunc(side / scale);
  return std::isfinite(value) && value >= 1 && value <= 0x7FFFFFFF ? int(value) : side;
}

std::string MoviePath(const Presentation& p, const std::string& name) {
  return CombinePath(p.GetExportFolderA(), name);
}

void SaveMovie(SwfMovie& movie, const std::string& path, int width, int height) {
  if (!movie.Save(path, width, height, kFrameRate, kSwfVersion, 0, false))
    throw WException("The movie cannot be written", path + ": " + movie.SaveError(), "SwfMovie::Save",
                     ConversionLog::kSeverityMajor);
}

}  // namespace

SlideMovieExports DefaultSlideMovieExports() { return {ExportSlide2SWF, ExportSlideSeparately}; }

SwfSlide::SwfSlide(Slide& slide, Presentation& presentation, const SlideMovieExports& exports) {
  Guarded("SwfSlide::SwfSlide", [&] {
    // Provisional: SwfPresentation::Publish replaces the id with the slide's position before the
    // file name is built.
    number = slide.GetId();
    if (exports.whole) exports.whole(presentation, slide, tags);
  });
}

void SwfSlide::Publish(Presentation& presentation) {
  Guarded("SwfSlide::Publish", [&] {
    if (tags.Count() == 0) return;
    SwfMovie movie;
    for (SwfObjectItem* item : tags.Items<SwfObjectItem>())
      if (item && item->GetTag()) movie.AddTag(item->ReleaseTag());
    // ShowFrame has to follow all the tags, as a tag behind it would belong to a later frame.
    movie.AddTag(std::make_unique<SwfShowFrame>());
    char name[32];
    std::snprintf(name, sizeof name, "slide_%03d.swf", number);
    SaveMovie(movie, MoviePath(presentation, name), ScaledSide(kStageWidth, presentation.xScale),
              ScaledSide(kStageHeight, presentation.yScale));
  });
}

SwfPresentation::SwfPresentation(Presentation& presentation, SlideMovieExports exports)
    : presentation_(presentation), exports_(std::move(exports)) {
  Guarded("SwfPresentation::SwfPresentation", [&] {
    for (Slide* s : presentation_.slides.Items<Slide>())
      if (s) slides_.push_back(std::make_unique<SwfSlide>(*s, presentation_, exports_));
  });
}

SwfPresentation::~SwfPresentation() = default;

// "slideCount=<n>", one "&slide<i>Url=slide_<iii>.swf" per slide, then
// "&done=true"; built as a string, however many slides there are.
std::string SwfPresentation::SlidesText(int count) {
  // A count of 1 gives "slideCount=1&slide0Url=slide_000.swf&done=true".
  std::string text = "slideCount=" + std::to_string(count);
  char entry[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(entry, sizeof entry, "&slide%dUrl=slide_%03d.swf", i, i);
    text += entry;
  }
  return text + "&done=true";
}

void SwfPresentation::Publish() {
  Guarded("SwfPresentation::Publish", [&] {
    int i = 0;
    for (auto& slide : slides_) {
      // Slides without tags take a position too, so the file numbers stay in step with the indexes
      // SlidesText writes.
      slide->number = i++;
      slide->Publish(presentation_);
    }
    SwfMovie master;
    master.AddTag(std::make_unique<SwfShowFrame>());
    SaveMovie(master, MoviePath(presentation_, "master_slide.swf"), kStageWidth, kStageHeight);
    const std::string path = MoviePath(presentation_, "slides.txt");
    const std::string text = SlidesText(int(slides_.size()));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only at that point is still seen by the
    // stream test that follows.
    out.close();
    if (!out)
      throw WException("slides.txt cannot be written", path, "SwfPresentation::Publish",
                       ConversionLog::kSeverityMajor);
  });
}

void SwfPresentation::PublishSeparately() {
  Guarded("SwfPresentation::PublishSeparately", [&] {
    // Being hidden counts only for a slide that has a transition; without one the slide is
    // exported.
    for (Slide* s : presentation_.slides.Items<Slide>())
      if (s && !(s->HasTransition() && s->IsHidden()) && exports_.separately)
        exports_.separately(presentation_, *s);
  });
}
