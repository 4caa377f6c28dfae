/*
 * Loads a picture from a file or a record, decodes it to pixels and changes those pixels in place.
 * The constructors keep the raw bytes in bytes_ and pass them to Decode, which fills image_ or
 * logs the failure and leaves it null; later operations test image_ first. Metafiles bypass Decode
 * and are drawn by ResizeImage. A transparent colour must be set before ConvertToGrayscale if the
 * conversion is to clear its pixels. Changes to the pixels are recorded in pixelsChanged_.
 */
#include "converter/media/BLIPData.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "converter/base/ConversionLog.h"
#include "converter/base/LogText.h"
#include "converter/base/WException.h"
#include "platform/base/ByteOrder.h"
#include "platform/imaging/Codecs.h"
#include "platform/imaging/Resample.h"
#include "shared/TextConversion.h"

using platform::base::Be32;

namespace img = platform::imaging;

namespace {

bool IsMetafile(std::uint16_t type) {
  return type == kBlipWmf || type == kBlipWmf2 || type == kBlipEmf || type == kBlipEmf2;
}
bool IsDib(std::uint16_t type) { return type == kBlipDib || type == kBlipDib2; }
bool IsPng(std::uint16_t type) { return type == kBlipPng || type == kBlipPng2; }

// One set of limits shared by all pictures, created on first use. It is returned by reference so
// that SetPictureLimits can assign through it.
platform::imaging::Limits& PictureLimits() {
  static platform::imaging::Limits limits;
  return limits;
}

}  // namespace

std::span<const std::uint8_t> BlipPictureBytes(std::uint16_t recInstance,
                                               std::span<const std::uint8_t> body) {
  // Instances with the low bit set carry a second 16-byte id (the odd JPEG
  // instance 0x46B as well as 0x6E3 and the rest).
  bool twoIds = (recInstance & 1) != 0;
  std::size_t header = twoIds ? 32 : 16;
  // A bitmap has one tag byte here and a metafile 34 bytes. So PNG 0x6E1 skips 32 + 1 = 33 bytes
  // and WMF 0x216 skips 16 + 34 = 50.
  header += IsMetafile(static_cast<std::uint16_t>(recInstance & ~1u)) ? 34 : 1;
  if (body.size() < header) return {};
  return body.subspan(header);
}

std::unique_ptr<BLIPData> BLIPData::FromRecordBody(std::span<const std::uint8_t> body,
                                                   std::uint16_t recInstance) {
  auto bytes = BlipPictureBytes(recInstance, body);
  return std::make_unique<BLIPData>(bytes.data(), bytes.size(), recInstance);
}

BLIPData::BLIPData(const std::u16string& fileName, std::uint16_t blipType)
    : fileName_(fileName), blipType_(blipType) {
  if (IsMetafile(blipType)) {
    LoadMetafileFile();
    return;
  }
  try {
    bytes_ = img::ReadFileBytes(WideToUtf8(fileName));
  } catch (const img::ImagingError& e) {
    LogUndecodable(e.what());
    return;
  }
  // PNG chunks are not walked on this path, so a picture loaded from a file reports no embedded
  // GIF.
  Decode(bytes_);
}

BLIPData::BLIPData(const std::uint8_t* bytes, std::size_t count, std::uint16_t blipType)
    : blipType_(blipType) {
  if (bytes && count) bytes_.assign(bytes, bytes + count);
  // The walk needs only bytes_, so an embedded GIF is found even when the PNG itself cannot be
  // decoded.
  if (IsPng(blipType)) WalkPngChunks();
  // Metafile bytes are kept but metafile_ stays empty, so IsLoaded is false for an object made
  // this way.
  if (!IsMetafile(blipType)) Decode(bytes_);
}

void BLIPData::SetPictureLimits(const platform::imaging::Limits& limits) { PictureLimits() = limits; }
platform::imaging::Limits BLIPData::GetPictureLimits() { return PictureLimits(); }

