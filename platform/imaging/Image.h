#pragma once
// An in-memory picture with the pixel access the converter needs: 32-bit
// ARGB pixels (straight, not premultiplied), and for colour-mapped pictures
// the palette and one palette index per pixel beside them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::imaging {

enum class PixelFormat {  // the colour-mapped formats first
  Indexed1,
  Indexed4,
  Indexed8,
  Rgb24,   // opaque colour
  Rgb32,   // opaque colour in 32-bit pixels (32-bit DIB without alpha)
  Argb32,  // colour with alpha
};

bool IsIndexed(PixelFormat f);

// Any failure to decode, encode or allocate a picture.
class ImagingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Bounds put on pictures read from files.
struct Limits {
  // 8192 x 8192 (256 MB of ARGB): far beyond any slide picture, well
  // inside memory. For an animated GIF the total over all frames.
  std::uint64_t maxPixels = 8192ull * 8192ull;
  // An animated GIF with more frames than this is cut short.
  std::size_t maxFrames = 4096;
};

class Image {
public:
  // All pixels transparent black (Argb32) or opaque black (other formats).
  Image(int width, int height, PixelFormat format);
  // An Argb32 picture of the given pixels, row by row (width x height of
  // them; throws ImagingError otherwise).
  Image(int width, int height, std::vector<std::uint32_t> argb);
  // The same in another format that is not colour-mapped (Rgb24 or Rgb32
  // for opaque pixels).
  Image(int width, int height, PixelFormat format, std::vector<std::uint32_t> argb);
  // A colour-mapped picture of the given palette indices, row by row; an
  // index past the palette gives opaque black.
  Image(int width, int height, PixelFormat format, std::vector<std::uint32_t> palette,
        std::vector<std::uint8_t> indices);

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }

  // The picture carries transparency (alpha channel, transparent palette
  // entry or GIF transparent index).
  bool HasAlpha() const { return hasAlpha_; }
  void SetHasAlpha(bool v) { hasAlpha_ = v; }
  // The picture was stored as grey levels.
  bool IsGrey() const { return grey_; }
  void SetGrey(bool v) { grey_ = v; }
  // What was wrong with a damaged file that still gave its pixels (a bad
  // chunk checksum, data that ends early); empty for a sound file.
  const std::string& Damage() const { return damage_; }
  void SetDamage(std::string what) { damage_ = std::move(what); }

  // Palette of a colour-mapped picture, ARGB entries; empty otherwise.
  const std::vector<std::uint32_t>& Palette() const { return palette_; }
  void SetPalette(std::vector<std::uint32_t> p) { palette_ = std::move(p); }
  // Palette index of a pixel (colour-mapped pictures only).
  std::uint8_t Index(int x, int y) const { return indices_[Offset(x, y)]; }
  // Sets a palette index and the pixel colour it names; an index past the
  // palette gives opaque black.
  void SetIndex(int x, int y, std::uint8_t i);

  // ARGB of a pixel; false when (x, y) lies outside the picture.
  bool GetPixel(int x, int y, std::uint32_t& argb) const {
    if (!Inside(x, y)) return false;
    argb = pixels_[Offset(x, y)];
    return true;
  }
  // Sets a pixel; a colour-mapped picture becomes 32-bit ARGB first.
  bool SetPixel(int x, int y, std::uint32_t argb) {
    if (!Inside(x, y)) return false;
    if (format_ <= PixelFormat::Indexed8 || (format_ != PixelFormat::Argb32 && (argb >> 24) != 0xFF))
      return SetPixelChangingFormat(x, y, argb);
    pixels_[Offset(x, y)] = argb;
    return true;
  }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

private:
  // Pixel access is inline: decoders, filters and the bitmap writers go
  // through every pixel of every picture.
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  bool SetPixelChangingFormat(int x, int y, std::uint32_t argb);
  std::size_t Offset(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  void DropPalette();

  int width_;
  int height_;
  PixelFormat format_;
  bool hasAlpha_ = false;
  bool grey_ = false;
  std::string damage_;
  std::vector<std::uint32_t> palette_;
  std::vector<std::uint8_t> indices_;
  std::vector<std::uint32_t> pixels_;
};

inline std::uint32_t Argb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}
inline std::uint8_t AlphaOf(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 24); }
inline std::uint8_t RedOf(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 16); }
inline std::uint8_t GreenOf(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 8); }
inline std::uint8_t BlueOf(std::uint32_t c) { return static_cast<std::uint8_t>(c); }

// Checks a width and height against the limits; throws ImagingError.
void CheckSize(std::int64_t width, std::int64_t height, const Limits& limits);

}  // namespace platform::imaging
