/*
 * Copies a metafile record by record and alters the parameters of the first fill so that it paints
 * nothing. No record changes its length, so the sizes in the headers still hold. StripBack
 * supplies the streams and renames its work file over the target after a clean close;
 * WriteStrippedMetafile copies the headers and leaves the records to CopyRecords.
 */
#include "tools/StripBack.h"

#include "platform/base/ByteOrder.h"
#include "tools/WorkFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>

using platform::base::Le16;
using platform::base::Le32;

namespace {

// Placeable header (22 bytes) and metafile header (18 bytes): records begin
// at byte 40.
constexpr std::size_t kRecordsStart = 40;
// A record starts with its size (4 bytes) and its function number (2 bytes).
constexpr std::size_t kRecordHead = 6;
constexpr std::uint16_t kEofRecord = 0x0000;
constexpr std::uint16_t kPolygon = 0x0324;
constexpr std::uint16_t kPatBlt = 0x061D;
constexpr std::uint16_t kDibBitBlt = 0x0940;
// A polygon needs its point count and four points to lose its area.
constexpr std::size_t kPolygonBytesUsed = 2 + 4 * 4;
// Raster operation that leaves the destination unchanged (0x00AA0029).
constexpr unsigned char kNoOperation[4] = {0x29, 0x00, 0xAA, 0x00};

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

bool CopyBytes(FILE* in, FILE* out, std::uint64_t count) {
  char buffer[16384];
  while (count > 0) {
    const std::size_t n = count < sizeof buffer ? std::size_t(count) : sizeof buffer;
    if (std::fread(buffer, 1, n, in) != n || std::fwrite(buffer, 1, n, out) != n) return false;
    count -= n;
  }
  return true;
}

// Changes the record's first parameter bytes so that it paints nothing.
void MakeHarmless(std::uint16_t function, unsigned char* params, std::size_t held) {
  if (function == kPolygon) {
    // Points 1 to 3 take the coordinates of point 0, so a rectangle shrinks to a point. The bound
    // keeps shorter polygons within the bytes held: with 14 bytes, point 2 ends at 14 and point 3
    // is left out.
    for (std::size_t point = 1; point <= 3 && 2 + 4 * (point + 1) <= held; ++point)
      for (std::size_t i = 0; i < 4; ++i) params[2 + 4 * point + i] = params[2 + i];
  } else if (held >= 4) {
    // Both blit records begin with their raster operation.
    for (std::size_t i = 0; i < 4; ++i) params[i] = kNoOperation[i];
  }
}

bool CopyRecords(FILE* in, FILE* out, std::uint64_t remaining) {
  bool changed = false;
  while (remaining > 0) {
    unsigned char head[kRecordHead];
    if (remaining < kRecordHead || std::fread(head, 1, kRecordHead, in) != kRecordHead) return false;
    // The size counts 16-bit words, head included; 64 bits keep the doubling from overflowing.
    const std::uint64_t words = Le32(head);
    const std::uint16_t function = Le16(head + 4);
    // Fewer than 3 words would make paramBytes wrap below zero.
    if (words * 2 < kRecordHead || words * 2 > remaining) return false;
    std::uint64_t paramBytes = words * 2 - kRecordHead;
    unsigned char params[kPolygonBytesUsed];
    // Only the bytes that may change are held; the rest is streamed. A record of 100 words has 194
    // parameter bytes: 18 held, 176 copied.
    const std::size_t held = paramBytes < sizeof params ? std::size_t(paramBytes) : sizeof params;
    if (std::fread(params, 1, held, in) != held) return false;
    const bool isFill = function == kPolygon || function == kPatBlt || function == kDibBitBlt;
    if (isFill && !changed) {
      MakeHarmless(function, params, held);
      changed = true;
    }
    if (std::fwrite(head, 1, kRecordHead, out) != kRecordHead || std::fwrite(params, 1, held, out) != held ||
        !CopyBytes(in, out, paramBytes - held))
      return false;
    remaining -= words * 2;
    // Whatever follows the end record is kept as it is.
    if (function == kEofRecord) return CopyBytes(in, out, remaining);
  }
  return true;
}

}  // namespace

bool WriteStrippedMetafile(FILE* in, std::uint64_t size, FILE* out) {
  if (size < kRecordsStart || !CopyBytes(in, out, kRecordsStart)) return false;
  return CopyRecords(in, out, size - kRecordsStart);
}

int StripBack(const std::string& sourcePath, const std::string& targetPath) {
  File in(std::fopen(sourcePath.c_str(), "rb"), std::fclose);
  struct stat st {};
  // The size drives the copy, so the source must be a regular file.
  if (!in || fstat(fileno(in.get()), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  std::string workPath;
  if (!CreateWorkFile(targetPath, workPath)) return 0;
  File out(std::fopen(workPath.c_str(), "wb"), std::fclose);
  bool ok = out && WriteStrippedMetafile(in.get(), std::uint64_t(st.st_size), out.get());
  // release keeps the deleter from closing twice. fclose stands first so that it runs even after a
  // failure, and its result counts because it flushes the last bytes.
  if (out) ok = std::fclose(out.release()) == 0 && ok;
  if (ok && std::rename(workPath.c_str(), targetPath.c_str()) == 0) return 1;
  unlink(workPath.c_str());
  return 0;
}
