// Bytes in, no crash: any bytes as an enhanced metafile, drawn into a movie.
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
    auto clip = ConvertEmfToSwf(bytes, params);
    (void)movie.ToBytes();
  } catch (const WException&) {
  }
  return 0;
}
