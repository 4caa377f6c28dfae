// Resizing a picture to the size a slide shows it, three ways: the
// separable box resampler of platform/imaging (ResizeBox), the area-weighted
// box it replaced (every source pixel spread over the target pixels it
// overlaps, kept here as it was), and pixman's separable convolution with a
// box kernel (cairo's way of scaling down well), premultiplying before and
// after as the converter's straight-alpha pictures need. Sizes are those of
// pictures in the corpus: a photo shown at a quarter, at 70 % and at the
// largest size a picture is kept at.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/imaging/Image.h"
#include "platform/imaging/Resample.h"

namespace img = platform::imaging;

namespace {

// A picture with smooth areas, edges and noise, partly see-through.
img::Image Picture(int w, int h) {
  // The seed is fixed, so a given size yields the same picture on each run. It must not be zero:
  // the shifts and xors below would then give zero for good.
  std::vector<std::uint32_t> px(std::size_t(w) * h);
  std::uint32_t x32 = 2463534242u;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      x32 ^= x32 << 13, x32 ^= x32 >> 17, x32 ^= x32 << 5;
      // Red ramps from left to right and green from top to bottom; blue is noise from 0 to 63, the
      // low six bits of x32.
      auto r = std::uint8_t(x * 255 / w), g = std::uint8_t(y * 255 / h), b = std::uint8_t(x32 & 0x3F);
      // Tiles of 64 pixels; on every fifth diagonal of tiles alpha is 128, elsewhere 255.
      std::uint8_t a = (x / 64 + y / 64) % 5 == 0 ? 128 : 255;
      px[std::size_t(y) * w + x] = img::Argb(a, r, g, b);
    }
  return img::Image(w, h, std::move(px));
}

// The area-weighted box as the converter had it.
std::unique_ptr<img::Image> OldResizeBox(const img::Image& src, int width, int height) {
  struct Span {
    int first, last;
  };
  // Gives the first and last target pixel, both inclusive, that source pixel j reaches along one
  // axis. From 1000 to 700, j = 1 covers 0.7 to 1.4, so first is 0 and last is 2 - 1 = 1.
  auto touched = [](int j, int srcN, int dstN) {
    int first = static_cast<int>(std::floor(static_cast<double>(j) / srcN * dstN));
    int last = static_cast<int>(std::ceil(static_cast<double>(j + 1) / srcN * dstN)) - 1;
    if (last >= dstN) last = dstN - 1;
    return Span{first, last};
  };
  // The shared length of source pixel j and target pixel l, as a fraction of the whole side; 0
  // when they do not meet.
  auto overlap = [](int j, int srcN, int l, int dstN) {
    double lo = std::max(static_cast<double>(j) / srcN, static_cast<double>(l) / dstN);
    double hi = std::min(static_cast<double>(j + 1) / srcN, static_cast<double>(l + 1) / dstN);
    return hi > lo ? hi - lo : 0.0;
  };
  auto out = std::make_unique<img::Image>(width, height, img::PixelFormat::Argb32);
  std::vector<float> sum(static_cast<std::size_t>(width) * height * 4, 0.0f);
  int sw = src.Width(), sh = src.Height();
  // Turns fractions of the whole picture into fractions of one target pixel. From 1600x1200 to
  // 400x300 a source pixel weighs 0.25 * 0.25 = 0.0625, and sixteen of them fill a target pixel.
  double norm = static_cast<double>(width) * height;
  for (int i = 0; i < sh; ++i) {
    Span rows = touched(i, sh, height);
    for (int j = 0; j < sw; ++j) {
      std::uint32_t c = 0;
      src.GetPixel(j, i, c);
      // Alpha comes first here, and the Argb call at the end reads the sums in the same order.
      float ch[4] = {float(img::AlphaOf(c)), float(img::RedOf(c)), float(img::GreenOf(c)),
                     float(img::BlueOf(c))};
      Span cols = touched(j, sw, width);
      for (int k = rows.first; k <= rows.last; ++k) {
        double oy = overlap(i, sh, k, height);
        for (int l = cols.first; l <= cols.last; ++l) {
          float wgt = static_cast<float>(overlap(j, sw, l, width) * oy * norm);
          float* s = &sum[(static_cast<std::size_t>(k) * width + l) * 4];
          for (int n = 0; n < 4; ++n) s[n] += ch[n] * wgt;
        }
      }
    }
  }
  for (int k = 0; k < height; ++k)
    for (int l = 0; l < width; ++l) {
      const float* s = &sum[(static_cast<std::size_t>(k) * width + l) * 4];
      // The cast drops the fraction: a sum of 200.9 is stored as 200.
      auto v = [&](int n) { return static_cast<std::uint8_t>(static_cast<int>(s[n]) & 0xFF); };
      out->SetPixel(l, k, img::Argb(v(0), v(1), v(2), v(3)));
    }
  return out;
}

