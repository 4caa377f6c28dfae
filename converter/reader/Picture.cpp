#include "converter/reader/Picture.h"

#include <algorithm>

#include "converter/base/WException.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le16At;
using platform::base::Le32At;

namespace {

uint32_t g_nextPicture = 1;

uint8_t ByteAt(std::span<const uint8_t> b, size_t i) { return i < b.size() ? b[i] : 0; }

// The BLIP type of a store entry's Windows type byte, for an entry without
// a BLIP record of its own (a linked picture); 0 for a type not drawn.
uint16_t BlipTypeOf(uint8_t windowsType) {
  switch (windowsType) {
    case 2:
      return 0x3D4;  // EMF
    case 3:
      return 0x216;  // WMF
    case 4:
      return 0x542;  // PICT
    case 5:
    case 0x11:
      return 0x46A;  // JPEG
    case 6:
      return 0x6E0;  // PNG
    case 7:
      return 0x7A8;  // DIB
    default:
      return 0;
  }
}

}  // namespace

void Picture::ResetCounter(uint32_t next) { g_nextPicture = next; }

uint32_t Picture::HeaderSize(uint16_t blipType) {
  switch (blipType) {
    case 0x216:
    case 0x3D4:
    case 0x542:
      return 50;  // metafiles: UID + metafile header
    case 0x217:
    case 0x3D5:
    case 0x543:
      return 66;  // the same with a second UID
    case 0x46B:
    case 0x6E3:
    case 0x6E1:
    case 0x7A9:
    case 0x6E5:
      return 33;
    default:
      return 17;  // UID + tag byte
  }
}

Picture::Picture(std::span<const uint8_t> entry, uint16_t blipType, std::span<const uint8_t> body)
    : Picture(entry, blipType, std::make_shared<const std::vector<uint8_t>>(body.begin(), body.end())) {}

Picture::Picture(std::span<const uint8_t> entry, uint16_t blipType,
                 std::shared_ptr<const std::vector<uint8_t>> body)
    : number_(g_nextPicture++),
      blipType_(blipType),
      data_(std::move(body)),
      headerSize_(HeaderSize(blipType)) {
  Guarded("Picture::Picture", [&] {
    if (!data_) data_ = std::make_shared<const std::vector<uint8_t>>();
    winBlipType_ = ByteAt(entry, 0);
    for (size_t i = 2; i < 18 && ByteAt(entry, i) != 0; ++i) uid_.push_back(char(entry[i]));
    blipSize_ = Le32At(entry, 20);
    refCount_ = Le32At(entry, 24);
    offset_ = Le32At(entry, 28);
    nameLength_ = ByteAt(entry, 33);
    // The entry's name (UTF-16, its length in bytes) follows the 36 bytes:
    // for a linked picture, the file it links to.
    const size_t nameEnd = std::min(entry.size(), kStoreEntryBytes + nameLength_);
    for (size_t i = kStoreEntryBytes; i + 1 < nameEnd; i += 2) {
      const char16_t c = char16_t(Le16At(entry, i));
      if (c == 0) break;
      linkedFileName_.push_back(c);
    }
    if (blipType_ == 0 && data_->empty()) blipType_ = BlipTypeOf(winBlipType_);
  });
}

std::span<const uint8_t> Picture::GetImage() const {
  if (headerSize_ >= data_->size()) return {};
  return std::span<const uint8_t>(*data_).subspan(headerSize_);
}
