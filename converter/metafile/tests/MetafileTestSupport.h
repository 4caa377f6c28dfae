// Test side of the metafile interpreter: a small record writer for WMF and
// EMF pictures, and a reader of the SWF tags the interpreter makes (shapes
// with their styles and records, placements, texts, fonts and bitmaps).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "converter/metafile/MetafilePainter.h"
#include "converter/metafile/MetafileVector.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfStream.h"
#include "converter/swf/tests/SwfTagReader.h"
#include "platform/base/ByteOrder.h"

namespace mftest {

using Bytes = std::vector<std::uint8_t>;

using platform::base::Put16;
using platform::base::Put32;

// WMF records: function and 16-bit parameters (or raw parameter bytes).
class WmfWriter {
public:
  explicit WmfWriter(int objects = 8) : objects_(objects) {}
  WmfWriter& Rec(std::uint16_t fn, std::initializer_list<int> words) {
    Bytes p;
    for (int w : words) Put16(p, w);
    return Raw(fn, p);
  }
  WmfWriter& Raw(std::uint16_t fn, Bytes params) {
    if (params.size() % 2) params.push_back(0);
    Put32(records_, static_cast<std::uint32_t>(3 + params.size() / 2));
    Put16(records_, fn);
    records_.insert(records_.end(), params.begin(), params.end());
    maxRecord_ = std::max<std::size_t>(maxRecord_, 3 + params.size() / 2);
    return *this;
  }
  // The picture: standard header, records, end record.
  Bytes Build() const {
    Bytes b;
    Put16(b, 1), Put16(b, 9), Put16(b, 0x300);
    Put32(b, static_cast<std::uint32_t>(9 + records_.size() / 2 + 3));
    Put16(b, objects_);
    Put32(b, static_cast<std::uint32_t>(maxRecord_));
    Put16(b, 0);
    b.insert(b.end(), records_.begin(), records_.end());
    Put32(b, 3), Put16(b, 0);
    return b;
  }

private:
  int objects_;
  std::size_t maxRecord_ = 3;
  Bytes records_;
};

// A font record (META_CREATEFONTINDIRECT) body.
inline Bytes WmfFont(int height, int escapement, int weight, int charSet, const std::string& face) {
  Bytes p;
  Put16(p, height), Put16(p, 0), Put16(p, escapement), Put16(p, escapement), Put16(p, weight);
  for (int v : {0, 0, 0, charSet, 0, 0, 0, 0}) p.push_back(static_cast<std::uint8_t>(v));
  for (char c : face) p.push_back(static_cast<std::uint8_t>(c));
  p.push_back(0);
  return p;
}

// A BITMAPINFOHEADER with colours (BGR order given as RGB triples) and bits.
inline Bytes Dib(int w, int h, int bpp, int compression, const std::vector<std::uint32_t>& rgb,
                 const Bytes& bits) {
  Bytes b;
  Put32(b, 40), Put32(b, static_cast<std::uint32_t>(w)), Put32(b, static_cast<std::uint32_t>(h));
  Put16(b, 1), Put16(b, bpp), Put32(b, static_cast<std::uint32_t>(compression));
  Put32(b, static_cast<std::uint32_t>(bits.size())), Put32(b, 0), Put32(b, 0);
  Put32(b, static_cast<std::uint32_t>(rgb.size())), Put32(b, 0);
  for (std::uint32_t c : rgb) Put32(b, c & 0xFFFFFF);
  b.insert(b.end(), bits.begin(), bits.end());
  return b;
}

// EMF records: type and 32-bit parameters (or raw bytes).
class EmfWriter {
public:
  EmfWriter& Rec(std::uint32_t type, std::initializer_list<std::int64_t> values) {
    Bytes p;
    for (auto v : values) Put32(p, static_cast<std::uint32_t>(v));
    return Raw(type, p);
  }
  EmfWriter& Raw(std::uint32_t type, Bytes params) {
    while (params.size() % 4) params.push_back(0);
    Put32(records_, type);
    Put32(records_, static_cast<std::uint32_t>(8 + params.size()));
    records_.insert(records_.end(), params.begin(), params.end());
    return *this;
  }
  // Frame (0.01 mm) of 0,0 to 10000 x 10000 on a device of 1000 x 1000
  // pixels and 100 x 100 mm: 10 pixels per millimetre.
  Bytes Build(int handles = 8) const {
    Bytes b;
    Put32(b, 1), Put32(b, 108);
    for (int v : {0, 0, 999, 999, 0, 0, 10000, 10000}) Put32(b, static_cast<std::uint32_t>(v));
    Put32(b, 0x464D4520), Put32(b, 0x10000), Put32(b, 0), Put32(b, 0);
    Put16(b, handles), Put16(b, 0);
    Put32(b, 0), Put32(b, 0), Put32(b, 0);
    for (int v : {1000, 1000, 100, 100}) Put32(b, static_cast<std::uint32_t>(v));
    b.resize(108);
    b.insert(b.end(), records_.begin(), records_.end());
    Put32(b, 14), Put32(b, 20), Put32(b, 0), Put32(b, 16), Put32(b, 20);
    return b;
  }

private:
  Bytes records_;
};

// ---- reading what was made

using namespace swfread;

// One conversion with its characters and placements read back.
struct Result {
  std::unique_ptr<SwfDefineSprite> sprite;
  std::vector<Shape> shapes;  // in the order they were made (frame clip last but one or last)
  std::vector<Place> places;
  std::vector<Text> texts;
  std::vector<int> fontGlyphCounts;
  std::vector<std::string> fontInfoNames;
  std::vector<std::u16string> fontInfoCodes;
  std::vector<Bitmap> bitmaps;

