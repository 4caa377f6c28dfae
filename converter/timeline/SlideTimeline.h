// The timeline of a slide: its effects become frames of one or more slide
// movies (Slide::GenerateTimeline), and each part of the timeline is written
// as one movie (Slide::PublishTimeline). What the generator needs of the
// export passes comes in through TimelineInputs, so that the timeline does
// not depend on the shape export or the lesson pass.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Animation;
class Presentation;
class Slide;
class XPAnimation;

struct TimelineInputs {
  // The build records the lesson pass copied for the slide, each bound to
  // its instance, in order. The timeline makes its effects from them when
  // the slide has no effects of its own.
  std::vector<const Animation*> exportedBuilds;
  // The fill colour the shape export recorded for a shape id; none when the
  // export recorded nothing (the effects then take scheme index 0).
  std::function<std::optional<uint32_t>(uint32_t shapeId)> fillColour;
  // Called once the timeline is done: the recorded fill colours are used up.
  std::function<void()> clearFillColours;
};

// The slide's effects as frames of its timeline, in parts of at most 16000
// frames (Slide::GenerateTimeline).
void GenerateTimeline(Slide& slide, const Presentation& presentation, const TimelineInputs& inputs);
// One movie per timeline part in the export folder; a movie that cannot be
// written throws a WException (Slide::PublishTimeline).
void PublishTimeline(Slide& slide, const Presentation& presentation);

// Frames of a slide's timeline at most, over all parts (about 2 hours 50
// minutes at 25 frames per second). A delay, duration, narration or
// transition time from the file that would run past it is cut there, with
// a warning, so that no file makes an endless timeline.
inline constexpr int64_t kMaxTimelineFrames = 16 * 16000;

// The stage of the slide movies in twips, and their frame rate.
inline constexpr int kSlideMovieWidth = 16520;
inline constexpr int kSlideMovieHeight = 12400;
inline constexpr int kSlideMovieFrameRate = 25;

// Frames an effect step lasts: floor(seconds x 25 + 0.5), at least 1, held
// to kMaxTimelineFrames. (A preset may count its own: the catalogue says so
// in EffectSequences::frames.)
int32_t EffectFrameCount(const XPAnimation& effect);

// The file name of part `part` of the slide's movie: "slide_%08d.swf" when
// the timeline has one part, else "slide_%08d_%03d.swf".
std::string SlideMovieName(int32_t slideId, size_t part, size_t partCount);
