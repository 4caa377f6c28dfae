#include "platform/imaging/Resample.h"

#include <cmath>
#include <vector>

namespace platform::imaging {
namespace {

struct Span {
  int first, last;  // target cells touched
};

Span Touched(int j, int srcN, int dstN) {
  int first = static_cast<int>(std::floor(static_cast<double>(j) / srcN * dstN));
  int last = static_cast<int>(std::ceil(static_cast<double>(j + 1) / srcN * dstN)) - 1;
  if (last >= dstN) last = dstN - 1;
  return {first, last};
}

// Overlap of [j/srcN, (j+1)/srcN] and [l/dstN, (l+1)/dstN].
double Overlap(int j, int srcN, int l, int dstN) {
  double lo = std::max(static_cast<double>(j) / srcN, static_cast<double>(l) / dstN);
  double hi = std::min(static_cast<double>(j + 1) / srcN, static_cast<double>(l + 1) / dstN);
  return hi > lo ? hi - lo : 0.0;
}

}  // namespace

std::unique_ptr<Image> ResizeBox(const Image& src, int width, int height) {
  auto out = std::make_unique<Image>(width, height, PixelFormat::Argb32);
  std::vector<float> sum(static_cast<std::size_t>(width) * height * 4, 0.0f);
  int sw = src.Width(), sh = src.Height();
  double norm = static_cast<double>(width) * height;
  for (int i = 0; i < sh; ++i) {
    Span rows = Touched(i, sh, height);
    for (int j = 0; j < sw; ++j) {
      std::uint32_t c = 0;
      src.GetPixel(j, i, c);
      float ch[4] = {float(AlphaOf(c)), float(RedOf(c)), float(GreenOf(c)), float(BlueOf(c))};
      Span cols = Touched(j, sw, width);
      for (int k = rows.first; k <= rows.last; ++k) {
        double oy = Overlap(i, sh, k, height);
        for (int l = cols.first; l <= cols.last; ++l) {
          float wgt = static_cast<float>(Overlap(j, sw, l, width) * oy * norm);
          float* s = &sum[(static_cast<std::size_t>(k) * width + l) * 4];
          for (int n = 0; n < 4; ++n) s[n] += ch[n] * wgt;
        }
      }
    }
  }
  for (int k = 0; k < height; ++k)
    for (int l = 0; l < width; ++l) {
      const float* s = &sum[(static_cast<std::size_t>(k) * width + l) * 4];
      auto v = [&](int n) { return static_cast<std::uint8_t>(static_cast<int>(s[n]) & 0xFF); };
      out->SetPixel(l, k, Argb(v(0), v(1), v(2), v(3)));
    }
  out->SetHasAlpha(src.HasAlpha());
  return out;
}

std::unique_ptr<Image> Thumbnail(const Image& src, int width, int height) {
  auto out =
      std::make_unique<Image>(width, height, src.HasAlpha() ? PixelFormat::Argb32 : PixelFormat::Rgb24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint32_t c = 0;
      src.GetPixel(static_cast<int>((x + 0.5) * src.Width() / width),
                   static_cast<int>((y + 0.5) * src.Height() / height), c);
      out->SetPixel(x, y, c);
    }
  out->SetHasAlpha(src.HasAlpha());
  return out;
}

}  // namespace platform::imaging
