// Bitmaps of metafiles: DIBs of pattern brushes and stretched bitmaps
// decoded into SWF lossless bitmaps, and stretched bitmaps drawn as
// rectangles with a clipped bitmap fill.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "converter/metafile/MetafilePainter.h"
#include "converter/metafile/MetafileShapeServices.h"
#include "converter/swf/SwfBitmapTags.h"
#include "converter/swf/SwfShapeTags.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le16;
using platform::base::Le32;

namespace {

// Bitmaps larger than this are refused (a hostile header cannot make the
// interpreter allocate more).
constexpr long long kMaxSide = 16384;
// Tighter than the side limit alone, which would let through 16384 x 16384; this allows, for
// example, 4096 x 4096.
constexpr long long kMaxPixels = 16LL * 1024 * 1024;

long long RoundUp4(long long v) { return (v + 3) / 4 * 4; }

// DIB rows are padded to whole 32-bit words: 5 pixels of 24 bits need 15 bytes and take 16.
long long Stride(long long width, int bpp) { return RoundUp4((width * bpp + 7) / 8); }

// The leftmost pixel sits in the highest bits. At 4 bits, x = 0 is shifted by 4 and x = 1 by 0; at
// 1 bit, x = 10 is in byte 1, shifted by 5. The depth must be 1, 2, 4 or 8, which ReadDibHeader
// ensures for bitmaps with a colour table.
int PixelIndex(const std::uint8_t* row, long long x, int bpp) {
  std::uint8_t byte = row[x * bpp / 8];
  int shift = 8 - static_cast<int>(x % (8 / bpp)) * bpp - bpp;
  return (byte >> shift) & ((1 << bpp) - 1);
}

bool SizeOk(long long w, long long h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

}  // namespace

bool MetafilePainter::ReadDibHeader(std::span<const std::uint8_t> dib, DibHeader& h) const {
  // 40 bytes is the size of a BITMAPINFOHEADER, so the fixed offsets read below are in range.
  if (dib.size() < 40) return false;
  h.size = Le32(dib.data());
  if (h.size < 40 || h.size > dib.size()) return false;
  h.width = static_cast<std::int32_t>(Le32(dib.data() + 4));
  h.height = static_cast<std::int32_t>(Le32(dib.data() + 8));
  h.bitCount = Le16(dib.data() + 14);
  h.compression = Le32(dib.data() + 16);
  std::uint32_t used = Le32(dib.data() + 32);
  h.colourCount = 0;
  if (h.bitCount >= 1 && h.bitCount <= 8) {
    if (h.bitCount != 1 && h.bitCount != 2 && h.bitCount != 4 && h.bitCount != 8) return false;
    // A count of zero means a full table for the depth, such as 16 entries at 4 bits. More than
    // 256 is refused because callers hold tables of 256 entries.
    h.colourCount = used != 0 ? used : 1u << h.bitCount;
    if (h.colourCount > 256) return false;
  }
  // Pixels of a packed DIB follow the colour table: a 4-bit image with a 40-byte header and 16
  // colours has them at 40 + 64 = 104.
  h.bitsOffset = static_cast<std::size_t>(h.size) + 4ull * h.colourCount;
  if (h.compression == 3 && h.size == 40 && dib.size() >= 52) {
    // BI_BITFIELDS: three masks follow the header; only the plain BGRX
    // layout of 32-bit pixels is understood.
    h.plainBitfields = h.bitCount == 32 && Le32(dib.data() + 40) == 0xFF0000 &&
                       Le32(dib.data() + 44) == 0xFF00 && Le32(dib.data() + 48) == 0xFF;
    h.bitsOffset += 12;
  }
  // Ensures that the whole colour table lies inside the data, which DibColours relies on. The
  // pixels are not checked, since they may be in another part of the record.
  return h.bitsOffset <= dib.size();
}

// Entry i of the DIB colour table as RGBA (alpha 255), colour-adjusted.
void MetafilePainter::DibColours(std::span<const std::uint8_t> dib, const DibHeader& h,
                                 std::uint8_t* table) const {
  for (std::uint32_t i = 0; i < h.colourCount; ++i) {
    // Table entries are stored as blue, green, red and an unused byte, so the order is reversed
    // here.
    std::size_t at = h.size + 4ull * i;
    MfColor c = Adjusted(MfColor{dib[at + 2], dib[at + 1], dib[at]});
    table[4 * i] = c.r, table[4 * i + 1] = c.g, table[4 * i + 2] = c.b, table[4 * i + 3] = 255;
  }
}

// 16-, 24- and 32-bit rows into format 5 (0xFF, R, G, B); rows bottom-up.
bool MetafilePainter::DecodeTrueColour(std::span<const std::uint8_t> rows, int bpp, long long srcWidth,
                                       long long w, long long h, MfBitmap& out) const {
  // The step between rows comes from the DIB's own width, not from the w columns being copied.
  long long stride = Stride(srcWidth, bpp);
  if (static_cast<long long>(rows.size()) < stride * h) return false;
  // Takes the last stride * h bytes, so a caller may pass a whole record with the pixels at its
  // end; a caller whose data has trailing bytes has to trim them first.
  rows = rows.subspan(rows.size() - static_cast<std::size_t>(stride * h));
  out.format = 5, out.width = static_cast<int>(w), out.height = static_cast<int>(h);
  out.pixels.assign(static_cast<std::size_t>(w * h * 4), 0);
  for (long long y = 0; y < h; ++y) {
    const std::uint8_t* src = rows.data() + (h - 1 - y) * stride;
    std::uint8_t* dst = out.pixels.data() + y * w * 4;
    for (long long x = 0; x < w; ++x) {
      long long sx = std::min(x, srcWidth - 1);  // columns past the DIB repeat its last one
      std::uint8_t r, g, b;
      if (bpp == 16) {
        unsigned v = Le16(src + 2 * sx);
        // Stretches five bits over the byte range by 255 / 31: a value of 16 gives 131.6, cut to
        // 131.
        r = static_cast<std::uint8_t>(((v >> 10) & 31) * 8.225806451612902);
        g = static_cast<std::uint8_t>(((v >> 5) & 31) * 8.225806451612902);
        b = static_cast<std::uint8_t>((v & 31) * 8.225806451612902);
      } else {
        const std::uint8_t* p = src + sx * (bpp / 8);
        b = p[0], g = p[1], r = p[2];
      }
      MfColor c = Adjusted(MfColor{r, g, b});
      dst[4 * x] = 0xFF, dst[4 * x + 1] = c.r, dst[4 * x + 2] = c.g, dst[4 * x + 3] = c.b;
    }
  }
  return true;
}

// On unusable input the result is still a pattern brush, but no bitmap is emitted and bitmapId is
// not set here.
MfObject MetafilePainter::MakePatternBrush(std::span<const std::uint8_t> dib) {
  MfObject brush;
  brush.kind = MfKind::PatternBrush;
  DibHeader h;
  if (!ReadDibHeader(dib, h) || h.height <= 0 || !SizeOk(h.width, h.height)) return brush;
  MfBitmap bmp;
  if (h.colourCount > 0) {
    long long stride = Stride(h.width, h.bitCount);
    // The subtraction cannot wrap, because ReadDibHeader accepts no bitsOffset beyond the data.
    if (static_cast<long long>(dib.size() - h.bitsOffset) < stride * h.height) return brush;
    bmp.format = 3, bmp.alpha = true, bmp.colourCount = 256;
    bmp.colourTable.resize(1024);
    // Starts with an opaque grey ramp, so that a pixel index past the DIB's own colours still has
    // a defined entry.
    for (int i = 0; i < 256; ++i)
      std::memset(&bmp.colourTable[4 * i], i, 3), bmp.colourTable[4 * i + 3] = 255;
    if (h.bitCount == 1) {
      for (std::uint32_t i = 0; i < h.colourCount; ++i) {
        // A two-colour pattern ignores its own table: index 0 takes the text colour and the rest
        // the background colour, as they are when the brush is made.
        MfColor c = i == 0 ? textColor_ : bkColor_;
        bmp.colourTable[4 * i] = c.r, bmp.colourTable[4 * i + 1] = c.g, bmp.colourTable[4 * i + 2] = c.b;
      }
    } else {
      DibColours(dib, h, bmp.colourTable.data());
    }
    // SWF pads rows of 8-bit indices to 32 bits, so the width is rounded up; a width of 5 becomes
    // 8, and the three extra columns repeat the last pixel.
    bmp.width = static_cast<int>(RoundUp4(h.width)), bmp.height = h.height;
    bmp.pixels.resize(static_cast<std::size_t>(bmp.width) * bmp.height);
    for (long long y = 0; y < h.height; ++y) {
      const std::uint8_t* row = dib.data() + h.bitsOffset + (h.height - y - 1) * stride;
      std::uint8_t* out = bmp.pixels.data() + y * bmp.width;
      for (long long x = 0; x < bmp.width; ++x)
        out[x] = static_cast<std::uint8_t>(PixelIndex(row, std::min<long long>(x, h.width - 1), h.bitCount));
    }
  } else if (h.bitCount == 16 || h.bitCount == 24 || h.bitCount == 32) {
    auto bits = dib.subspan(h.bitsOffset);
    // DecodeTrueColour reads from the end of its span, so the data is cut to exactly the rows
    // needed; otherwise trailing bytes would shift the picture.
    long long need = Stride(h.width, h.bitCount) * h.height;
    if (h.compression != 0 || static_cast<long long>(bits.size()) < need ||
        !DecodeTrueColour(bits.first(static_cast<std::size_t>(need)), h.bitCount, h.width, h.width, h.height,
                          bmp))
      return brush;
  } else {
    return brush;  // other depths have no bitmap
  }
  brush.bitmapId = OutputBitmap(bmp, false);
  return brush;
}

std::uint16_t MetafilePainter::OutputBitmap(const MfBitmap& bmp, bool lossless2) {
  auto tag = MakeBitmapTag(bmp, lossless2);
  // The id has to be read before the tag is moved into Emit.
  std::uint16_t id = tag->GetCharacterID();
  Emit(std::move(tag));
  return id;
}

std::unique_ptr<SwfDefineTag> MetafilePainter::MakeBitmapTag(const MfBitmap& bmp, bool lossless2) {
  auto w = static_cast<std::uint16_t>(bmp.width), h = static_cast<std::uint16_t>(bmp.height);
  // Bitmaps with a colour table always go this way, because their entries have four bytes with
  // alpha, the layout of DefineBitsLossless2. The 16-bit sizes hold since SizeOk limits each side
  // to 16384.
  if (bmp.format == 3 || lossless2 || bmp.alpha)
    return std::make_unique<SwfDefineBitsLossless2>(static_cast<std::uint8_t>(bmp.format), w, h,
                                                    bmp.colourCount, bmp.colourTable, bmp.pixels);
  return std::make_unique<SwfDefineBitsLossless>(static_cast<std::uint8_t>(bmp.format), w, h, bmp.colourCount,
                                                 bmp.colourTable, bmp.pixels);
}

// BI_RLE8 and BI_RLE4 into a bitmap already filled with the transparent
// index; row 0 of the data is the bottom row.
void MetafilePainter::ExpandRle(std::span<const std::uint8_t> data, bool rle4, MfBitmap& bmp) {
  long long x = 0, y = 0;
  // Writes outside the bitmap are dropped but x still advances, so an overlong run does not spill
  // into the next row.
  auto put = [&](int index) {
    if (x >= 0 && x < bmp.width && y >= 0 && y < bmp.height)
      bmp.pixels[static_cast<std::size_t>((bmp.height - 1 - y) * bmp.width + x)] =
          static_cast<std::uint8_t>(index);
    ++x;
  };
  std::size_t p = 0;
  while (p + 1 < data.size() && y < bmp.height) {
    int count = data[p], value = data[p + 1];
    p += 2;
    // An encoded run repeats its value; in RLE4 the two halves of the byte alternate, so count 5
    // with 0x12 gives 1, 2, 1, 2, 1.
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(rle4 ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
    } else if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (p + 1 >= data.size()) break;
      // A jump right and up; the pixels passed over keep the index the bitmap was filled with.
      x += data[p], y += data[p + 1];
      p += 2;
    } else {
      // Literal pixels, padded to an even number of bytes: 5 pixels of RLE4 occupy 3 bytes, and p
      // advances by 4.
      std::size_t bytes = rle4 ? (value + 1) / 2 : value;
      if (p + bytes > data.size()) break;
      for (int i = 0; i < value; ++i)
        put(rle4 ? (i % 2 == 0 ? data[p + i / 2] >> 4 : data[p + i / 2] & 15) : data[p + i]);
      p += (bytes + 1) / 2 * 2;
    }
  }
}

