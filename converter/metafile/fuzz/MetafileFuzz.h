// What the metafile fuzz targets share: a movie and drawing settings around
// one conversion of the bytes, then the same bytes drawn as a bitmap; a
// conversion that refuses them is fine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "converter/base/WException.h"
#include "converter/metafile/MetafileRaster.h"
#include "converter/metafile/MetafileVector.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"

template <class Convert, class Rasterise>
int DrawFuzzedMetafile(const std::uint8_t* data, std::size_t size, Convert convert, Rasterise rasterise) {
  SwfMovie movie;
  MetafileParams params;
  params.x1 = 400, params.y1 = 300, params.drawFrame = true, params.frameWidth = 1;
  params.movie = &movie;
  params.brightness = size % 3 == 0 ? 1000 : 0;  // colour adjustment on for some inputs
  std::span<const std::uint8_t> bytes(data, size);
  try {
    auto clip = convert(bytes, params);
    (void)movie.ToBytes();
  } catch (const WException&) {}
  platform::imaging::Limits limits;
  limits.maxPixels = 1 << 16;
  try {
    (void)rasterise(bytes, 96, 72, limits);
  } catch (const WException&) {}
  return 0;
}
