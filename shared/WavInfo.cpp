/*
 * Walks the chunks of a RIFF/WAVE file to find its format record and the place and size of its
 * samples. WavInfoOpen supplies the open record, WavInfoParse checks the head and passes each
 * chunk header to ReadChunk, and the two Get functions open, parse and take one value. The stream
 * position in the record carries the walk from chunk to chunk.
 */
#include "shared/WavInfo.h"

#include <cstring>
#include <filesystem>

#include "platform/base/ByteOrder.h"
#include "shared/PathUtil.h"

using platform::base::Le32;

namespace {

bool ReadExact(std::ifstream& f, uint8_t* dst, size_t n) {
  f.read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(n));
  return static_cast<size_t>(f.gcount()) == n;
}

int ReadChunk(WavInfo& info, const uint8_t header[8]) {
  const uint32_t size = Le32(header + 4);
  if (std::memcmp(header, "fmt ", 4) == 0) {
    if (size > kMaxWavFormatChunk) return -2;
    // Zero-filled to at least 20 bytes: a 16-byte body gives formatSize 20 with four zero bytes
    // behind it.
    info.format.assign(std::max<uint32_t>(size, 20), 0);
    if (!ReadExact(info.file, info.format.data(), size)) return -1;
    info.formatSize = std::max<uint32_t>(size, 20);
    if (size < 20) info.format[16] = info.format[17] = 0;  // no extra bytes
    if (size & 1) info.file.seekg(1, std::ios::cur);       // pad byte
    return info.file ? 0 : -1;
  }
  if (std::memcmp(header, "data", 4) == 0) {
    // Taken before the seek below, while the stream still stands on the first sample byte.
    info.dataOffset = info.file.tellg();
    info.dataSize = size;
  }
  // Chunks of odd size are followed by a pad byte.
  info.file.seekg(std::streamoff(size) + (size & 1), std::ios::cur);
  return info.file ? 0 : -1;
}

}  // namespace

uint32_t WavInfo::AverageBytesPerSecond() const { return format.size() >= 12 ? Le32(format.data() + 8) : 0; }

std::unique_ptr<WavInfo> WavInfoOpen(const std::u16string& path) {
  if (path.empty()) return nullptr;
  auto info = std::make_unique<WavInfo>();
  info->file.open(NativePath(path), std::ios::binary);
  if (!info->file) return nullptr;
  return info;
}

int WavInfoParse(WavInfo* info) {
  if (!info) return -15;
  // A finished parse leaves the stream failed by its last short read, and seekg would then refuse
  // to move.
  info->file.clear();
  if (!info->file.seekg(0)) return info->lastError = -10;
  uint8_t head[12];
  if (!ReadExact(info->file, head, 8) || std::memcmp(head, "RIFF", 4) != 0) return info->lastError = -11;
  if (Le32(head + 4) < 4) return info->lastError = -12;
  if (!ReadExact(info->file, head + 8, 4) || std::memcmp(head + 8, "WAVE", 4) != 0) {
    return info->lastError = -13;
  }
  uint8_t chunk[8];
  // A short header read is the normal end of the walk.
  while (ReadExact(info->file, chunk, 8)) {
    if (const int rc = ReadChunk(*info, chunk); rc < 0) return info->lastError = rc;
  }
  return info->lastError = (!info->format.empty() && info->dataOffset >= 0) ? 0 : -14;
}

bool GetWavFormatTag(const std::u16string& path, uint16_t& tag) {
  tag = 0;
  auto info = WavInfoOpen(path);
  if (!info || WavInfoParse(info.get()) != 0) return false;
  tag = info->FormatTag();
  return true;
}

double GetWavDurationMs(const std::u16string& path) {
  auto info = WavInfoOpen(path);
  if (!info || WavInfoParse(info.get()) != 0) return 0;
  const uint32_t rate = info->AverageBytesPerSecond();
  if (rate == 0) return 0;
  // 88200 bytes at 176400 bytes per second give 500 ms.
  return double(info->dataSize) * 1000.0 / double(rate);
}