bool MetafilePainter::DecodeStretched(std::span<const std::uint8_t> dib, const DibHeader& h,
                                      std::span<const std::uint8_t> rows, std::span<const std::uint8_t> rle,
                                      long long srcW, long long srcH, bool stretchDib, bool allowBitfields,
                                      MfBitmap& bmp) {
  // Without a colour table the pixels are true colour; rows is read from its end, and the rle span
  // plays no part.
  if (h.colourCount == 0) {
    if (h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32) return false;
    bool plain = h.compression == 0 || (allowBitfields && h.compression == 3 && h.plainBitfields);
    // Rows keep the DIB's own stride; the bitmap is the source size.
    if (!plain || !DecodeTrueColour(rows, h.bitCount, h.width, srcW, srcH, bmp)) return false;
    bmp.alpha = stretchDib;
    return true;
  }
  bmp.format = 3, bmp.alpha = true, bmp.colourCount = 256;
  bmp.colourTable.resize(1024);
  for (int i = 0; i < 256; ++i) std::memset(&bmp.colourTable[4 * i], i, 3), bmp.colourTable[4 * i + 3] = 255;
  DibColours(dib, h, bmp.colourTable.data());
  // The first index past the DIB's colours becomes the transparent one, such as 16 for a 16-colour
  // image. A full table has no spare entry, so 255 is the filler and keeps its own colour.
  int transparent = 255;
  if (h.colourCount < 256) {
    transparent = static_cast<int>(h.colourCount);
    std::memset(&bmp.colourTable[4 * transparent], 0, 4);
  }
  bmp.width = static_cast<int>(RoundUp4(srcW)), bmp.height = static_cast<int>(srcH);
  // Everything the data does not cover, such as columns beyond the DIB's width or pixels skipped
  // by RLE, keeps the filler index.
  bmp.pixels.assign(static_cast<std::size_t>(bmp.width) * bmp.height, static_cast<std::uint8_t>(transparent));
  if (h.compression == 1 || h.compression == 2) {
    if (h.bitCount != (h.compression == 1 ? 8 : 4)) return false;
    ExpandRle(rle, h.compression == 2, bmp);
    return true;
  }
  long long stride = Stride(h.width, h.bitCount);
  if (static_cast<long long>(rows.size()) < stride * srcH) return false;
  // Like the true colour rows, these are taken from the end of the span.
  const std::uint8_t* base = rows.data() + rows.size() - stride * srcH;
  for (long long y = 0; y < srcH; ++y) {
    const std::uint8_t* row = base + (srcH - 1 - y) * stride;
    std::uint8_t* out = bmp.pixels.data() + y * bmp.width;
    for (long long x = 0; x < std::min<long long>(srcW, h.width); ++x)
      out[x] = static_cast<std::uint8_t>(PixelIndex(row, x, h.bitCount));
  }
  return true;
}

