// Bytes in: a licence file as the About box's viewer reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/RtfText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)core::RtfToText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
