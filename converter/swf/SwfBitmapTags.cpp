/*
 * Writes bitmap characters as SWF tags: each Write builds a body that starts with the character id
 * and hands it to Emit under the matching tag code. JPEG data is kept as given and gets its extra
 * markers only while being written. Lossless pictures are checked and compressed once by Pack, and
 * the shared result is copied into the body of each tag that uses it.
 */
#include "converter/swf/SwfBitmapTags.h"

#include "converter/swf/SwfDeflate.h"

#include <stdexcept>
#include <string>

namespace {

// Both JPEG tags put these arrays around the image; their 4 + 2 bytes are the 6 added to the
// length in DefineBitsJPEG3.
const std::uint8_t kEndOfImage[] = {0xFF, 0xD9};
const std::uint8_t kErroneousHeader[] = {0xFF, 0xD9, 0xFF, 0xD8};  // what players expect first
// Up to this format a pixel is an index of 1, 2, 4 or 8 bits into the colour table.
constexpr int kColourMappedMaxFormat = 3;

}  // namespace

SwfDefineBitsJPEG2::SwfDefineBitsJPEG2(std::vector<std::uint8_t> jpeg, bool hasId, std::uint16_t id)
    : SwfCharacterTag(hasId, id), jpeg_(std::move(jpeg)) {}

void SwfDefineBitsJPEG2::Write(SwfStream& out) const {
  SwfStream body;
  body.WriteUI16(id_);
  body.WriteBytes(kErroneousHeader, sizeof kErroneousHeader);
  body.AddDataBlock(jpeg_.data(), jpeg_.size());
  body.WriteBytes(kEndOfImage, sizeof kEndOfImage);
  Emit(out, SwfTagCode::DefineBitsJPEG2, body);
}

SwfDefineBitsJPEG3::SwfDefineBitsJPEG3(std::vector<std::uint8_t> jpeg, std::vector<std::uint8_t> alpha,
                                       bool hasId, std::uint16_t id)
    : SwfCharacterTag(hasId, id), jpeg_(std::move(jpeg)), alpha_(std::move(alpha)) {}

void SwfDefineBitsJPEG3::Write(SwfStream& out) const {
  SwfStream body;
  body.WriteUI16(id_);
  // Tells the reader where the alpha data begins, as nothing else separates it from the JPEG: a
  // 1000-byte image gives 1006. It must match the bytes written between this field and the alpha
  // block.
  body.WriteUI32(static_cast<std::uint32_t>(jpeg_.size() + 6));
  body.WriteBytes(kErroneousHeader, sizeof kErroneousHeader);
  body.AddDataBlock(jpeg_.data(), jpeg_.size());
  body.WriteBytes(kEndOfImage, sizeof kEndOfImage);
  // Written as it stands, so the caller must have compressed it already.
  body.AddDataBlock(alpha_.data(), alpha_.size());
  Emit(out, SwfTagCode::DefineBitsJPEG3, body);
}

SwfLosslessBitmap::Packed SwfLosslessBitmap::Pack(bool alpha, std::uint8_t format, std::uint16_t width,
                                                  std::uint16_t height, int colorCount,
                                                  std::span<const std::uint8_t> colorTable,
                                                  std::span<const std::uint8_t> pixels) {
  // Comes before the size arithmetic, where a negative count would turn into a huge unsigned
  // number.
  if (colorCount < 0 || format > 5)
    throw std::invalid_argument("lossless bitmap: bad format " + std::to_string(format) +
                                " or colour count " + std::to_string(colorCount));
  std::size_t tableSize = static_cast<std::size_t>(colorCount) * (alpha ? 4 : 3);
  // Starting from a size_t keeps the product out of int. Format 3 at 8x4 gives 8 * 32 = 256 bits,
  // so 32 bytes; a part of a byte is rounded up.
  std::size_t pixelBits = (std::size_t{1} << format) * width * height;
  std::size_t pixelSize = (pixelBits + 7) / 8;
  if (colorTable.size() < tableSize || pixels.size() < pixelSize)
    throw std::invalid_argument("lossless bitmap: " + std::to_string(width) + "x" + std::to_string(height) +
                                " needs " + std::to_string(pixelSize) + " pixel bytes, given " +
                                std::to_string(pixels.size()));
  std::vector<std::uint8_t> raw;
  raw.reserve(tableSize + pixelSize);
  // Table and pixels form one zlib stream, table first. Input beyond the computed sizes is left
  // out.
  raw.insert(raw.end(), colorTable.begin(), colorTable.begin() + static_cast<std::ptrdiff_t>(tableSize));
  raw.insert(raw.end(), pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(pixelSize));
  return std::make_shared<const std::vector<std::uint8_t>>(SwfZlibCompress(raw));
}

// Nothing is checked against the packed data, so it must come from the same alpha, format, size
// and colour count. Null becomes an empty vector, so that data_ can always be dereferenced.
SwfLosslessBitmap::SwfLosslessBitmap(bool alpha, std::uint8_t format, std::uint16_t width,
                                     std::uint16_t height, int colorCount, Packed data, bool hasId,
                                     std::uint16_t id)
    : SwfCharacterTag(hasId, id),
      alpha_(alpha),
      format_(format),
      width_(width),
      height_(height),
      colorCount_(colorCount),
      data_(data ? std::move(data) : std::make_shared<const std::vector<std::uint8_t>>()) {}

void SwfLosslessBitmap::Write(SwfStream& out) const {
  SwfStream body;
  body.WriteUI16(id_);
  body.WriteUI8(format_);
  body.WriteUI16(width_);
  body.WriteUI16(height_);
  // The field holds the count less one, so 256 colours fit in a byte as 255. Formats 4 and 5 have
  // no such field.
  if (format_ <= kColourMappedMaxFormat) body.WriteUI8(static_cast<std::uint32_t>(colorCount_ - 1));
  body.AddDataBlock(data_->data(), data_->size());
  Emit(out, alpha_ ? SwfTagCode::DefineBitsLossless2 : SwfTagCode::DefineBitsLossless, body);
}
