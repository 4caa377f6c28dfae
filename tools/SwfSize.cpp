#include "tools/SwfSize.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

constexpr std::size_t kRectStart = 8;
// 5 bits of field width and four fields of at most 31 bits: 17 bytes.
constexpr std::size_t kMaxHeaderBytes = kRectStart + 17;

// Nbits-wide unsigned field starting at the given bit of data (most
// significant bit first); the caller has checked that the bits are there.
std::uint32_t ReadBits(const unsigned char* data, std::size_t firstBit, unsigned count) {
  std::uint32_t value = 0;
  for (std::size_t bit = firstBit; bit < firstBit + count; ++bit)
    value = value << 1 | ((data[bit / 8] >> (7 - bit % 8)) & 1u);
  return value;
}

}  // namespace

int SwfStageSizeFromHeader(const unsigned char* header, std::size_t got, int& width, int& height) {
  if (got <= kRectStart || header[0] != 'F' || header[1] != 'W' || header[2] != 'S') return -1;
  const unsigned nbits = header[kRectStart] >> 3;
  const std::size_t rectBits = 5 + 4 * std::size_t(nbits);
  if (kRectStart + (rectBits + 7) / 8 > got) return -1;
  const unsigned char* rect = header + kRectStart;
  const std::uint32_t xMax = ReadBits(rect, 5 + nbits, nbits);
  const std::uint32_t yMax = ReadBits(rect, 5 + 3 * std::size_t(nbits), nbits);
  width = int(xMax / 20);
  height = int(yMax / 20);
  return 0;
}

int GetSwfStageSize(const std::string& moviePath, int& width, int& height) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(moviePath.c_str(), "rb"), std::fclose);
  if (!file) return -1;
  unsigned char header[kMaxHeaderBytes];
  const std::size_t got = std::fread(header, 1, sizeof header, file.get());
  return SwfStageSizeFromHeader(header, got, width, height);
}
