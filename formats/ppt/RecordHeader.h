// The 8-byte header of a .ppt record and reading records straight from a
// stream of the compound file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/storage/Stream.h"

namespace formats::ppt {

struct RecordHeader {
  uint16_t verInstance = 0;  // recVer in the low 4 bits, recInstance above
  uint16_t type = 0;
  uint32_t length = 0;

  uint8_t Version() const { return verInstance & 0xF; }
  uint16_t Instance() const { return verInstance >> 4; }
  bool IsContainer() const { return Version() == 0xF; }
  // recVer and recInstance in the low 16 bits, recType in the high 16.
  uint32_t Word() const { return uint32_t(verInstance) | (uint32_t(type) << 16); }
};

constexpr size_t kRecordHeaderSize = 8;

// Reads a header at the stream's position; false (and the stream where it
// was) when fewer than 8 bytes are left.
bool ReadRecordHeader(platform::storage::Stream& stream, RecordHeader& header);
// Reads min(bufferSize, recLen) body bytes into the buffer and seeks over
// the rest, so that the stream stands behind the record. Returns the bytes
// read (fewer when the stream ends first).
size_t ReadRecordBody(platform::storage::Stream& stream, const RecordHeader& header, void* buffer,
                      size_t bufferSize);

}  // namespace formats::ppt