  const Shape* ShapeById(int id) const {
    for (auto& s : shapes)
      if (s.id == id) return &s;
    return nullptr;
  }
};

inline MetafileParams Frame(float w = 500, float h = 500) {
  MetafileParams p;
  p.x0 = 0, p.x1 = w, p.y0 = 0, p.y1 = h;  // points: W = w x 20 twips
  return p;
}

inline Result Read(std::unique_ptr<SwfDefineSprite> sprite, SwfMovie& movie) {
  Result res;
  res.sprite = std::move(sprite);
  for (const auto& tag : movie.Tags()) {
    for (auto& [code, body] : SplitTags(TagBytes(*tag))) {
      if (code == 2 || code == 32)
        res.shapes.push_back(ReadShape(body, code == 32));
      else if (code == 33)
        res.texts.push_back(ReadText(body));
      else if (code == 20 || code == 36)
        res.bitmaps.push_back(ReadBitmap(code, body));
      else if (code == 48)
        res.fontGlyphCounts.push_back(Le16(body.data() + body[4] + 5));
      else if (code == 62) {
        res.fontInfoNames.emplace_back(body.begin() + 3, body.begin() + 3 + body[2]);
        std::u16string codes;
        for (std::size_t i = 3 + body[2] + 2; i + 1 < body.size(); i += 2)
          codes += static_cast<char16_t>(Le16(body.data() + i));
        res.fontInfoCodes.push_back(codes);
      }
    }
  }
  if (res.sprite) {
    Bytes b = TagBytes(*res.sprite);
    std::size_t header = (b[0] & 0x3F) == 0x3F ? 6 : 2;
    for (auto& [code, body] : SplitTags(b, header + 4))
      if (code == 26) res.places.push_back(ReadPlace(body));
  }
  return res;
}

inline Result RunWmf(const Bytes& wmf, MetafileParams p = Frame()) {
  SwfMovie movie;
  p.movie = &movie;
  auto sprite = ConvertWmfToSwf(wmf, 0, p);
  return Read(std::move(sprite), movie);
}

inline Result RunEmf(const Bytes& emf, MetafileParams p = Frame()) {
  SwfMovie movie;
  p.movie = &movie;
  auto sprite = ConvertEmfToSwf(emf, p);
  return Read(std::move(sprite), movie);
}

}  // namespace mftest
