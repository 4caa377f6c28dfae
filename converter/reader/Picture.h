// One picture of the BLIP store: the store entry's fields and the BLIP
// record's body, for the picture export. Store entries that name one BLIP
// share its bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <set>
#include <string>
#include <vector>

#include "converter/reader/Object.h"

class Picture : public Object {
public:
  static constexpr size_t kStoreEntryBytes = 36;

  // The store entry (OfficeArtFBSE, 36 bytes; a shorter one reads as zeros
  // behind its end), the BLIP record instance and the BLIP record body.
  Picture(std::span<const uint8_t> storeEntry, uint16_t blipType, std::span<const uint8_t> body);
  // The same with a body that other entries may share.
  Picture(std::span<const uint8_t> storeEntry, uint16_t blipType,
          std::shared_ptr<const std::vector<uint8_t>> body);

  // Bytes in front of the image inside the body, by BLIP type.
  static uint32_t HeaderSize(uint16_t blipType);

  uint32_t GetNumber() const { return number_; }
  uint16_t GetBlipType() const { return blipType_; }
  uint32_t GetBlipSize() const { return blipSize_; }
  const std::string& GetUid() const { return uid_; }
  uint8_t GetWindowsBlipType() const { return winBlipType_; }
  uint8_t GetNameLength() const { return nameLength_; }
  uint32_t GetReferenceCount() const { return refCount_; }
  uint32_t GetOffset() const { return offset_; }
  // The BLIP record's body as the file holds it.
  const std::vector<uint8_t>& GetData() const { return *data_; }
  // The length of the picture's data: the body, or the entry's BLIP size
  // when that is larger; the bytes behind the body read as zeros and are
  // not held.
  uint64_t GetDataSize() const { return std::max<uint64_t>(data_->size(), blipSize_); }
  uint32_t GetHeaderSize() const { return headerSize_; }
  // The image bytes behind the header (empty when the body is shorter).
  std::span<const uint8_t> GetImage() const;

  // The path a linked picture names (the store entry's name), as the
  // document gives it; empty for an embedded picture without a name.
  std::u16string GetLinkedFileName() const { return linkedFileName_; }
  // Linked: the store holds no picture bytes, only the file's name.
  bool IsLinked() const { return data_->empty() && !linkedFileName_.empty(); }

  // The process-wide picture counter: the next picture gets this number.
  static void ResetCounter(uint32_t next = 1);

  // What the picture export keeps on the picture across the shapes of one
  // run (sizes in pixels). It is export state, not document content: a
  // const picture of the document still carries it.
  struct ExportState {
    bool exported = false;  // its picture movie has been written
    // The picture movies written so far (names in the export folder): the
    // shared colour movie and each grey or own-named copy is written once.
    std::set<std::string> writtenFiles;
    int32_t optimumWidth = 0, optimumHeight = 0;
    int32_t exportedWidth = 0, exportedHeight = 0;
    uint16_t characterId = 0;         // the picture's bitmap or drawing
    uint16_t backgroundBitmapId = 0;  // the fill bitmap made last
    bool animated = false;            // its movie plays the frames of a GIF
    bool linkMissingLogged = false;   // a linked picture's missing file was logged
  };
  ExportState& GetExportState() const { return exportState_; }

private:
  uint32_t number_;
  uint16_t blipType_;
  uint32_t blipSize_ = 0;
  std::string uid_;
  uint8_t winBlipType_ = 0;
  uint8_t nameLength_ = 0;
  uint32_t refCount_ = 0;
  uint32_t offset_ = 0;
  std::shared_ptr<const std::vector<uint8_t>> data_;
  std::u16string linkedFileName_;
  uint32_t headerSize_;
  mutable ExportState exportState_;
};
