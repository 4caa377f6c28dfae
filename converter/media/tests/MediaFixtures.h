#pragma once
// Tiny pictures made by the tests, and a working-folder guard.
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/imaging/Codecs.h"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;
namespace img = platform::imaging;

// An 8-bit palette picture; pixel (x, y) uses entry pick(x, y).
template <class Pick>
Bytes PalettePng(int w, int h, std::vector<std::uint32_t> palette, Pick pick, bool alpha = false) {
  img::Image im(w, h, img::PixelFormat::Indexed8);
  im.SetPalette(std::move(palette));
  im.SetHasAlpha(alpha);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) im.SetIndex(x, y, static_cast<std::uint8_t>(pick(x, y)));
  return img::EncodePng(im, true);
}

inline img::Image Filled(int w, int h, std::uint32_t argb, bool alpha = false) {
  img::Image im(w, h, alpha ? img::PixelFormat::Argb32 : img::PixelFormat::Rgb24);
  im.SetHasAlpha(alpha);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) im.SetPixel(x, y, argb);
  return im;
}

// A chunk put in after the PNG's header chunk.
inline Bytes WithChunk(const Bytes& png, const char type[4], const Bytes& data) {
  Bytes chunk;
  std::uint32_t n = static_cast<std::uint32_t>(data.size());
  for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<std::uint8_t>(n >> s));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<std::uint8_t>(crc >> s));
  Bytes out(png.begin(), png.begin() + 33);  // signature and IHDR
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), png.begin() + 33, png.end());
  return out;
}

inline bool FileExists(const std::string& p) {
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// Works in another folder until the end of the scope: the place where a
// relative path would land, or where a stray file would show.
struct WorkingFolder {
  explicit WorkingFolder(const std::filesystem::path& folder) : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() { std::filesystem::current_path(previous); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  std::filesystem::path previous;
};

}  // namespace fixtures