// Premultiplies a copy, lets pixman filter it into out, then divides the colours by alpha again.
std::unique_ptr<img::Image> PixmanBox(const img::Image& src, int width, int height) {
  const int sw = src.Width(), sh = src.Height();
  std::vector<std::uint32_t> pre(src.Pixels());
  for (auto& c : pre) {
    unsigned a = img::AlphaOf(c);
    // Adding 127 rounds to nearest: red 200 at alpha 128 becomes 25727 / 255 = 100.
    c = img::Argb(std::uint8_t(a), std::uint8_t((img::RedOf(c) * a + 127) / 255),
                  std::uint8_t((img::GreenOf(c) * a + 127) / 255), std::uint8_t((img::BlueOf(c) * a + 127) / 255));
  }
  // The image only borrows the pixels, so pre must outlive s. The stride is in bytes, four a
  // pixel.
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, pre.data(), sw * 4);
  const double sx = double(sw) / width, sy = double(sh) / height;
  pixman_transform_t t;
  // Pixman's transform leads from target to source, hence source size over target size: 1600 / 400
  // = 4.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
  pixman_image_set_transform(s, &t);
  int n = 0;
  // The final two arguments are subsample bits: 4 gives 16 filter phases on each axis.
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
      PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
  pixman_image_set_filter(s, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
  // Pixman keeps its own copy of the parameters, so these can go at once.
  std::free(params);
  // Samples beyond the border take the edge pixel; without this they would count as transparent
  // and fade the rim.
  pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
  std::vector<std::uint32_t> out(std::size_t(width) * height);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, out.data(), width * 4);
  pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, width, height);
  pixman_image_unref(d);
  pixman_image_unref(s);
  for (auto& c : out) {
    unsigned a = img::AlphaOf(c);
    // Nothing to divide by; the pixel stays as it is.
    if (a == 0) continue;
    // Half of alpha is added to round: 100 at alpha 128 gives 25564 / 128 = 199. The limit keeps a
    // colour above its alpha from wrapping round in eight bits.
    auto un = [a](unsigned v) { return std::uint8_t(std::min(255u, (v * 255 + a / 2) / a)); };
    c = img::Argb(std::uint8_t(a), un(img::RedOf(c)), un(img::GreenOf(c)), un(img::BlueOf(c)));
  }
  return std::make_unique<img::Image>(width, height, std::move(out));
}

struct Size {
  int sw, sh, w, h;
};
const Size kSizes[] = {{1600, 1200, 400, 300}, {1000, 750, 700, 525}, {2400, 1800, 1638, 1228}};

// The resizer is a template argument, so each one becomes a benchmark of its own under the same
// loop.
template <std::unique_ptr<img::Image> (*Resize)(const img::Image&, int, int)>
void BM_Resize(benchmark::State& state) {
  const Size& z = kSizes[state.range(0)];
  const img::Image src = Picture(z.sw, z.sh);
  // Releasing the returned picture falls inside the measured time too.
  for (auto _ : state) benchmark::DoNotOptimize(Resize(src, z.w, z.h));
  // Items are source pixels, which makes rates comparable between sizes.
  state.SetItemsProcessed(state.iterations() * std::int64_t(z.sw) * z.sh);
  state.SetLabel(std::to_string(z.sw) + "x" + std::to_string(z.sh) + " to " + std::to_string(z.w) + "x" +
                 std::to_string(z.h));
}

}  // namespace

// The range holds indices into kSizes and must change with that table.
BENCHMARK(BM_Resize<img::ResizeBox>)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize<OldResizeBox>)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize<PixmanBox>)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
