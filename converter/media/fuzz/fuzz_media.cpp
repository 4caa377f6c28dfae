// Any bytes as the body of a BLIP record of each picture kind, as a
// metafile BLIP drawn as a bitmap, and as a font's cmap table: no crash, no
// overrun, bounded memory.
#include <cstdint>

#include "converter/base/WException.h"
#include "converter/media/BLIPData.h"
#include "converter/fonts/CFlashFontObj.h"
#include "platform/base/ByteOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::imaging::Limits limits;
  limits.maxPixels = 1 << 18;
  limits.maxFrames = 16;
  BLIPData::SetPictureLimits(limits);
  std::span<const std::uint8_t> bytes(data, size);
  for (std::uint16_t type : {kBlipPng, kBlipJpeg, kBlipDib, kBlipEmf}) {
    auto blip = BLIPData::FromRecordBody(bytes, type);
    if (blip->IsLoaded()) {
      blip->SetTransparentColor(255, 255, 255);
      blip->MakeLosslessData();
    }
  }
  for (std::uint16_t type : {kBlipWmf, kBlipEmf}) {
    auto metafile = BLIPData::FromMetafileBlip(bytes, type);
    if (!metafile->IsLoaded()) continue;
    try {
      metafile->ResizeImage(64, 48, true);
    } catch (const WException&) {}
    metafile->MakeLosslessData();
  }
  std::uint16_t code = size > 1 ? platform::base::Le16(data) : 0x41;
  CmapTableCovers(bytes, code);
  return 0;
}