void BLIPData::Decode(std::span<const std::uint8_t> bytes) {
  try {
    // A DIB record normally lacks the BMP file header, hence its own decoder. If the header is
    // there, the bytes go to the general decoder like the other types.
    if (IsDib(blipType_) && img::SniffKind(bytes) != img::FileKind::Bmp)
      image_ = img::DecodeDib(bytes, PictureLimits());
    else
      image_ = img::DecodeImage(bytes, PictureLimits());
  } catch (const std::exception& e) {  // ImagingError, or no memory
    image_.reset();
    LogUndecodable(e.what());
    return;
  }
  if (image_ && !image_->Damage().empty()) LogDamaged(image_->Damage());
}

// A damaged picture that still gave its pixels is shown; the log says so
// once per picture and run, however many shapes load it.
void BLIPData::LogDamaged(const std::string& reason) const {
  ConversionLog* log = GetConversionLog();
  if (!log) return;
  static const ConversionLog* loggedFor = nullptr;
  static std::set<std::uint32_t> logged;
  // The log's address stands for the run: a different log empties the set, so the pictures are
  // reported again.
  if (loggedFor != log) logged.clear(), loggedFor = log;
  // The checksum of the raw bytes identifies the picture, so copies held by different objects
  // count as one.
  const std::uint32_t sum = std::uint32_t(crc32(0, bytes_.data(), uInt(bytes_.size())));
  if (!logged.insert(sum).second) return;
  char type[16];
  std::snprintf(type, sizeof type, "0x%X", blipType_);
  const std::string name = fileName_.empty() ? "" : Utf16ToUtf8(fileName_) + " ";
  const std::string text =
      "Picture " + name + "(BLIP type " + type + ") is damaged and shown as far as it can be read: " + reason;
  // The text is escaped here as a whole, so the name above must stay plain or it would be escaped
  // twice. AddWarning receives the unescaped text.
  log->Debug("Warning: " + HtmlEscape(text), 0);
  log->AddWarning("Picture", text);
}

// Has no check for repeats, unlike LogDamaged: each object that fails adds its own entry.
void BLIPData::LogUndecodable(const std::string& reason) const {
  ConversionLog* log = GetConversionLog();
  if (!log) return;
  char type[16];
  std::snprintf(type, sizeof type, "0x%X", blipType_);
  const std::string name = fileName_.empty() ? "" : HtmlEscape(Utf16ToUtf8(fileName_)) + " ";
  log->Error(
      "Picture " + name + "(BLIP type " + type + ") cannot be read and is left out: " + HtmlEscape(reason),
      ConversionLog::kSeverityMinor);
}

// PowerPoint keeps the GIF a PNG picture was made from in an "msOG" chunk.
void BLIPData::WalkPngChunks() {
  // Skips the 8-byte PNG signature. Each chunk is then a 4-byte big-endian length, a 4-byte type,
  // the data and a 4-byte checksum.
  std::size_t pos = 8;
  while (pos + 8 <= bytes_.size()) {
    std::uint32_t len = Be32(&bytes_[pos]);
    const char* type = reinterpret_cast<const char*>(&bytes_[pos + 4]);
    std::size_t data = pos + 8;
    // The loop condition keeps data within the size, so the subtraction cannot wrap, whereas
    // adding a huge len to data might on a 32-bit build.
    if (len > bytes_.size() - data) return;  // a chunk running past the end ends the walk
    if (std::memcmp(type, "IEND", 4) == 0) return;
    if (std::memcmp(type, "msOG", 4) == 0) {
      const std::uint8_t* begin = &bytes_[data];
      const std::uint8_t* end = begin + len;
      static const std::uint8_t gif[] = {'G', 'I', 'F'};
      // The GIF need not start the chunk, so its signature is searched for. A chunk without one is
      // passed over and the walk goes on.
      const std::uint8_t* at = std::search(begin, end, gif, gif + 3);
      if (at != end) {
        embeddedGifOffset_ = static_cast<std::size_t>(at - bytes_.data());
        embeddedGifSize_ = static_cast<std::size_t>(end - at);
        hasEmbeddedGif_ = true;
        return;
      }
    }
    // The 4 skips the checksum, which is not verified. A first chunk of 13 bytes has its data at
    // 16, so the next starts at 33.
    pos = data + len + 4;
  }
}

