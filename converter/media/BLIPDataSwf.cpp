// A picture as an SWF bitmap character.
#include "converter/media/BLIPData.h"
#include "converter/swf/SwfBitmapTags.h"
#include "converter/swf/SwfCharacterIds.h"

namespace {

// ChooseKind's answer for a lossless bitmap; anything else is a JPEG.
constexpr int kLossless = 1;

}  // namespace

std::unique_ptr<SwfDefineTag> BLIPData::CreateSwfBitmap(std::uint16_t characterId, int kind,
                                                        int jpegQuality) {
  if (!image_) return nullptr;
  if (characterId == 0) characterId = NextCharacterID();
  if (ChooseKind(kind) == kLossless) return CreateLosslessBitmap(characterId);
  return CreateJpegBitmap(characterId, jpegQuality);
}

std::unique_ptr<SwfDefineTag> BLIPData::CreateLosslessBitmap(std::uint16_t characterId) {
  auto data = MakeLosslessData();
  if (!data || data->width > 0xFFFF || data->height > 0xFFFF) return nullptr;
  auto w = static_cast<std::uint16_t>(data->width), h = static_cast<std::uint16_t>(data->height);
  auto format = static_cast<std::uint8_t>(data->format);
  if (data->alpha)
    return std::make_unique<SwfDefineBitsLossless2>(format, w, h, data->colourCount, data->colourTable,
                                                    data->pixels, true, characterId);
  return std::make_unique<SwfDefineBitsLossless>(format, w, h, data->colourCount, data->colourTable,
                                                 data->pixels, true, characterId);
}

std::unique_ptr<SwfDefineTag> BLIPData::CreateJpegBitmap(std::uint16_t characterId, int quality) {
  auto data = MakeJpegData(quality);
  if (!data) return nullptr;
  if (data->hasAlpha)
    return std::make_unique<SwfDefineBitsJPEG3>(std::move(data->jpeg), std::move(data->alphaPlane), true,
                                                characterId);
  return std::make_unique<SwfDefineBitsJPEG2>(std::move(data->jpeg), true, characterId);
}
