// Bytes in, no crash: any bytes as an enhanced metafile, drawn into a movie and as a bitmap.
#include "converter/metafile/fuzz/MetafileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return DrawFuzzedMetafile(
      data, size,
      [](std::span<const std::uint8_t> bytes, const MetafileParams& params) { return ConvertEmfToSwf(bytes, params); },
      [](std::span<const std::uint8_t> bytes, int w, int h, const platform::imaging::Limits& limits) {
        return RasteriseEmf(bytes, w, h, limits);
      });
}
