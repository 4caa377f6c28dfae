#pragma once
// Reading and writing picture files. Every decoder takes the whole file as
// a byte span, checks sizes against Limits before allocating and throws
// ImagingError for anything it cannot read.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/imaging/Image.h"

namespace platform::imaging {

using Bytes = std::span<const std::uint8_t>;

enum class FileKind { Unknown, Png, Jpeg, Gif, Bmp };
FileKind SniffKind(Bytes data);

// PNG: palette pictures keep their palette (Indexed1/4/8, alpha from tRNS);
// grey and colour pictures become Rgb24, or Argb32 when they carry alpha.
std::unique_ptr<Image> DecodePng(Bytes data, const Limits& limits = {});
// JPEG, baseline or progressive; grey pictures are marked grey.
std::unique_ptr<Image> DecodeJpeg(Bytes data, const Limits& limits = {});
// A BITMAPINFO (header and colour table) followed by the pixel bits.
std::unique_ptr<Image> DecodeDib(Bytes data, const Limits& limits = {});
// A .bmp file: the 14-byte file header, then a DIB.
std::unique_ptr<Image> DecodeBmp(Bytes data, const Limits& limits = {});

// One picture of an animated GIF, drawn over the ones before it.
struct GifFrame {
  std::unique_ptr<Image> image;  // Argb32, the size of the whole GIF
  int delay = 0;                 // hundredths of a second
};
std::vector<GifFrame> DecodeGif(Bytes data, const Limits& limits = {});

// Any of the kinds above (a GIF gives its first frame).
std::unique_ptr<Image> DecodeImage(Bytes data, const Limits& limits = {});

// Whole file; throws ImagingError when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
std::unique_ptr<Image> LoadImageFile(const std::string& path, const Limits& limits = {});

// JPEG at quality 0..100 (alpha is dropped), baseline unless progressive;
// with grey, one grey channel (the green of each pixel).
std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality, bool progressive = false,
                                     bool grey = false);
// 8-bit RGB PNG, or RGBA when the picture has alpha; a colour-mapped picture with `keepPalette` is written as
// a palette PNG (with tRNS when an entry is not opaque).
std::vector<std::uint8_t> EncodePng(const Image& image, bool keepPalette = false);

}  // namespace platform::imaging

namespace platform::imaging {

// An animated GIF of the given frames (all the size of the first), each with
// its delay in hundredths of a second. Pixels with alpha below 128 are
// transparent; a frame may use at most 255 other colours.
std::vector<std::uint8_t> EncodeGif(const std::vector<const Image*>& frames, const std::vector<int>& delays);

}  // namespace platform::imaging

namespace platform::imaging {

// A bottom-up 32-bit BMP file (file header "BM", a 40-byte info header, no
// palette) of the picture's colours; alpha is written as it is.
std::vector<std::uint8_t> EncodeBmp32(const Image& image);

}  // namespace platform::imaging
