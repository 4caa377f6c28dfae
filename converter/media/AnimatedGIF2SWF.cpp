/*
 * Turns a decoded GIF into a movie in which each GIF frame becomes a bitmap, a rectangle filled
 * with it and a placement. The path version only reads the file and hands its bytes to the other
 * overload. That one decodes the frames, takes the movie size from the first and calls AddFrame
 * for each in order, sharing one pixel buffer. The movie is written at the end, and failures come
 * back as false.
 */
#include "converter/media/AnimatedGIF2SWF.h"

#include "converter/base/ConversionLog.h"
#include "converter/base/LogText.h"
#include "converter/swf/SwfBitmapTags.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfShapeTags.h"
#include "platform/imaging/Codecs.h"

namespace img = platform::imaging;

namespace {

constexpr int kTwipsPerPixel = 20;
constexpr int kFrameRate = 25;
constexpr int kMaxHeaderTwips = 32767;  // the movie header holds signed 16-bit sizes

void AddFrame(SwfMovie& movie, const img::Image& frame, std::vector<std::uint8_t>& pixels, bool first,
              int repeat) {
  int w = frame.Width(), h = frame.Height();
  // Holds the last pixel that could be read, opaque black before there is one, as the starting
  // value for a pixel that GetPixel refuses.
  std::uint32_t last = 0xFF000000u;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t c = last;
      if (frame.GetPixel(x, y, c)) last = c;
      unsigned a = img::AlphaOf(c);
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(a);
      // Colour is premultiplied by alpha, so no channel exceeds it. Dividing by 256 loses a
      // little: opaque 255 becomes 255 * 255 / 256 = 254.
      p[1] = static_cast<std::uint8_t>(img::RedOf(c) * a / 256);
      p[2] = static_cast<std::uint8_t>(img::GreenOf(c) * a / 256);
      p[3] = static_cast<std::uint8_t>(img::BlueOf(c) * a / 256);
    }
  auto bitmap = std::make_unique<SwfDefineBitsLossless2>(5, static_cast<std::uint16_t>(w),
                                                         static_cast<std::uint16_t>(h), 0,
                                                         std::span<const std::uint8_t>(), pixels);
  // The id is read before the move, which leaves the pointer null. The bitmap goes into the movie
  // ahead of the shape that refers to it.
  std::uint16_t bitmapId = bitmap->GetCharacterID();
  movie.AddTag(std::move(bitmap));

  int tw = kTwipsPerPixel * w, th = kTwipsPerPixel * h;
  auto shape = std::make_unique<SwfDefineShape3>(SwfRect(0, 0, tw, th));
  shape->AddFillStyle(std::make_unique<SwfBitmapFill>(false, bitmapId, SwfMatrix::Scale(20.0f, 20.0f)));
  shape->FinishStyles();
  // The outline starts at (tw, th) and runs left, up, right and down back to it. For 10 x 5
  // pixels: (200,100), (0,100), (0,0), (200,0), (200,100).
  shape->AddShapeRecord(std::make_unique<SwfStyleChangeRecord>(true, true, false, true, tw, th, 0, 1, 0));
  shape->AddShapeRecord(std::make_unique<SwfStraightEdge>(-tw, 0));
  shape->AddShapeRecord(std::make_unique<SwfStraightEdge>(0, -th));
  shape->AddShapeRecord(std::make_unique<SwfStraightEdge>(tw, 0));
  shape->AddShapeRecord(std::make_unique<SwfStraightEdge>(0, th));
  shape->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  std::uint16_t shapeId = shape->GetCharacterID();
  movie.AddTag(std::move(shape));

  // Each later frame replaces the one before at depth 1.
  movie.AddTag(std::make_unique<SwfPlaceObject2>(false, false, true, !first, 1, shapeId, std::nullopt,
                                                 std::nullopt, 0, std::nullopt, 0));
  // The placement stays on display, so a longer delay only needs more ShowFrame tags.
  for (int i = 0; i < repeat; ++i) movie.AddTag(std::make_unique<SwfShowFrame>());
}

}  // namespace

int GifDelayToFrames(int delay) {
  // Rounds to the nearest frame: a delay of 7 gives 1.75 + 0.5, cut to 2. A delay of 0 would give
  // no frame, so it is raised to 1.
  int r = static_cast<int>(delay * 0.01 * kFrameRate + 0.5);
  return r < 1 ? 1 : r;
}

bool AnimatedGIF2SWF(const char* gifPath, const char* outputPath, ConversionLog* log) {
  std::vector<std::uint8_t> gif;
  try {
    gif = img::ReadFileBytes(gifPath ? gifPath : "");
  } catch (const std::exception&) {
    return false;
  }
  return AnimatedGIF2SWF(gif, outputPath, log);
}

bool AnimatedGIF2SWF(std::span<const std::uint8_t> gif, const char* outputPath, ConversionLog* log) {
  std::vector<img::GifFrame> frames;
  try {
    frames = img::DecodeGif(gif);
  } catch (const std::exception&) {
    return false;
  }
  try {
    int w = frames[0].image->Width(), h = frames[0].image->Height();
    // The longest side that fits is 1638 pixels (32760 twips); 1639 gives 32780 and is refused
    // before any tag is built.
    if (w * kTwipsPerPixel > kMaxHeaderTwips || h * kTwipsPerPixel > kMaxHeaderTwips) {
      if (log)
        log->Debug("Warning: animated GIF of " + std::to_string(w) + " x " + std::to_string(h) +
                       " pixels is too large for a movie",
                   3);
      return false;
    }
    SwfMovie movie;
    // Sized from the first frame and overwritten by each one, so it relies on no later frame being
    // larger.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t f = 0; f < frames.size(); ++f)
      AddFrame(movie, *frames[f].image, pixels, f == 0, GifDelayToFrames(frames[f].delay));
    if (!movie.Save(outputPath ? outputPath : "", w * kTwipsPerPixel, h * kTwipsPerPixel, kFrameRate, 6)) {
      if (log) log->Debug("Warning: cannot write " + HtmlEscape(ToUtf8(outputPath ? outputPath : "")), 3);
      return false;
    }
    return true;
  } catch (...) {
    if (log) log->Debug("Warning: Error in converting animated GIF!", 3);
    return false;
  }
}
