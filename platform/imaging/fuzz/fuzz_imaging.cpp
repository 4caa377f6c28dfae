// Any bytes as a picture file or a DIB: no crash, no overrun, bounded memory.
#include <cstddef>
#include <cstdint>

#include "platform/imaging/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::imaging;
  Limits limits;
  limits.maxPixels = 1 << 20;
  limits.maxFrames = 64;
  Bytes bytes(data, size);
  try {
    DecodeImage(bytes, limits);
  } catch (const ImagingError&) {}
  try {
    DecodeDib(bytes, limits);
  } catch (const ImagingError&) {}
  try {
    if (SniffKind(bytes) == FileKind::Gif) DecodeGif(bytes, limits);
  } catch (const ImagingError&) {}
  return 0;
}
