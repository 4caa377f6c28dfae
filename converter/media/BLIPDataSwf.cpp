// A picture as an SWF bitmap character.
#include "converter/media/BLIPData.h"
#include "converter/swf/SwfBitmapTags.h"
#include "converter/swf/SwfCharacterIds.h"

#include <cstdio>

namespace {

// ChooseKind's answer for a lossless bitmap; anything else is a JPEG.
constexpr int kLossless = 1;

}  // namespace

// Chooses between the two bitmap builders and settles the character id for them. A null result
// means that the picture gave no bitmap, so callers must test for it.
std::unique_ptr<SwfDefineTag> BLIPData::CreateSwfBitmap(std::uint16_t characterId, int kind,
                                                        int jpegQuality) {
  if (!loaded_) return nullptr;
  // Id 0 asks for the next free one. This comes after the loaded_ test, so a picture that never
  // loaded does not use up an id.
  if (characterId == 0) characterId = NextCharacterID();
  if (ChooseKind(kind) == kLossless) return CreateLosslessBitmap(characterId);
  return CreateJpegBitmap(characterId, jpegQuality);
}

namespace {

// What else than the pixels decides a bitmap's data: the kind, the quality
// and the transparent colour.
std::string BitmapKey(const std::string& recipe, char kind, int quality, std::optional<std::uint32_t> transparent) {
  // The longest text is 23 characters and the terminator: '#', the kind, up to 11 for the quality,
  // a comma, 8 hex digits and the final letter. A JPEG of quality 75 without a transparent colour
  // gives "#J75,00000000n"; the last letter keeps "no colour" apart from a transparent colour of
  // value 0.
  char text[48];
  std::snprintf(text, sizeof text, "#%c%d,%08X%c", kind, quality, transparent.value_or(0), transparent ? 't' : 'n');
  return recipe + text;
}

}  // namespace

std::unique_ptr<SwfDefineTag> BLIPData::CreateLosslessBitmap(std::uint16_t characterId) {
  if (!loaded_) return nullptr;
  PictureStore& store = PictureStore::Run();
  // Quality plays no part in lossless data, so it is fixed at 0 and requests that differ only in
  // quality share one entry.
  const std::string key = BitmapKey(recipe_, 'L', 0, transparent_);
  std::shared_ptr<const PackedBitmap> packed = store.Bitmap(key);
  if (!packed) {
    auto data = MakeLosslessData();
    // The SWF tag holds 16-bit sizes, and the casts below would cut larger ones. The width tested
    // is that of the made data, which a colour-mapped picture pads to a multiple of 4: 65533
    // becomes 65536 and is refused. Nothing is stored on this path.
    if (!data || data->width > 0xFFFF || data->height > 0xFFFF) return nullptr;
    auto made = std::make_shared<PackedBitmap>();
    made->alpha = data->alpha;
    made->format = static_cast<std::uint8_t>(data->format);
    made->width = data->width, made->height = data->height, made->colourCount = data->colourCount;
    made->zlib = SwfLosslessBitmap::Pack(made->alpha, made->format, static_cast<std::uint16_t>(made->width),
                                         static_cast<std::uint16_t>(made->height), made->colourCount,
                                         data->colourTable, data->pixels);
    store.CountPack();
    // The store gets its pointer before `made` is moved from on the next line; the other way round
    // it would be handed a null one.
    store.KeepBitmap(key, made);
    packed = std::move(made);
  }
  auto w = static_cast<std::uint16_t>(packed->width), h = static_cast<std::uint16_t>(packed->height);
  // The kept data holds no character id, so one packed bitmap can serve many tags, each built here
  // with its own id.
  if (packed->alpha)
    return std::make_unique<SwfDefineBitsLossless2>(packed->format, w, h, packed->colourCount, packed->zlib, true,
                                                    characterId);
  return std::make_unique<SwfDefineBitsLossless>(packed->format, w, h, packed->colourCount, packed->zlib, true,
                                                 characterId);
}

std::unique_ptr<SwfDefineTag> BLIPData::CreateJpegBitmap(std::uint16_t characterId, int quality) {
  if (!loaded_) return nullptr;
  PictureStore& store = PictureStore::Run();
  // The quality enters the key as it was asked for. -1, which lets MakeJpegData pass on the
  // picture's own file, therefore has a different entry from 75, even where both end in an
  // encoding at 75.
  const std::string key = BitmapKey(recipe_, 'J', quality, transparent_);
  std::shared_ptr<const PackedBitmap> packed = store.Bitmap(key);
  if (!packed) {
    auto data = MakeJpegData(quality);
    if (!data) return nullptr;
    auto made = std::make_shared<PackedBitmap>();
    // The lossless builder leaves this flag at its default, so it has to be cleared here for a
    // JPEG.
    made->lossless = false;
    made->alpha = data->hasAlpha;
    made->jpeg = std::move(data->jpeg);
    made->alphaPlane = std::move(data->alphaPlane);
    store.CountPack();
    store.KeepBitmap(key, made);
    packed = std::move(made);
  }
  // The alpha plane needs the JPEG3 tag; JPEG2 is given the JPEG data alone.
  if (packed->alpha)
    return std::make_unique<SwfDefineBitsJPEG3>(packed->jpeg, packed->alphaPlane, true, characterId);
  return std::make_unique<SwfDefineBitsJPEG2>(packed->jpeg, true, characterId);
}