bool BLIPData::MatchesColor(std::uint32_t pixel, std::uint32_t colour) {
  double dr = double(img::RedOf(pixel)) - img::RedOf(colour);
  double dg = double(img::GreenOf(pixel)) - img::GreenOf(colour);
  double db = double(img::BlueOf(pixel)) - img::BlueOf(colour);
  // Alpha plays no part. A difference of 8 in all three channels gives exactly 8 and matches; in a
  // single channel 13 matches (7.5) but 14 does not (8.08).
  return std::sqrt((dr * dr + dg * dg + db * db) / 3.0) <= 8.0;
}

void BLIPData::SetTransparentColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  transparent_ = 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

void BLIPData::ConvertToGrayscale(bool blackAndWhite, int brightness, int contrast) {
  // A picture that is already grey is left untouched: brightness, contrast and black-and-white are
  // not applied, and its transparent colour stays set.
  if (!image_ || image_->IsGrey()) return;
  double b = brightness;
  // The middle level that contrast pivots on: 127.5 at brightness 0, 255 at 32767.
  double m = (b / 32767.0 + 1.0) * 127.5;
  for (int y = 0; y < image_->Height(); ++y)
    for (int x = 0; x < image_->Width(); ++x) {
      std::uint32_t c = 0;
      image_->GetPixel(x, y, c);
      // Tested on the original colour, which is lost once the pixel is grey.
      if (IsTransparent(c)) {
        image_->SetPixel(x, y, 0);
        continue;
      }
      double lum = 0.299 * img::RedOf(c) + 0.587 * img::GreenOf(c) + 0.114 * img::BlueOf(c);
      // Contrast 65536 leaves the distance from the middle unchanged and 0 flattens everything to
      // it. With brightness 0, contrast 32768 and luminance 200, the result is 127.5 + 72.5 / 2 =
      // 163.75, stored as 163.
      double v = m + (lum + b * 0.007782219916379284 - m) * contrast / 65536.0;
      v = v < 0 ? 0 : v > 255 ? 255 : v;
      if (blackAndWhite) v = v > 127 ? 255 : 0;
      auto g = static_cast<std::uint8_t>(v);
      image_->SetPixel(x, y, img::Argb(img::AlphaOf(c), g, g, g));
    }
  // If kept, the colour would be compared with the new greys: 128,128,128 would also match greys
  // from 120 to 136.
  transparent_.reset();  // matching pixels are transparent already
  pixelsChanged_ = true;
}

void BLIPData::ResizeImage(int width, int height, bool useThumbnail) {
  if (!metafile_.empty()) {
    DrawMetafile(width, height);
    return;
  }
  if (!image_) return;
  try {
    // The new image is complete before it replaces the old, so a failure leaves the picture and
    // its flags as they were. A second resize starts from the already resized pixels.
    image_ = useThumbnail ? img::Thumbnail(*image_, width, height) : img::ResizeBox(*image_, width, height);
  } catch (...) {
    throw WException(kSystemErrorMessage, "", "BLIPData::ResizeImage", 0);
  }
  resized_ = true;
  pixelsChanged_ = true;
}

int BLIPData::FindEncoderClsid(const std::u16string& mimeType) {
  static const char16_t* kEncoders[] = {u"image/jpeg", u"image/png", u"image/gif"};
  // The match is exact, including case, and the bound 3 must follow the length of the table.
  for (int i = 0; i < 3; ++i)
    if (mimeType == kEncoders[i]) return i;
  return -1;
}

int BLIPData::ChooseKind(int kind) const {
  // Takes precedence over the requested kind: 15 x 17 = 255 pixels gives JPEG even for kind 1,
  // while 16 x 16 = 256 does not. The product is widened so that large sizes cannot overflow.
  if (image_ && static_cast<long long>(image_->Width()) * image_->Height() < 256) return 2;
  if (kind == 1 || kind == 2) return kind;
  return blipType_ == kBlipJpeg || blipType_ == kBlipJpeg2 ? 2 : 1;
}
