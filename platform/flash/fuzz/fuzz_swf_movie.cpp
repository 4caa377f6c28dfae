// Bytes in: read them as a movie, inflating at most 1 MB.
#include <cstddef>
#include <cstdint>

#include "platform/flash/SwfMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::flash::SwfMovie movie;
  platform::flash::ReadSwfMovie({data, size}, movie, size_t(1) << 20);
  return 0;
}
