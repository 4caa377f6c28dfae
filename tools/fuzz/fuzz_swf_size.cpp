// Movie header bytes in, no crash, no read past them.
#include "tools/SwfSize.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the given bytes, so that any read past them is seen.
  const std::vector<unsigned char> bytes(data, data + size);
  int width = 0, height = 0;
  SwfStageSizeFromHeader(bytes.data(), bytes.size(), width, height);
  return 0;
}