void MetafilePainter::StretchBitmap(std::span<const std::uint8_t> dib, std::span<const std::uint8_t> record,
                                    std::optional<std::span<const std::uint8_t>> bits, double xd, double yd,
                                    double wd, double hd, long long srcW, long long srcH, std::uint32_t rop,
                                    bool stretchDib, bool allowBitfields) {
  if (!stretchDib) {
    if (BitmapMaskSkips(rop, true)) return;
  }
  DibHeader h;
  // A throw ends the whole metafile in EmfInterpreter::Run, while the returns below give up just
  // this bitmap.
  if (!ReadDibHeader(dib, h)) throw MetafileError{"bitmap header does not fit its record"};
  bool bitfields = allowBitfields && h.compression == 3 && h.plainBitfields;
  if (stretchDib && h.compression > 2 && !bitfields) return;  // BI_BITFIELDS, JPEG, PNG: not drawn
  if (!stretchDib && h.compression != 0 && !bitfields) return;
  // Checked before anything is decoded, because the source size decides how much memory is
  // allocated and later divides the scale.
  if (!SizeOk(srcW, srcH) || h.width <= 0) {
    Warn("stretched bitmap of an unusable size skipped");
    return;
  }
  double savedExtX = extX_, savedExtY = extY_, savedSx = sx_, savedSy = sy_;
  // With the window extent still 1 x 1, the target size itself serves as the window. The change
  // lasts just for the four conversions below, after which extents and scale are put back.
  bool extentFromDest = stretchDib && extX_ == 1 && extY_ == 1 && wd != 0 && hd != 0;
  if (extentFromDest) extX_ = wd, extY_ = hd, RecomputeScale();
  int X0 = X(xd), Y0 = Y(yd), Wt = LenX(wd), Ht = LenY(hd);
  if (extentFromDest) extX_ = savedExtX, extY_ = savedExtY, sx_ = savedSx, sy_ = savedSy;

  // Without a separate pixel span, plain rows are looked for at the end of the record, but RLE
  // data, which is read forwards, right behind the colour table.
  std::span<const std::uint8_t> rows = bits ? *bits : record;
  std::span<const std::uint8_t> rle = bits ? *bits : dib.subspan(h.bitsOffset);
  MfBitmap bmp;
  if (!DecodeStretched(dib, h, rows, rle, srcW, srcH, stretchDib, allowBitfields, bmp)) {
    Warn("stretched bitmap whose pixels do not fit its record skipped");
    return;
  }
  std::uint16_t bitmapId = OutputBitmap(bmp, stretchDib);
  OutputBitmapRect(bitmapId, X0, Y0, Wt, Ht, srcW, srcH);
}

