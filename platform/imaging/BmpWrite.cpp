#include "platform/base/ByteOrder.h"
#include "platform/imaging/Codecs.h"
#include "platform/imaging/Image.h"

using platform::base::Put16;
using platform::base::Put32;

namespace platform::imaging {

std::vector<std::uint8_t> EncodeBmp32(const Image& image) {
  const std::uint32_t w = static_cast<std::uint32_t>(image.Width()), h = static_cast<std::uint32_t>(image.Height());
  const std::uint64_t pixelBytes = std::uint64_t(w) * h * 4;
  if (pixelBytes > 0xFFFFFFFFu - 54) throw ImagingError("The picture is too large for a BMP file");
  std::vector<std::uint8_t> out;
  out.reserve(54 + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<std::uint32_t>(54 + pixelBytes));
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, w);
  Put32(out, h);
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);  // no compression
  Put32(out, static_cast<std::uint32_t>(pixelBytes));
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (std::uint32_t y = h; y-- > 0;) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t c = 0;
      image.GetPixel(int(x), int(y), c);
      Put32(out, c);  // B, G, R, A
    }
  }
  return out;
}

}  // namespace platform::imaging
