// The metafile entry points of BLIPData: thin wrappers of the interpreter
// in MetafileVector.
#include "converter/base/WException.h"
#include "converter/media/BLIPData.h"
#include "converter/metafile/MetafileVector.h"
#include "converter/swf/SwfControlTags.h"

namespace {

// Both entry points hand over their arguments by position, and long runs of them share a type: ten
// floats with one bool among them, then two ints and four bools around the clip id. A swapped pair
// compiles without complaint, so the order here, in the two calls and in the assignments below has
// to change together.
MetafileParams Params(float x0, float x1, float y0, float y1, float cropTop, float cropBottom, float cropLeft,
                      float cropRight, bool drawFrame, float frameWidth, SwfColor frameColor, List* output,
                      SwfMovie* movie, int brightness, int contrast, bool greyScale, bool blackAndWhite,
                      bool hasClipId, std::uint16_t clipId, std::uint16_t firstId) {
  MetafileParams p;
  p.x0 = x0, p.x1 = x1, p.y0 = y0, p.y1 = y1;
  p.cropTop = cropTop, p.cropBottom = cropBottom, p.cropLeft = cropLeft, p.cropRight = cropRight;
  p.drawFrame = drawFrame, p.frameWidth = frameWidth, p.frameColor = frameColor;
  // Plain pointers are stored, so the list and the movie stay the caller's and must outlive the
  // conversion that receives these parameters.
  p.output = output, p.movie = movie;
  p.brightness = brightness, p.contrast = contrast, p.greyScale = greyScale, p.blackAndWhite = blackAndWhite;
  p.hasClipId = hasClipId, p.clipId = clipId, p.firstId = firstId;
  return p;
}

}  // namespace

// Converts WMF bytes either as they stand or after inflating them, as `compressed` says. Note that
// byteCount comes near the end here, while EMF2vSWF takes it right after the bytes.
std::unique_ptr<SwfDefineSprite> BLIPData::WMF2vSWF(const std::uint8_t* bytes, float x0, float x1, float y0,
                                                    float y1, float cropTop, float cropBottom, float cropLeft,
                                                    float cropRight, bool drawFrame, float frameWidth,
                                                    SwfColor frameColor, List* output, SwfMovie* movie,
                                                    int brightness, int contrast, bool greyScale,
                                                    bool blackAndWhite, bool hasClipId, std::uint16_t clipId,
                                                    std::uint16_t firstId, bool compressed,
                                                    std::size_t byteCount, std::size_t headerOffset) {
  MetafileParams p =
      Params(x0, x1, y0, y1, cropTop, cropBottom, cropLeft, cropRight, drawFrame, frameWidth, frameColor,
             output, movie, brightness, contrast, greyScale, blackAndWhite, hasClipId, clipId, firstId);
  // A null pointer becomes an empty span whatever byteCount says, so the length never describes
  // memory that is not there.
  std::span<const std::uint8_t> data(bytes, bytes ? byteCount : 0);
  // Only this path uses headerOffset. Inflated data below is converted from offset 0, whatever the
  // caller passed.
  if (!compressed) return ConvertWmfToSwf(data, headerOffset, p);
  auto inflated = InflateMetafileBlip(data);
  // Failure to inflate is an exception here, whereas EMF2vSWF answers the same failure with a null
  // pointer, so callers must be ready for both.
  if (!inflated) throw WException("The metafile picture cannot be inflated", "", "BLIPData::WMF2vSWF", 1);
  return ConvertWmfToSwf(*inflated, 0, p);
}

// There is no `compressed` flag and no header offset: the bytes always go through
// InflateMetafileBlip first, so a caller cannot pass a bare EMF to be converted untouched.
std::unique_ptr<SwfDefineSprite> BLIPData::EMF2vSWF(
    const std::uint8_t* bytes, std::size_t byteCount, float x0, float x1, float y0, float y1, float cropTop,
    float cropBottom, float cropLeft, float cropRight, bool drawFrame, float frameWidth, SwfColor frameColor,
    List* output, SwfMovie* movie, int brightness, int contrast, bool greyScale, bool blackAndWhite,
    bool hasClipId, std::uint16_t clipId, std::uint16_t firstId) {
  MetafileParams p =
      Params(x0, x1, y0, y1, cropTop, cropBottom, cropLeft, cropRight, drawFrame, frameWidth, frameColor,
             output, movie, brightness, contrast, greyScale, blackAndWhite, hasClipId, clipId, firstId);
  auto inflated = InflateMetafileBlip(std::span<const std::uint8_t>(bytes, bytes ? byteCount : 0));
  if (!inflated) return nullptr;  // like a conversion whose temporary file cannot be opened
  return ConvertEmfToSwf(*inflated, p);
}