void MetafilePainter::OutputBitmapRect(std::uint16_t bitmapId, int x, int y, int w, int h, long long srcW,
                                     long long srcH) {
  auto shape = std::make_unique<SwfDefineShape>(SwfRect(0, 0, w, h));
  shape->AddFillStyle(
      std::make_unique<SwfBitmapFill>(false, 0xFFFF, SwfMatrix(true, 0xA0000, 0xA0000, false, 0, 0, 0, 0)));
  // SWF matrices hold scales as 16.16 fixed point: a width of 2000 for 100 source pixels is a
  // factor of 20, stored as 1310720. The clamp keeps the cast within 32 bits. Dividing by the
  // source width, not the padded one, leaves the padding columns outside the rectangle.
  auto scaleX =
      static_cast<std::int32_t>(std::clamp(std::floor(static_cast<double>(w) / srcW * 65536), -1e9, 1e9));
  auto scaleY =
      static_cast<std::int32_t>(std::clamp(std::floor(static_cast<double>(h) / srcH * 65536), -1e9, 1e9));
  // The index returned here, not that of the fill added before it, is what the figure is painted
  // with.
  std::uint32_t fill = shape->AddFillStyle(
      std::make_unique<SwfBitmapFill>(false, bitmapId, SwfMatrix(true, scaleX, scaleY, false, 0, 0, x, y)));
  shape->FinishStyles();
  MfFigure f;
  f.startX = x, f.startY = y;
  // Four relative edges that add up to zero, so the outline returns to its start.
  f.pieces = {{false, w, 0, 0, 0}, {false, 0, h, 0, 0}, {false, -w, 0, 0, 0}, {false, 0, -h, 0, 0}};
  AddFigureRecords(*shape, f, true, fill, 0);
  // Only the fill is set here: no line style exists.
  shape->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  std::uint16_t id = shape->GetCharacterID();
  Emit(std::move(shape));
  Place(id, true, 0, std::nullopt);
}

// Tells whether a bitmap is to be drawn; other operations than kSrcInvert always are and leave the
// counters alone. For kSrcInvert in records 10, 11 and 15 the answers are false, false and true,
// with the count going 1, 2, 1.
bool MetafilePainter::StretchDibRunDraws(std::uint32_t rop, int recordNumber) {
  if (rop != kSrcInvert) return true;
  bool follows = recordNumber == lastSrcInvertRecord_ + 1;
  // Noted on each kSrcInvert record, drawn or not, so "follows" means directly after the previous
  // one.
  lastSrcInvertRecord_ = recordNumber;
  if (srcInvertCount_ == 0) {
    srcInvertCount_ = 1;
    return false;
  }
  if (follows) {
    ++srcInvertCount_;
    return false;
  }
  // A record that does not follow directly uses up one of those held back, and is drawn.
  --srcInvertCount_;
  return true;
}
