// Speed against size of the deflate levels the converter could write, on
// what it really compresses: the pixels of the lossless bitmaps and the
// alpha planes of the movies in a folder of conversion output (as
// scripts/compare-conversions.sh convert writes it), and the bodies of
// those movies. Prints, for zlib and libdeflate at each level, the time to
// compress every sample (the best of three rounds) and the bytes written.
//
//   deflate_bench CONVERSION-OUTPUT-FOLDER
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads n bytes (at most 4 fit) as a little-endian number, highest byte first: 34 12 gives 0x1234.
// The caller checks that they lie within b.
std::uint32_t Le(const Bytes& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

// Inflates a whole zlib stream in 64 KiB pieces. Input that is cut short or damaged ends the loop
// with another code than Z_STREAM_END; out may then hold a part, so callers use it only on true.
bool Inflate(const std::uint8_t* data, std::size_t size, Bytes& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<std::uint8_t*>(data);
  z.avail_in = static_cast<uInt>(size);
  out.clear();
  std::uint8_t chunk[1 << 16];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

struct Samples {
  std::vector<Bytes> bitmaps;  // lossless pixels and alpha planes, inflated
  std::vector<Bytes> movies;   // movie bodies, inflated
};

// The zlib data of the tags from pos on (movie clips' own tags too).
void Collect(const Bytes& movie, std::size_t pos, std::size_t end, Samples& s, int depth) {
  while (pos + 2 <= end) {
    // A tag header holds the code in its upper ten bits and the length in its lower six; 0x3F
    // there means that the length follows in four bytes. 0x093F is code 36 with such a long
    // length.
    std::uint32_t word = Le(movie, pos, 2);
    pos += 2;
    std::uint32_t code = word >> 6, length = word & 0x3F;
    if (length == 0x3F) {
      if (pos + 4 > end) return;
      length = Le(movie, pos, 4);
      pos += 4;
    }
    if (length > end - pos) return;
    const std::uint8_t* body = movie.data() + pos;
    Bytes raw;
    if ((code == 20 || code == 36) && length >= 7) {
      // Format 3, the one with a palette, has one more header byte, the size of its colour table,
      // before the zlib data.
      std::size_t head = body[2] == 3 ? 8 : 7;
      if (Inflate(body + head, length - head, raw)) s.bitmaps.push_back(raw);
    } else if (code == 35 && length >= 6) {
      // The JPEG data comes first and the alpha plane after it: with length 100 and offset 60, the
      // plane is the 34 bytes from 66 on.
      std::size_t offset = Le(movie, pos + 2, 4);
      if (6 + offset < length && Inflate(body + 6 + offset, length - 6 - offset, raw))
        s.bitmaps.push_back(raw);
    } else if (code == 39 && length >= 4 && depth < 8) {
      // A movie clip's own tags follow its id and frame count, two bytes each; the depth limit
      // bounds the recursion on nested clips.
      Collect(movie, pos + 4, pos + length, s, depth + 1);
    }
    pos += length;
    if (code == 0) return;
  }
}

void Read(const fs::path& file, Samples& s) {
  std::ifstream in(file, std::ios::binary);
  Bytes d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 9 || d[1] != 'W' || d[2] != 'S') return;
  // The first eight bytes are stored plain even in a compressed movie. Putting them before the
  // inflated body gives both kinds the same offsets.
  Bytes movie(d.begin(), d.begin() + 8);
  if (d[0] == 'C') {
    Bytes body;
    if (!Inflate(d.data() + 8, d.size() - 8, body)) return;
    movie.insert(movie.end(), body.begin(), body.end());
  } else if (d[0] == 'F') {
    movie = d;
  } else {
    return;
  }
  s.movies.emplace_back(movie.begin() + 8, movie.end());
  int bits = movie[8] >> 3;
  // The frame rectangle is a five-bit field width and four fields of that width, rounded up to
  // whole bytes; four bytes of frame rate and count follow. With 15 bits: 65 bits take 9 bytes, so
  // the tags start at 21.
  std::size_t start = 8 + (5 + 4 * static_cast<std::size_t>(bits) + 7) / 8 + 4;
  Collect(movie, start, movie.size(), s, 0);
}

using Compressor = std::function<std::size_t(const Bytes&, Bytes&)>;

// The buffer has the worst-case size, and compress2 replaces size with the bytes written. A
// failure counts as 0 bytes.
Compressor Zlib(int level) {
  return [level](const Bytes& in, Bytes& out) -> std::size_t {
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    out.resize(size);
    if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), level) != Z_OK) return 0;
    return size;
  };
}

// The compressor is made and freed for each sample, so its setup is part of the time, as it is
// within compress2. The zlib format keeps the sizes comparable.
Compressor Libdeflate(int level) {
  return [level](const Bytes& in, Bytes& out) -> std::size_t {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    out.resize(libdeflate_zlib_compress_bound(c, in.size()));
    std::size_t n = libdeflate_zlib_compress(c, in.data(), in.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    return n;
  };
}

void Measure(const char* name, const Compressor& compress, const std::vector<Bytes>& samples) {
  Bytes out;
  double best = 1e30;
  std::size_t written = 0;
  for (int round = 0; round < 3; ++round) {
    // Each round starts the count again, so the printed size is that of one pass over the samples.
    written = 0;
    auto start = std::chrono::steady_clock::now();
    for (const Bytes& s : samples) written += compress(s, out);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("  %-14s %9.1f ms %12zu bytes\n", name, best * 1000, written);
}

void Table(const char* what, const std::vector<Bytes>& samples) {
  std::size_t total = 0;
  for (const Bytes& s : samples) total += s.size();
  std::printf("%s: %zu samples, %zu bytes\n", what, samples.size(), total);
  for (int level : {1, 3, 6, 9}) Measure(("zlib " + std::to_string(level)).c_str(), Zlib(level), samples);
  for (int level : {1, 2, 3, 4, 5, 6, 7, 9, 12})
    Measure(("libdeflate " + std::to_string(level)).c_str(), Libdeflate(level), samples);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: deflate_bench CONVERSION-OUTPUT-FOLDER\n");
    return 2;
  }
  Samples s;
  std::error_code ec;
  // A folder that cannot be opened yields no entries and ends in the message below; an error while
  // advancing stops the walk, and the movies read so far are still measured.
  for (auto it = fs::recursive_directory_iterator(argv[1], ec); !ec && it != fs::end(it); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".swf") Read(it->path(), s);
  if (s.movies.empty()) {
    std::fprintf(stderr, "deflate_bench: no movies in %s\n", argv[1]);
    return 1;
  }
  Table("bitmaps", s.bitmaps);
  Table("movies", s.movies);
  return 0;
}
