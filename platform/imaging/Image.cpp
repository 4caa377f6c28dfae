/*
 * Keeps a picture's ARGB pixels in step with its palette indices. The constructors check the size
 * and fill pixels_, which holds the final colours even for colour-mapped pictures, so reading a
 * pixel needs no palette. SetIndex updates both arrays together. Writing a colour directly goes
 * through SetPixelChangingFormat, which gives up the palette or adds alpha when the current format
 * cannot hold it.
 */
#include "platform/imaging/Image.h"

namespace platform::imaging {

bool IsIndexed(PixelFormat f) {
  return f == PixelFormat::Indexed1 || f == PixelFormat::Indexed4 || f == PixelFormat::Indexed8;
}

void CheckSize(std::int64_t width, std::int64_t height, const Limits& limits) {
  if (width <= 0 || height <= 0)
    throw ImagingError("picture size " + std::to_string(width) + " x " + std::to_string(height) +
                       " is empty");
  // With the default limit 8192 x 8192 just passes, while 65535 x 1025 is too large. The side
  // limit is tested first, so the product fits in 64 bits.
  if (width > 65535 || height > 65535 ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > limits.maxPixels)
    throw ImagingError("picture size " + std::to_string(width) + " x " + std::to_string(height) +
                       " is too large");
}

Image::Image(int width, int height, PixelFormat format) : width_(width), height_(height), format_(format) {
  // The default limits apply here, whatever limits a decoder was given.
  CheckSize(width, height, Limits{});
  std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  pixels_.assign(n, format == PixelFormat::Argb32 ? 0u : 0xFF000000u);
  if (IsIndexed(format)) indices_.assign(n, 0);
}

Image::Image(int width, int height, std::vector<std::uint32_t> argb)
    : Image(width, height, PixelFormat::Argb32, std::move(argb)) {}

// The alpha flag stays false even for Argb32; a caller whose pixels are see-through must call
// SetHasAlpha.
Image::Image(int width, int height, PixelFormat format, std::vector<std::uint32_t> argb)
    : width_(width), height_(height), format_(format), pixels_(std::move(argb)) {
  CheckSize(width, height, Limits{});
  if (IsIndexed(format)) throw ImagingError("a colour-mapped picture needs its indices");
  if (pixels_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    throw ImagingError("picture of " + std::to_string(width) + " x " + std::to_string(height) + " given " +
                       std::to_string(pixels_.size()) + " pixels");
}

Image::Image(int width, int height, PixelFormat format, std::vector<std::uint32_t> palette,
             std::vector<std::uint8_t> indices)
    : width_(width), height_(height), format_(format), palette_(std::move(palette)), indices_(std::move(indices)) {
  CheckSize(width, height, Limits{});
  if (!IsIndexed(format)) throw ImagingError("palette indices for a picture that is not colour-mapped");
  if (indices_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    throw ImagingError("picture of " + std::to_string(width) + " x " + std::to_string(height) + " given " +
                       std::to_string(indices_.size()) + " indices");
  pixels_.resize(indices_.size());
  // With 4 palette entries, index 4 becomes opaque black, but the index itself is kept.
  for (std::size_t i = 0; i < indices_.size(); ++i)
    pixels_[i] = indices_[i] < palette_.size() ? palette_[indices_[i]] : 0xFF000000u;
}

// The palette must be set first: SetPalette does not recolour pixels already stored.
void Image::SetIndex(int x, int y, std::uint8_t i) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || !IsIndexed(format_)) return;
  indices_[Offset(x, y)] = i;
  pixels_[Offset(x, y)] = i < palette_.size() ? palette_[i] : 0xFF000000u;
}

// The slow path of SetPixel, which has already checked the coordinates. Writing 0x80FF0000 to an
// Indexed8 picture without alpha first makes it Rgb32, then Argb32.
bool Image::SetPixelChangingFormat(int x, int y, std::uint32_t argb) {
  if (IsIndexed(format_)) DropPalette();
  if (format_ != PixelFormat::Argb32 && AlphaOf(argb) != 0xFF) {
    // A see-through pixel in an opaque picture: the picture takes alpha
    // rather than losing the transparency.
    format_ = PixelFormat::Argb32;
    hasAlpha_ = true;
  }
  pixels_[Offset(x, y)] = argb;
  return true;
}

// No colour is lost, since pixels_ already holds them.
void Image::DropPalette() {
  palette_.clear();
  indices_.clear();
  indices_.shrink_to_fit();
  if (!hasAlpha_)
    format_ = PixelFormat::Rgb32;
  else
    format_ = PixelFormat::Argb32;
}

}  // namespace platform::imaging
