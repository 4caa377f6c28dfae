// The sound movies: the MP3 stream cut into SWF frames of 1/25 second.
#include <cmath>
#include <cstdio>
#include <memory>

#include "converter/media/Mp3Stream.h"
#include "converter/reader/Sound.h"
#include "converter/media/MediaExport.h"
#include "converter/swf/SwfActions.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/base/WException.h"
#include "shared/PathUtil.h"
#include "shared/TextConversion.h"

namespace {

// When the movie's own _currentframe (property 4) is 1, stop: the movie
// stands still on its first frame until something plays it.
std::unique_ptr<SwfDoAction> StopOnFirstFrame() {
  auto a = std::make_unique<SwfDoAction>();
  a->AddAction(std::make_unique<SwfActionPush>(std::string(), 4));
  a->AddAction(std::make_unique<SwfActionGetProperty>());
  a->AddAction(std::make_unique<SwfActionPush>(1));
  a->AddAction(std::make_unique<SwfActionEquals2>());
  // If jumps when its value is true, so the comparison is inverted: on frame 1 the value is false
  // and Stop runs, on later frames the jump passes over it.
  a->AddAction(std::make_unique<SwfActionNot>());
  a->AddAction(std::make_unique<SwfActionIf>(1));
  a->AddAction(std::make_unique<SwfActionStop>());
  return a;
}

// this.onSoundCompleted()
std::unique_ptr<SwfDoAction> CallSoundCompleted() {
  auto a = std::make_unique<SwfDoAction>();
  // The call takes its operands from the stack, so the argument count 0 goes in first, then the
  // object, then the method name.
  a->AddAction(std::make_unique<SwfActionPush>(0, "this"));
  a->AddAction(std::make_unique<SwfActionGetVariable>());
  a->AddAction(std::make_unique<SwfActionPush>("onSoundCompleted"));
  a->AddAction(std::make_unique<SwfActionCallMethod>());
  // Discards the return value, leaving the stack as it was.
  a->AddAction(std::make_unique<SwfActionPop>());
  return a;
}

}  // namespace

// The stream must have frames and be unread, as its position carries on from one movie to the
// next.
void WriteMovies(Sound& sound, const MediaExportContext& c, Mp3Stream& stream,
                 std::vector<std::string>* names) {
  const int32_t refId = sound.refId;
  const int m = stream.SamplesPerFrame();
  // At 44100 Hz with 1152 samples per MP3 frame this is 1764 / 1152 = 1.53125. A sound of 100 MP3
  // frames then gets 65 SWF frames, the fraction being cut off.
  const double perSwfFrame = stream.GetSampleRate() * 0.04 / m;  // MP3 frames per SWF frame
  const int samples = static_cast<int>(m * perSwfFrame);
  const int64_t frames =
      stream.FrameCount() == 0 ? 0 : static_cast<int64_t>(stream.FrameCount() / perSwfFrame);

  std::vector<std::unique_ptr<SwfMovie>> movies;
  movies.push_back(std::make_unique<SwfMovie>());
  // k counts frames over the whole sound, j within the current movie.
  for (int64_t k = 0, j = 0; k < frames; ++k, ++j) {
    // A further movie is opened only when a frame is waiting for it, so none is left empty at the
    // end.
    if (j == Sound::kFramesPerMovie) {
      movies.push_back(std::make_unique<SwfMovie>());
      j = 0;
    }
    SwfMovie& movie = *movies.back();
    if (j == 0) {
      stream.WriteStreamHead(movie, samples);
      movie.AddTag(StopOnFirstFrame());
    }
    // The last frame of each movie reports completion, not just the end of the sound. The action
    // must precede ShowFrame to belong to that frame.
    if (k == frames - 1 || j == Sound::kFramesPerMovie - 1) movie.AddTag(CallSoundCompleted());
    // Adds nothing once the stream has run out, but the frame is still shown and the timeline
    // keeps its length.
    stream.WriteStreamBlock(movie, samples);
    movie.AddTag(std::make_unique<SwfShowFrame>());
  }

  // Raised after each save, so if one fails the count covers just the movies written before it.
  sound.SetMovieCount(0);
  for (size_t i = 0; i < movies.size(); ++i) {
    char name[48];
    // Sound 7 gives sound_007.swf when it fits one movie, otherwise sound_007_000.swf,
    // sound_007_001.swf and so on.
    if (movies.size() == 1) {
      std::snprintf(name, sizeof name, "sound_%03d.swf", refId);
    } else {
      std::snprintf(name, sizeof name, "sound_%03d_%03d.swf", refId, static_cast<int>(i));
    }
    const std::string path = NativePath(CombinePath(c.exportFolder, AnsiToWide(name)));
    // The rate of 25 belongs with the 0.04 seconds used above; changing one alone would put sound
    // and timeline out of step.
    if (!movies[i]->Save(path, Sound::kMovieSize, Sound::kMovieSize, 25, 6)) {
      throw WException("Errors occurred while writing the sound movie!", "Filename=" + std::string(name),
                       "Sound::export2SWF", 2);
    }
    if (names) names->push_back(name);
    // Frees each movie once it is on disk.
    movies[i].reset();
    sound.SetMovieCount(sound.GetMovieCount() + 1);
  }
}
