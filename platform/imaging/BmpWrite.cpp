#include "platform/imaging/Codecs.h"
#include "platform/imaging/Image.h"

namespace platform::imaging {

namespace {
void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}  // namespace

std::vector<std::uint8_t> EncodeBmp32(const Image& image) {
  const std::uint32_t w = static_cast<std::uint32_t>(image.Width()), h = static_cast<std::uint32_t>(image.Height());
  const std::uint64_t pixelBytes = std::uint64_t(w) * h * 4;
  if (pixelBytes > 0xFFFFFFFFu - 54) throw ImagingError("The picture is too large for a BMP file");
  std::vector<std::uint8_t> out;
  out.reserve(54 + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  Put(out, static_cast<std::uint32_t>(54 + pixelBytes), 4);
  Put(out, 0, 4);
  Put(out, 54, 4);
  Put(out, 40, 4);
  Put(out, w, 4);
  Put(out, h, 4);
  Put(out, 1, 2);
  Put(out, 32, 2);
  Put(out, 0, 4);  // no compression
  Put(out, static_cast<std::uint32_t>(pixelBytes), 4);
  Put(out, 2835, 4);  // 72 dpi
  Put(out, 2835, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  for (std::uint32_t y = h; y-- > 0;) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t c = 0;
      image.GetPixel(int(x), int(y), c);
      Put(out, c, 4);  // B, G, R, A
    }
  }
  return out;
}

}  // namespace platform::imaging
