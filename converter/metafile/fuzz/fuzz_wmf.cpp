// Bytes in, no crash: any bytes as a Windows metafile (after a placeable header when the magic number is
// there), drawn into a movie and as a bitmap.
#include "converter/metafile/fuzz/MetafileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool placeable = size >= 4 && data[0] == 0xD7 && data[1] == 0xCD && data[2] == 0xC6 && data[3] == 0x9A;
  return DrawFuzzedMetafile(
      data, size,
      [&](std::span<const std::uint8_t> bytes, const MetafileParams& params) {
        return ConvertWmfToSwf(bytes, placeable ? 22 : 0, params);
      },
      [&](std::span<const std::uint8_t> bytes, int w, int h, const platform::imaging::Limits& limits) {
        return RasteriseWmf(bytes, placeable ? 22 : 0, w, h, limits);
      });
}
