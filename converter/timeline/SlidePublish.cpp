// The slide movies: one movie per part of the slide's timeline.
#include <memory>
#include <string>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/timeline/SlideTimeline.h"
#include "converter/timeline/TimelineFrame.h"

namespace {

constexpr int kSlideMovieVersion = 6;

// A white stage, then each frame's definitions and placements and its
// ShowFrame. The records move into the movie; the frames keep empty
// entries.
void FillMovie(TimelinePart& part, SwfMovie& movie) {
  movie.AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor(255, 255, 255)));
  for (auto& frame : part.frames) {
    if (!frame) continue;
    for (auto& definition : frame->definitions)
      if (definition) movie.AddTag(std::move(definition));
    for (auto& placement : frame->placements)
      if (placement) movie.AddTag(std::move(placement));
    movie.AddTag(std::make_unique<SwfShowFrame>());
  }
}

}  // namespace

void PublishTimeline(Slide& slide, const Presentation& presentation) {
  const std::string folder = presentation.GetExportFolderA();
  for (size_t i = 0; i < slide.timeline.size(); ++i) {
    const std::string name = SlideMovieName(slide.GetId(), i, slide.timeline.size());
    const std::string path = folder.empty() ? name : folder + "/" + name;
    SwfMovie movie;
    FillMovie(*slide.timeline[i], movie);
    if (!movie.Save(path, kSlideMovieWidth, kSlideMovieHeight, kSlideMovieFrameRate, kSlideMovieVersion, 0,
                    false))
      throw WException("The slide movie cannot be written", path + ": " + movie.SaveError(),
                       "Slide::PublishTimeline", ConversionLog::kSeverityMajor);
  }
}
