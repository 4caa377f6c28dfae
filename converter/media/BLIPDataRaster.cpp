// Metafile pictures as bitmaps: the picture holds the metafile and draws it
// (converter/metafile/MetafileRaster.h) at the size the picture export asks
// of ResizeImage. A metafile keeps no pixels of its own, so it is drawn at
// that size and never resampled.
#include <algorithm>
#include <cstring>

#include "converter/base/WException.h"
#include "converter/media/BLIPData.h"
#include "converter/metafile/MetafileRaster.h"
#include "converter/metafile/MetafileVector.h"
#include "platform/base/ByteOrder.h"
#include "platform/imaging/Codecs.h"
#include "shared/TextConversion.h"

namespace img = platform::imaging;

namespace {

bool IsWmf(std::uint16_t type) { return type == kBlipWmf || type == kBlipWmf2; }

// A metafile is drawn on at most this many pixels (its shape kept): four
// times the widest stage's picture is far below it.
constexpr std::uint64_t kMaxDrawnPixels = 4096ull * 4096ull;

// A WMF file may begin with the 22-byte placeable header.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;

}  // namespace

std::unique_ptr<BLIPData> BLIPData::FromMetafileBlip(std::span<const std::uint8_t> headerAndStream,
                                                     std::uint16_t blipType) {
  auto blip = std::make_unique<BLIPData>(nullptr, 0, blipType);
  if (auto inflated = InflateMetafileBlip(headerAndStream))
    blip->metafile_ = std::move(*inflated);
  else
    blip->LogUndecodable("the metafile does not inflate");
  return blip;
}

void BLIPData::LoadMetafileFile() {
  try {
    metafile_ = img::ReadFileBytes(WideToUtf8(fileName_));
  } catch (const img::ImagingError& e) {
    LogUndecodable(e.what());
    return;
  }
  if (metafile_.size() > kMaxMetafileBytes) {
    metafile_.clear();
    LogUndecodable("the metafile is larger than a picture may be");
    return;
  }
  if (IsWmf(blipType_) && metafile_.size() >= kPlaceableSize &&
      platform::base::Le32(metafile_.data()) == kPlaceableKey)
    metafileHeader_ = kPlaceableSize;
  if (metafile_.empty()) LogUndecodable("the file is empty");
}

void BLIPData::DrawMetafile(int width, int height) {
  img::Limits limits = GetPictureLimits();
  limits.maxPixels = std::min(limits.maxPixels, kMaxDrawnPixels);
  try {
    image_ = IsWmf(blipType_) ? RasteriseWmf(metafile_, metafileHeader_, width, height, limits)
                              : RasteriseEmf(metafile_, width, height, limits);
  } catch (WException& e) {
    e.AddToStack("BLIPData::ResizeImage");
    throw;
  } catch (...) {
    throw WException(kSystemErrorMessage, "", "BLIPData::ResizeImage", 0);
  }
  resized_ = true;
  pixelsChanged_ = true;
}
