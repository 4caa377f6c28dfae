// Metafile bytes in, no crash, no endless loop.
#include "tools/StripBack.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Opened once and kept for all inputs, which saves an open for each.
  static FILE* sink = std::fopen("/dev/null", "wb");
  if (size == 0 || sink == nullptr) return 0;
  // The stream is read-only, so the cast never lets the input change.
  FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (in == nullptr) return 0;
  WriteStrippedMetafile(in, size, sink);
  std::fclose(in);
  return 0;
}
