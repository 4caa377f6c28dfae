// The two bitmap kinds of a picture: lossless (colour-mapped or 32-bit) and
// JPEG (the picture's own file or a new encoding, with an alpha plane).
#include <map>
#include <stdexcept>

#include "converter/media/BLIPData.h"
#include "converter/swf/SwfDeflate.h"
#include "platform/base/ByteOrder.h"
#include "platform/imaging/Codecs.h"

namespace img = platform::imaging;

namespace {

constexpr int kDefaultJpegQuality = 75;

// Decides the colour table of a colour-mapped picture (or that it must take
// the 32-bit path after all).
ColourMapPlan PlanPalette(const img::Image& image, bool wantsAlpha) {
  ColourMapPlan p;
  p.entries = image.Palette();
  bool entry255Used = false;
  if (p.entries.size() == 256)
    for (std::uint32_t px : image.Pixels())
      if (px == p.entries[255]) entry255Used = true;
  p.entries.resize(256, 0);
  int w = image.Width();
  if (w % 4 != 0) {
    p.rowLength = (w + 3) / 4 * 4;
    if (entry255Used) {
      p.use32Bit = true;
      return p;
    }
    p.alpha = true;
    p.entries[255] = 0;  // the padding columns are see-through
  } else {
    p.rowLength = w;
    p.alpha = wantsAlpha;
  }
  return p;
}

bool SameEntry(std::uint32_t a, std::uint32_t b, bool alpha) {
  return alpha ? a == b : (a & 0xFFFFFF) == (b & 0xFFFFFF);
}

std::vector<std::uint8_t> ZlibCompress(const std::vector<std::uint8_t>& in) {
  try {
    return SwfZlibCompress(in);
  } catch (const std::runtime_error&) {
    return {};
  }
}

// Index of the first of entries 0..254 equal to the colour (255 for none);
// each colour is searched once.
class IndexFinder {
public:
  IndexFinder(const std::vector<std::uint32_t>& entries, bool alpha) : entries_(entries), alpha_(alpha) {}
  std::uint8_t operator()(std::uint32_t colour) {
    auto it = found_.find(colour);
    if (it != found_.end()) return it->second;
    std::uint8_t index = 255;
    for (int i = 0; i < 255; ++i)
      if (SameEntry(entries_[i], colour, alpha_)) {
        index = static_cast<std::uint8_t>(i);
        break;
      }
    found_.emplace(colour, index);
    return index;
  }

private:
  const std::vector<std::uint32_t>& entries_;
  bool alpha_;
  std::map<std::uint32_t, std::uint8_t> found_;
};

}  // namespace

LosslessBitmapData BLIPData::MakeColourMapped(ColourMapPlan& p) const {
  const img::Image& image = Pixels();
  LosslessBitmapData out;
  out.format = 3;
  out.alpha = p.alpha;
  out.width = p.rowLength;
  out.height = image.Height();
  out.colourCount = 256;
  IndexFinder indexOf(p.entries, p.alpha);
  out.pixels.reserve(static_cast<std::size_t>(p.rowLength) * image.Height());
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < p.rowLength; ++x) {
      std::uint32_t c = 0;
      // Padding columns (and unreadable pixels) take the see-through entry.
      out.pixels.push_back(x < image.Width() && image.GetPixel(x, y, c) ? indexOf(c) : 255);
    }
  for (std::uint32_t& e : p.entries)
    // An entry of the transparent colour, or one fully see-through, becomes
    // transparent black.
    if (IsTransparent(e) || (p.alpha && img::AlphaOf(e) == 0)) e = 0;
  for (std::uint32_t e : p.entries) {
    out.colourTable.insert(out.colourTable.end(), {img::RedOf(e), img::GreenOf(e), img::BlueOf(e)});
    if (p.alpha) out.colourTable.push_back(img::AlphaOf(e));
  }
  return out;
}

