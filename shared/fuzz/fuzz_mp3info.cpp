// Bytes in, no crash: the MP3 frame scanner over any input.
#include "shared/Mp3Info.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Mp3Info info;
  info.ReadBytes(std::span<const uint8_t>(data, size));
  size_t total = 0;
  for (size_t i = 0; i < info.FrameCount(); ++i) total += info.Frame(i).size();
  if (total > size) __builtin_trap();
  (void)info.GetDurationMs();
  return 0;
}
