// Picture bullets: the bytes of a bullet picture (a BlipEntityAtom body: the
// Windows picture type, a spare byte, then an OfficeArt BLIP record) become
// a bitmap character.
#include <cstring>
#include <memory>
#include <span>

#include "converter/base/WException.h"
#include "converter/media/BLIPData.h"
#include "converter/metafile/MetafileVector.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/swf/SwfTag.h"
#include "converter/text/BulletPictures.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le16;
using platform::base::Le32;

namespace {

constexpr uint16_t kLoaded = 0x8F00;
constexpr uint16_t kNotLoaded = 0xFFFF;
constexpr size_t kEntityHeader = 2;  // Windows picture type, spare byte
constexpr size_t kRecordHeader = 8;

bool IsMetafileBlip(uint16_t type) {
  return type == kBlipWmf || type == kBlipWmf2 || type == kBlipEmf || type == kBlipEmf2;
}

std::unique_ptr<BLIPData> LoadPicture(std::span<const uint8_t> bytes) {
  if (bytes.size() < kEntityHeader + kRecordHeader) return nullptr;
  const uint8_t* h = bytes.data() + kEntityHeader;
  const uint16_t instance = uint16_t(Le16(h) >> 4);
  const uint32_t length = Le32(h + 4);
  std::span<const uint8_t> body = bytes.subspan(kEntityHeader + kRecordHeader);
  if (length < body.size()) body = body.first(length);
  if (!IsMetafileBlip(instance)) return BLIPData::FromRecordBody(body, instance);
  // A metafile: one or two 16-byte ids, then the 34-byte metafile header and
  // the zlib stream, inflated within the metafile code's cap.
  const size_t ids = (instance & 1) ? 32 : 16;
  if (body.size() < ids) return nullptr;
  auto inflated = InflateMetafileBlip(body.subspan(ids));
  if (!inflated) return nullptr;
  return std::make_unique<BLIPData>(inflated->data(), inflated->size(), instance);
}

}  // namespace

uint16_t SetBulletPictureBits(BulletPicture& bullet, const uint8_t* bytes, size_t length,
                              Presentation* presentation, std::unique_ptr<SwfTag>& bitmap) {
  return Guarded("Shape::SetBulletPictureBits", [&]() -> uint16_t {
    if (!bytes || length == 0) return kNotLoaded;
    auto picture = LoadPicture(std::span(bytes, length));
    if (!picture || !picture->IsLoaded()) return kNotLoaded;
    auto tag = picture->CreateSwfBitmap(0, 0, presentation ? presentation->GetJPGQuality() : 70);
    if (!tag) return kNotLoaded;
    bullet.pixelWidth = picture->GetWidth();
    bullet.pixelHeight = picture->GetHeight();
    bullet.bitmapId = tag->GetCharacterID();
    bullet.loaded = true;
    bitmap = std::move(tag);
    return kLoaded;
  });
}
