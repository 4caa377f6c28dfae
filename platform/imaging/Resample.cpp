#include "platform/imaging/Resample.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace platform::imaging {
namespace {

// Weights are fixed point: those of one target pixel add up to 1 << 14.
constexpr int kWeightBits = 14;
constexpr std::uint32_t kOne = 1u << kWeightBits;

// The source pixels one target pixel covers along one axis, with their
// weights: the length of source pixel j inside target pixel l, over the
// length of l. In units of 1/dst of a source pixel, l covers [l * src,
// (l + 1) * src) and j covers [j * dst, (j + 1) * dst): whole numbers, so
// that the weights come out the same on every machine.
struct Taps {
  std::vector<int> first;  // per target pixel, the first source pixel
  std::vector<int> count;  // and how many
  std::vector<std::size_t> at;
  std::vector<std::uint32_t> weights;
};

Taps MakeTaps(int src, int dst) {
  Taps t;
  t.first.resize(dst), t.count.resize(dst), t.at.resize(dst);
  const std::int64_t s = src, d = dst;
  for (std::int64_t l = 0; l < d; ++l) {
    const std::int64_t lo = l * s, hi = (l + 1) * s;
    const std::int64_t j0 = lo / d, j1 = std::min<std::int64_t>((hi - 1) / d, s - 1);
    t.first[l] = int(j0), t.count[l] = int(j1 - j0 + 1), t.at[l] = t.weights.size();
    std::uint32_t sum = 0;
    std::size_t largest = t.weights.size();
    for (std::int64_t j = j0; j <= j1; ++j) {
      const std::int64_t overlap = std::min(hi, (j + 1) * d) - std::max(lo, j * d);
      const auto w = std::uint32_t((overlap * kOne + s / 2) / s);
      if (t.weights.size() == largest || w > t.weights[largest]) largest = t.weights.size();
      t.weights.push_back(w);
      sum += w;
    }
    t.weights[largest] += kOne - sum;  // rounding gives or takes a little: the largest weight evens it
  }
  return t;
}

// Channels in the order of a pixel's bytes in memory (blue, green, red,
// alpha): colour premultiplied by alpha (c * a), and alpha as a * 255, so
// that both run 0 .. 65025; four floats a pixel, one value of the
// processor's vector registers, added and multiplied four at a time. The
// products are whole numbers that single precision holds exactly, and the
// sums differ from the exact ones by far less than half a level.
typedef float Pixel4 __attribute__((vector_size(16)));
typedef std::int32_t Int4 __attribute__((vector_size(16)));
typedef std::uint8_t Byte4 __attribute__((vector_size(4)));
constexpr int kAlpha = 3;
static_assert(std::endian::native == std::endian::little, "a pixel's bytes are blue, green, red, alpha");

Pixel4 Load(const float* p) {
  Pixel4 v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
void Store(float* p, Pixel4 v) { __builtin_memcpy(p, &v, sizeof v); }

void Premultiply(const std::uint32_t* in, int n, float* out) {
  for (int i = 0; i < n; ++i) {
    Byte4 bytes;
    __builtin_memcpy(&bytes, in + i, sizeof bytes);
    const Pixel4 v = __builtin_convertvector(__builtin_convertvector(bytes, Int4), Pixel4);
    const Pixel4 by = {v[kAlpha], v[kAlpha], v[kAlpha], 255.0f};
    Store(out + 4 * i, v * by);
  }
}

// One row along x: source row (premultiplied) into the target's width.
void FilterRow(const float* in, const Taps& t, const std::vector<float>& weights, float* out) {
  const int n = int(t.first.size());
  for (int l = 0; l < n; ++l) {
    const float* p = in + 4 * std::size_t(t.first[l]);
    const float* w = weights.data() + t.at[l];
    Pixel4 sum = {0, 0, 0, 0};
    for (int k = 0; k < t.count[l]; ++k, p += 4) sum += w[k] * Load(p);
    Store(out + 4 * l, sum);
  }
}

// Filtered pixels back to straight ARGB, each channel rounded: alpha from
// its sum, colour as the premultiplied sum over the alpha sum. Below half a
// level of alpha a pixel is see-through black.
void Unpremultiply(const float* sums, int n, std::uint32_t* out) {
  for (int l = 0; l < n; ++l) {
    const Pixel4 sum = Load(sums + 4 * l);
    const float a = sum[kAlpha];
    if (!(a >= 127.5f)) {
      out[l] = 0;
      continue;
    }
    const float perAlpha = 255.0f / a;
    Pixel4 v = sum * perAlpha;
    v[kAlpha] = a * (1.0f / 255.0f);
    v += 0.5f;
    v = v < 0.0f ? 0.0f : v;
    v = v > 255.0f ? 255.0f : v;
    const Byte4 bytes = __builtin_convertvector(__builtin_convertvector(v, Int4), Byte4);
    __builtin_memcpy(out + l, &bytes, sizeof bytes);
  }
}

std::vector<float> Weights(const Taps& t) {
  std::vector<float> w(t.weights.size());
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = float(t.weights[i]) / float(kOne);
  return w;
}

// Target rows first .. last - 1: along x, each source row into the
// target's width as the rows along y first need it, kept in a ring of as
// many rows as a target row covers; then along y.
void ResizeRows(const Image& src, const Taps& across, const std::vector<float>& acrossWeights, const Taps& down,
                const std::vector<float>& downWeights, int first, int last, std::uint32_t* out) {
  const int sw = src.Width(), width = int(across.first.size());
  const std::size_t rowSize = 4 * std::size_t(width);
  const int ring = *std::max_element(down.count.begin(), down.count.end());
  std::vector<float> rows(rowSize * std::size_t(ring));
  std::vector<float> premultiplied(4 * std::size_t(sw));
  const std::uint32_t* pixels = src.Pixels().data();
  int made = down.first[first];  // source rows filtered so far
  std::vector<float> sum(rowSize);
  for (int k = first; k < last; ++k) {
    for (; made < down.first[k] + down.count[k]; ++made) {
      Premultiply(pixels + std::size_t(made) * sw, sw, premultiplied.data());
      FilterRow(premultiplied.data(), across, acrossWeights, rows.data() + rowSize * std::size_t(made % ring));
    }
    std::fill(sum.begin(), sum.end(), 0.0f);
    const float* w = downWeights.data() + down.at[k];
    for (int i = 0; i < down.count[k]; ++i) {
      const float* row = rows.data() + rowSize * std::size_t((down.first[k] + i) % ring);
      for (std::size_t n = 0; n < rowSize; ++n) sum[n] += w[i] * row[n];
    }
    Unpremultiply(sum.data(), width, out + std::size_t(k) * width);
  }
}

// Source pixels a band of a large picture should cover at least, so that
// starting a thread pays.
constexpr std::size_t kPixelsPerBand = 1u << 17;

}  // namespace

std::unique_ptr<Image> ResizeBoxInBands(const Image& src, int width, int height, int bands) {
  CheckSize(width, height, Limits{});
  const Taps across = MakeTaps(src.Width(), width), down = MakeTaps(src.Height(), height);
  const std::vector<float> acrossWeights = Weights(across), downWeights = Weights(down);
  std::vector<std::uint32_t> out(std::size_t(width) * height);
  bands = std::clamp(bands, 1, height);
  std::vector<std::thread> threads;
  for (int b = 1; b < bands; ++b)
    threads.emplace_back(ResizeRows, std::cref(src), std::cref(across), std::cref(acrossWeights), std::cref(down),
                         std::cref(downWeights), int(std::int64_t(height) * b / bands),
                         int(std::int64_t(height) * (b + 1) / bands), out.data());
  ResizeRows(src, across, acrossWeights, down, downWeights, 0, int(std::int64_t(height) / bands), out.data());
  for (std::thread& t : threads) t.join();
  auto image = std::make_unique<Image>(width, height, std::move(out));
  image->SetHasAlpha(src.HasAlpha());
  return image;
}

std::unique_ptr<Image> ResizeBox(const Image& src, int width, int height) {
  // A large picture in bands of target rows, one a core.
  const std::size_t work = std::size_t(src.Width()) * std::size_t(src.Height());
  const int cores = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  return ResizeBoxInBands(src, width, height, int(std::clamp<std::size_t>(work / kPixelsPerBand, 1, std::size_t(cores))));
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