LosslessBitmapData BLIPData::Make32Bit() const {
  const img::Image& image = Pixels();
  LosslessBitmapData out;
  out.format = 5;
  out.alpha = WantsAlpha();
  out.width = image.Width();
  out.height = image.Height();
  // Every pixel of the picture is readable: the picture's own pixels, row
  // by row.
  const std::vector<std::uint32_t>& pixels = image.Pixels();
  out.pixels.resize(pixels.size() * 4);
  std::uint8_t* p = out.pixels.data();
  for (std::uint32_t c : pixels) {
    if (IsTransparent(c)) {
      p[0] = p[1] = p[2] = p[3] = 0;
    } else {
      unsigned a = img::AlphaOf(c);
      p[0] = out.alpha ? static_cast<std::uint8_t>(a) : 0;
      p[1] = static_cast<std::uint8_t>(img::RedOf(c) * a / 256);
      p[2] = static_cast<std::uint8_t>(img::GreenOf(c) * a / 256);
      p[3] = static_cast<std::uint8_t>(img::BlueOf(c) * a / 256);
    }
    p += 4;
  }
  return out;
}

std::optional<LosslessBitmapData> BLIPData::MakeLosslessData() const {
  if (!loaded_) return std::nullopt;
  if (img::IsIndexed(facts_.format)) {
    ColourMapPlan p = PlanPalette(Pixels(), WantsAlpha());
    if (!p.use32Bit) return MakeColourMapped(p);
  }
  return Make32Bit();
}

bool BLIPData::IsProgressiveJpeg(std::span<const std::uint8_t> d) {
  std::size_t pos = 0;
  while (pos + 2 <= d.size()) {
    unsigned marker = platform::base::Be16(d.data() + pos);
    pos += 2;
    switch (marker) {
      case 0xFFC0:
      case 0xFFC1:
      case 0xFFC3:
      case 0xFFC5:
      case 0xFFC7:
      case 0xFFC8:
      case 0xFFC9:
      case 0xFFCB:
      case 0xFFCD:
      case 0xFFCF:
      case 0xFFD9:
        return false;
      case 0xFFC2:
      case 0xFFC6:
      case 0xFFCA:
      case 0xFFCE:
        return true;
      default:
        break;
    }
    if (marker >= 0xFFD0 && marker <= 0xFFD8) continue;  // no length
    if (pos + 2 > d.size()) return false;
    std::size_t len = platform::base::Be16(d.data() + pos);
    pos += len;  // the length counts its own two bytes
  }
  return false;
}

std::optional<JpegBitmapData> BLIPData::MakeJpegData(int quality) const {
  if (!loaded_) return std::nullopt;
  bool ownJpeg = blipType_ == kBlipJpeg || blipType_ == kBlipJpeg2;
  // A damaged file is written again from the pixels it gave: a player
  // need not read the damage as leniently as the decoder here did.
  bool reencode = !ownJpeg || quality != -1 || pixelsChanged_ || IsProgressiveJpeg(bytes_) ||
                  !facts_.damage.empty();
  JpegBitmapData out;
  if (reencode) {
    int q = quality >= 0 && quality <= 100 ? quality : kDefaultJpegQuality;
    try {
      out.jpeg = img::EncodeJpeg(Pixels(), q);
    } catch (const img::ImagingError& e) {
      LogUndecodable(e.what());
      return std::nullopt;
    }
  } else {
    out.jpeg = bytes_;
  }
  if (out.jpeg.empty()) return std::nullopt;
  if (!WantsAlpha()) return out;
  std::vector<std::uint8_t> plane;
  const img::Image& image = Pixels();
  plane.reserve(static_cast<std::size_t>(image.Width()) * image.Height());
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      std::uint32_t c = 0xFF000000u;
      image.GetPixel(x, y, c);
      plane.push_back(IsTransparent(c) ? 0 : img::AlphaOf(c));
    }
  out.hasAlpha = true;
  out.alphaPlane = ZlibCompress(plane);
  if (out.alphaPlane.empty()) return std::nullopt;
  return out;
}
