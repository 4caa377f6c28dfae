#include "converter/swf/SwfDeflate.h"

#include <libdeflate.h>

#include <memory>
#include <stdexcept>

namespace {

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor a thread and level, made on first use: making one costs
// more than compressing a small movie.
libdeflate_compressor* Compressor(SwfDeflateKind kind) {
  thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> pixels(
      libdeflate_alloc_compressor(kPixelsDeflateLevel));
  thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> movie(
      libdeflate_alloc_compressor(kMovieDeflateLevel));
  libdeflate_compressor* c = kind == SwfDeflateKind::Movie ? movie.get() : pixels.get();
  if (!c) throw std::runtime_error("deflate: no compressor");
  return c;
}

}  // namespace

std::vector<std::uint8_t> SwfZlibCompress(std::span<const std::uint8_t> data, SwfDeflateKind kind) {
  static const std::uint8_t kNothing = 0;
  if (data.empty()) data = std::span(&kNothing, 0);
  libdeflate_compressor* c = Compressor(kind);
  // Into room for the worst case, left uninitialised, then the bytes made.
  const std::size_t bound = libdeflate_zlib_compress_bound(c, data.size());
  std::unique_ptr<std::uint8_t[]> room(new std::uint8_t[bound]);
  std::size_t n = libdeflate_zlib_compress(c, data.data(), data.size(), room.get(), bound);
  if (n == 0) throw std::runtime_error("deflate: the bound was too small");  // cannot happen with the bound
  return std::vector<std::uint8_t>(room.get(), room.get() + n);
}
