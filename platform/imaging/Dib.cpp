// Device-independent bitmaps: a BITMAPINFO (header, optional bit masks,
// colour table) followed by the pixel rows. Every offset and size is checked
// against the bytes before it is used.
#include <cstring>

#include "platform/base/ByteOrder.h"
#include "platform/imaging/Codecs.h"

using platform::base::Le16;
using platform::base::Le32;

namespace platform::imaging {
namespace {

constexpr std::uint32_t kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6;

struct DibHeader {
  std::uint32_t size = 0;
  // 64 bits wide, so that a stored height of -2147483648 can be negated without overflow.
  std::int64_t width = 0, height = 0;
  int bitCount = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t clrUsed = 0;
  std::uint32_t masks[3] = {0, 0, 0};
  bool core = false;  // 12-byte header with 3-byte colour entries
};

// Reads the fields shared by both header forms. The caller must still check bit count, compression
// and size, which are passed on as stored.
DibHeader ReadHeader(Bytes d) {
  if (d.size() < 4) throw ImagingError("DIB header is missing");
  DibHeader h;
  h.size = Le32(d.data());
  // The short header has unsigned 16-bit sizes, so its rows are bottom-up. It has no compression
  // or colour count; the defaults left in h mean plain pixels and a full table.
  if (h.size == 12 && d.size() >= 12) {
    h.core = true;
    h.width = Le16(d.data() + 4);
    h.height = Le16(d.data() + 6);
    h.bitCount = Le16(d.data() + 10);
    return h;
  }
  if (h.size < 40 || h.size > d.size())
    throw ImagingError("DIB header size " + std::to_string(h.size) + " is not valid");
  // The cast through a signed type keeps a negative height negative, which is how DecodeDib
  // recognises rows stored top-down.
  h.width = static_cast<std::int32_t>(Le32(d.data() + 4));
  h.height = static_cast<std::int32_t>(Le32(d.data() + 8));
  h.bitCount = Le16(d.data() + 14);
  h.compression = Le32(d.data() + 16);
  h.clrUsed = Le32(d.data() + 32);
  return h;
}

// Offset of the colour table and bit masks, and where the pixel bits begin.
std::size_t ReadTable(Bytes d, DibHeader& h, std::vector<std::uint32_t>& palette) {
  std::size_t at = h.size;
  bool masks = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
  if (masks && (h.bitCount == 16 || h.bitCount == 32)) {
    // The masks follow a 40-byte header; larger headers hold them inside.
    if (h.size == 40) {
      if (d.size() < at + 12) throw ImagingError("DIB bit masks run past the end");
      at += 12;
    }
    // With a larger header the masks sit at bytes 40 to 51 inside it, the same offset as masks
    // that follow a 40-byte header, so one read serves both.
    if (d.size() < 52) throw ImagingError("DIB bit masks run past the end");
    for (int i = 0; i < 3; ++i) h.masks[i] = Le32(d.data() + 40 + 4 * i);
  }
  if (h.bitCount > 8) return at;
  // A count of 0 means the full table for the depth: 4 bits give 16 entries.
  std::uint64_t entries = h.clrUsed != 0 ? h.clrUsed : (1u << h.bitCount);
  std::size_t entrySize = h.core ? 3 : 4;
  // Dividing the bytes left avoids multiplying an unchecked count. With 1000 bytes and the table
  // at 40, 4-byte entries allow 240, so a full 256-entry table is refused.
  if (entries > (d.size() - at) / entrySize)
    throw ImagingError("DIB colour table of " + std::to_string(entries) + " entries runs past the end");
  // An index has at most 8 bits, so entries past 256 are not kept, but the returned offset still
  // steps over them.
  for (std::uint64_t i = 0; i < entries && i < 256; ++i) {
    std::size_t p = at + i * entrySize;
    palette.push_back(Argb(0xFF, d[p + 2], d[p + 1], d[p]));
  }
  return at + entries * entrySize;
}

int MaskShift(std::uint32_t m) {
  int s = 0;
  while (m && !(m & 1)) m >>= 1, ++s;
  return s;
}
// Scales the masked bits to 0..255. For mask 0x7C00 the shift is 10 and the maximum 31, so v =
// 0x4000 gives 16 * 255 / 31 = 131. A zero mask returns early, as it would otherwise divide by
// zero.
std::uint8_t MaskedChannel(std::uint32_t v, std::uint32_t mask) {
  if (!mask) return 0;
  std::uint32_t max = mask >> MaskShift(mask);
  return static_cast<std::uint8_t>(((v & mask) >> MaskShift(mask)) * 255 / max);
}

std::uint32_t ReadPixel(const std::uint8_t* row, std::int64_t x, const DibHeader& h) {
  switch (h.bitCount) {
    case 16: {
      std::uint32_t v = Le16(row + x * 2);
      // Without masks a 16-bit pixel is 5-5-5 with red on top: 0x7C00 gives red 255 and no green
      // or blue.
      if (h.compression == kBiRgb)
        return Argb(0xFF, ((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
      return Argb(0xFF, MaskedChannel(v, h.masks[0]), MaskedChannel(v, h.masks[1]),
                  MaskedChannel(v, h.masks[2]));
    }
    case 24:
      return Argb(0xFF, row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    default: {
      const std::uint8_t* p = row + x * 4;
      std::uint32_t v = Le32(p);
      if (h.compression == kBiRgb) return Argb(0xFF, p[2], p[1], p[0]);
      return Argb(0xFF, MaskedChannel(v, h.masks[0]), MaskedChannel(v, h.masks[1]),
                  MaskedChannel(v, h.masks[2]));
    }
  }
}

std::uint8_t ReadIndex(const std::uint8_t* row, std::int64_t x, int bits) {
  if (bits == 8) return row[x];
  // The left pixel of a pair is in the high four bits.
  if (bits == 4) return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
  // The leftmost pixel is the highest bit: x = 9 reads bit 6 of byte 1.
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

PixelFormat FormatFor(int bits) {
  switch (bits) {
    case 1:
      return PixelFormat::Indexed1;
    case 4:
      return PixelFormat::Indexed4;
    case 8:
      return PixelFormat::Indexed8;
    case 32:
      return PixelFormat::Rgb32;
    default:
      return PixelFormat::Rgb24;
  }
}

}  // namespace

std::unique_ptr<Image> DecodeDib(Bytes d, const Limits& limits) {
  DibHeader h = ReadHeader(d);
  if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 &&
      h.bitCount != 32)
    throw ImagingError("DIB with " + std::to_string(h.bitCount) + " bits per pixel is not supported");
  bool masks = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
  if (h.compression != kBiRgb && !(masks && h.bitCount >= 16))
    throw ImagingError("DIB compression " + std::to_string(h.compression) + " is not supported");
  bool topDown = h.height < 0;
  std::int64_t height = topDown ? -h.height : h.height;
  // Must come before the stride is worked out, because a negative width would turn into a huge
  // unsigned number there.
  CheckSize(h.width, height, limits);
  std::vector<std::uint32_t> palette;
  std::size_t bits = ReadTable(d, h, palette);
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, giving 12 bytes.
  std::uint64_t stride = ((static_cast<std::uint64_t>(h.width) * h.bitCount + 31) / 32) * 4;
  // The first test keeps the subtraction in the second from wrapping below zero.
  if (bits > d.size() || stride * height > d.size() - bits)
    throw ImagingError("DIB pixel rows (" + std::to_string(stride * height) + " bytes) run past the end");
  int w = static_cast<int>(h.width), hh = static_cast<int>(height);
  auto img = std::make_unique<Image>(w, hh, FormatFor(h.bitCount));
  // The palette has to be in place before the loop, since SetIndex looks up the pixel colour as it
  // stores the index.
  img->SetPalette(palette);
  for (int y = 0; y < hh; ++y) {
    // In a bottom-up picture of 3 rows, y = 0 reads stored row 2.
    const std::uint8_t* row = d.data() + bits + stride * (topDown ? y : hh - 1 - y);
    for (int x = 0; x < w; ++x) {
      if (h.bitCount <= 8)
        img->SetIndex(x, y, ReadIndex(row, x, h.bitCount));
      else
        img->SetPixel(x, y, ReadPixel(row, x, h));
    }
  }
  return img;
}

// Parses the header and table once just to find where the table ends; DecodeDib then parses them
// again and does the remaining checks.
std::unique_ptr<Image> DecodeBmp(Bytes d, const Limits& limits) {
  if (d.size() < 14 || d[0] != 'B' || d[1] != 'M') throw ImagingError("not a BMP file");
  std::uint32_t offBits = Le32(d.data() + 10);
  auto dib = d.subspan(14);
  DibHeader h = ReadHeader(dib);
  std::vector<std::uint32_t> palette;
  std::size_t tableEnd = ReadTable(dib, h, palette);
  // The file header names where the bits start; honour it when it points
  // past the colour table and inside the file.
  if (offBits >= 14 + tableEnd && offBits <= d.size() && offBits != 14 + tableEnd) {
    // DecodeDib expects the bits right after the table, so a gap is cut out by joining the two
    // parts. With a 40-byte header and no table the bits normally start at 54; an offset of 70
    // drops 16 bytes.
    std::vector<std::uint8_t> joined(dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(tableEnd));
    joined.insert(joined.end(), d.begin() + offBits, d.end());
    return DecodeDib(joined, limits);
  }
  return DecodeDib(dib, limits);
}

}  // namespace platform::imaging
