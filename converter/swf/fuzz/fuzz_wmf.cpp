// Bytes in, no crash: any bytes as a Windows metafile (after a placeable header when the magic number is there), drawn into a movie.
#include <cstddef>
#include <cstdint>

#include "converter/WException.h"
#include "converter/swf/MetafileVector.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SwfMovie movie;
  MetafileParams params;
  params.x1 = 400, params.y1 = 300, params.drawFrame = true, params.frameWidth = 1;
  params.movie = &movie;
  params.brightness = size % 3 == 0 ? 1000 : 0;  // colour adjustment on for some inputs
  std::span<const std::uint8_t> bytes(data, size);
  try {
    bool placeable = size >= 4 && data[0] == 0xD7 && data[1] == 0xCD && data[2] == 0xC6 && data[3] == 0x9A;
    auto clip = ConvertWmfToSwf(bytes, placeable ? 22 : 0, params);
    (void)movie.ToBytes();
  } catch (const WException&) {
  }
  return 0;
}
