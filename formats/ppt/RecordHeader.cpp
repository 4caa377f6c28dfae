/*
 * Reads one record at a time from a stream: first the header, which leaves the stream at the body,
 * then as much of the body as the caller has room for.
 */
#include "formats/ppt/RecordHeader.h"

#include "platform/base/ByteOrder.h"

namespace formats::ppt {

using platform::base::Le16;
using platform::base::Le32;

// The length is stored as the file gives it and is not compared with what is left in the stream,
// so a caller that relies on the body must check it.
bool ReadRecordHeader(platform::storage::Stream& stream, RecordHeader& header) {
  uint8_t b[kRecordHeaderSize];
  if (stream.Left() < kRecordHeaderSize) return false;
  stream.Read(b, kRecordHeaderSize);
  header.verInstance = Le16(b);
  header.type = Le16(b + 2);
  header.length = Le32(b + 4);
  return true;
}

size_t ReadRecordBody(platform::storage::Stream& stream, const RecordHeader& header, void* buffer,
                      size_t bufferSize) {
  size_t want = header.length < bufferSize ? header.length : bufferSize;
  size_t got = stream.Read(buffer, want);
  // Skips the part that did not fit. For a body of 100 bytes and a buffer of 32, 32 are read and
  // 68 are passed over; a body that fits needs no seek.
  if (header.length > want) stream.Seek(int64_t(header.length - want), platform::storage::Stream::Origin::Current);
  return got;
}

}  // namespace formats::ppt
