/*
 * Takes the stage size from the bit-packed rectangle at the start of a movie; file access is kept
 * apart from parsing, which works on bytes in memory.
 */
#include "tools/SwfSize.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "shared/SwfBitReader.h"

namespace {

// Signature (3 bytes), version (1) and file length (4) come before the rectangle.
constexpr std::size_t kRectStart = 8;
// 5 bits of field width and four fields of at most 31 bits: 17 bytes.
constexpr std::size_t kMaxHeaderBytes = kRectStart + 17;

}  // namespace

int SwfStageSizeFromHeader(const unsigned char* header, std::size_t got, int& width, int& height) {
  if (got <= kRectStart || header[0] != 'F' || header[1] != 'W' || header[2] != 'S') return -1;
  SwfBitReader reader(std::span(header, got), kRectStart);
  const SwfStageRect rect = ReadSwfStageRect(reader);
  // Asked before the outputs are set, so a cut-off rectangle leaves them alone.
  if (reader.Overrun()) return -1;
  // For example, 11000 twips are 550 pixels.
  width = int(rect.xMax / 20);
  height = int(rect.yMax / 20);
  return 0;
}

int GetSwfStageSize(const std::string& moviePath, int& width, int& height) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(moviePath.c_str(), "rb"), std::fclose);
  if (!file) return -1;
  unsigned char header[kMaxHeaderBytes];
  const std::size_t got = std::fread(header, 1, sizeof header, file.get());
  return SwfStageSizeFromHeader(header, got, width, height);
}
