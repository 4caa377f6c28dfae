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
#include "shared/SwfBitReader.h"

namespace mftest {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, static_cast<int>(v & 0xFFFF));
  Put16(b, static_cast<int>(v >> 16));
}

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
  for (std::uint32_t c : rgb) {
    b.push_back(static_cast<std::uint8_t>(c)), b.push_back(static_cast<std::uint8_t>(c >> 8));
    b.push_back(static_cast<std::uint8_t>(c >> 16)), b.push_back(0);
  }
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

// The shared SWF bit reader, throwing once a field runs past the tag.
class BitReader {
public:
  explicit BitReader(const Bytes& b, std::size_t pos = 0) : r_(b, pos) {}
  std::uint32_t UB(int n) { return Checked(r_.UB(unsigned(n))); }
  std::int32_t SB(int n) { return Checked(r_.SB(unsigned(n))); }
  void Align() { r_.Align(); }
  std::uint32_t U8() { return Checked(r_.U8()); }
  std::uint32_t U16() { return Checked(r_.U16()); }
  std::size_t Pos() const { return r_.Pos(); }

private:
  template <class T>
  T Checked(T v) const {
    if (r_.Overrun()) throw std::runtime_error("read past the tag");
    return v;
  }
  SwfBitReader r_;
};

struct Matrix {
  bool hasScale = false, hasRotate = false;
  std::int32_t sx = 65536, sy = 65536, r0 = 0, r1 = 0, tx = 0, ty = 0;
};

inline Matrix ReadMatrix(BitReader& r) {
  Matrix m;
  r.Align();
  if ((m.hasScale = r.UB(1))) {
    int n = static_cast<int>(r.UB(5));
    m.sx = r.SB(n), m.sy = r.SB(n);
  }
  if ((m.hasRotate = r.UB(1))) {
    int n = static_cast<int>(r.UB(5));
    m.r0 = r.SB(n), m.r1 = r.SB(n);
  }
  int n = static_cast<int>(r.UB(5));
  m.tx = r.SB(n), m.ty = r.SB(n);
  r.Align();
  return m;
}

struct Fill {
  int type = 0;
  std::uint8_t r = 0, g = 0, b = 0;
  int bitmapId = 0;
  Matrix matrix;
};
struct Line {
  int width = 0;
  std::uint8_t r = 0, g = 0, b = 0;
};
// One shape record: 's' style change, 'l' straight edge, 'c' curve.
struct Record {
  char kind;
  bool moves = false;
  int x = 0, y = 0;                       // move-to, or edge delta / control delta
  int ax = 0, ay = 0;                     // curve anchor delta
  int fill0 = -1, fill1 = -1, line = -1;  // -1: not set by the record
};
struct Shape {
  int id = 0;
  std::vector<Fill> fills;
  std::vector<Line> lines;
  std::vector<Record> records;
  int Edges() const {
    int n = 0;
    for (auto& r : records) n += r.kind != 's';
    return n;
  }
};
struct Place {
  int depth = 0, id = 0;
  bool hasClip = false;
  int clipDepth = 0;
  bool hasMatrix = false;
  Matrix matrix;
};
struct Text {
  int id = 0, fontId = 0, height = 0;
  std::vector<int> runs;  // glyph count of each record
  std::vector<int> xOffsets;
  std::vector<int> advances;
};
struct Bitmap {
  int code = 0, id = 0, format = 0, width = 0, height = 0, colours = 0;
  Bytes data;  // inflated colour table and pixels
};

inline Bytes TagBytes(const SwfTag& tag) {
  SwfStream s;
  tag.Write(s);
  return s.ToBytes();
}

// Code and body of each tag in a byte run.
inline std::vector<std::pair<int, Bytes>> SplitTags(const Bytes& b, std::size_t pos = 0) {
  std::vector<std::pair<int, Bytes>> out;
  while (pos + 2 <= b.size()) {
    int head = b[pos] | b[pos + 1] << 8;
    pos += 2;
    std::size_t len = head & 0x3F;
    if (len == 0x3F) {
      len = b[pos] | b[pos + 1] << 8 | b[pos + 2] << 16 | static_cast<std::size_t>(b[pos + 3]) << 24;
      pos += 4;
    }
    out.emplace_back(head >> 6, Bytes(b.begin() + static_cast<std::ptrdiff_t>(pos),
                                      b.begin() + static_cast<std::ptrdiff_t>(pos + len)));
    pos += len;
  }
  return out;
}

inline Shape ReadShape(const Bytes& body, bool alpha) {
  Shape s;
  BitReader r(body);
  s.id = static_cast<int>(r.U16());
  int nb = static_cast<int>(r.UB(5));
  for (int i = 0; i < 4; ++i) r.SB(nb);
  int count = static_cast<int>(r.U8());
  if (count == 0xFF) count = static_cast<int>(r.U16());
  for (int i = 0; i < count; ++i) {
    Fill f;
    f.type = static_cast<int>(r.U8());
    if (f.type == 0) {
      f.r = static_cast<std::uint8_t>(r.U8()), f.g = static_cast<std::uint8_t>(r.U8()),
      f.b = static_cast<std::uint8_t>(r.U8());
      if (alpha) r.U8();
    } else if (f.type >= 0x40) {
      f.bitmapId = static_cast<int>(r.U16());
      f.matrix = ReadMatrix(r);
    }
    s.fills.push_back(f);
  }
  count = static_cast<int>(r.U8());
  for (int i = 0; i < count; ++i) {
    Line l;
    l.width = static_cast<int>(r.U16());
    l.r = static_cast<std::uint8_t>(r.U8()), l.g = static_cast<std::uint8_t>(r.U8()),
    l.b = static_cast<std::uint8_t>(r.U8());
    if (alpha) r.U8();
    s.lines.push_back(l);
  }
  r.Align();
  int fillBits = static_cast<int>(r.UB(4)), lineBits = static_cast<int>(r.UB(4));
  for (;;) {
    Record rec{};
    if (r.UB(1) == 0) {
      std::uint32_t flags = r.UB(5);
      if (flags == 0) break;
      rec.kind = 's';
      if (flags & 1) {
        int n = static_cast<int>(r.UB(5));
        rec.moves = true, rec.x = r.SB(n), rec.y = r.SB(n);
      }
      if (flags & 2) rec.fill0 = static_cast<int>(r.UB(fillBits));
      if (flags & 4) rec.fill1 = static_cast<int>(r.UB(fillBits));
      if (flags & 8) rec.line = static_cast<int>(r.UB(lineBits));
    } else if (r.UB(1) == 1) {
      int n = static_cast<int>(r.UB(4)) + 2;
      rec.kind = 'l';
      if (r.UB(1)) {
        rec.x = r.SB(n), rec.y = r.SB(n);
      } else if (r.UB(1)) {
        rec.y = r.SB(n);
      } else {
        rec.x = r.SB(n);
      }
    } else {
      int n = static_cast<int>(r.UB(4)) + 2;
      rec.kind = 'c';
      rec.x = r.SB(n), rec.y = r.SB(n), rec.ax = r.SB(n), rec.ay = r.SB(n);
    }
    s.records.push_back(rec);
  }
  return s;
}

inline Place ReadPlace(const Bytes& body) {
  Place p;
  BitReader r(body);
  std::uint32_t flags = r.U8();
  p.depth = static_cast<int>(r.U16());
  if (flags & 2) p.id = static_cast<int>(r.U16());
  if (flags & 4) p.hasMatrix = true, p.matrix = ReadMatrix(r);
  if (flags & 0x40) {
    p.hasClip = true;
    if (flags & 8) throw std::runtime_error("colour transform not expected");
    if (flags & 0x10) r.U16();
    p.clipDepth = static_cast<int>(r.U16());
  }
  return p;
}

inline Text ReadText(const Bytes& body) {
  Text t;
  BitReader r(body);
  t.id = static_cast<int>(r.U16());
  int nb = static_cast<int>(r.UB(5));
  for (int i = 0; i < 4; ++i) r.SB(nb);
  ReadMatrix(r);
  int glyphBits = static_cast<int>(r.U8()), advanceBits = static_cast<int>(r.U8());
  for (;;) {
    std::uint32_t flags = r.U8();
    if (flags == 0) break;
    if (flags & 8) t.fontId = static_cast<int>(r.U16());
    if (flags & 4)
      for (int i = 0; i < 4; ++i) r.U8();
    if (flags & 1) t.xOffsets.push_back(static_cast<std::int16_t>(r.U16()));
    if (flags & 2) r.U16();
    if (flags & 8) t.height = static_cast<int>(r.U16());
    int n = static_cast<int>(r.U8());
    t.runs.push_back(n);
    for (int i = 0; i < n; ++i) {
      r.UB(glyphBits);
      t.advances.push_back(r.SB(advanceBits));
    }
    r.Align();
  }
  return t;
}

inline Bitmap ReadBitmap(int code, const Bytes& body) {
  Bitmap b;
  b.code = code;
  b.id = body[0] | body[1] << 8;
  b.format = body[2];
  b.width = body[3] | body[4] << 8;
  b.height = body[5] | body[6] << 8;
  std::size_t at = 7;
  if (b.format == 3) b.colours = body[7] + 1, at = 8;
  uLongf size = 4u * 1024 * 1024;
  b.data.resize(size);
  if (uncompress(b.data.data(), &size, body.data() + at, static_cast<uLong>(body.size() - at)) != Z_OK)
    b.data.clear();
  b.data.resize(size);
  return b;
}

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
        res.fontGlyphCounts.push_back(body[body[4] + 5] | body[body[4] + 6] << 8);
      else if (code == 62) {
        res.fontInfoNames.emplace_back(body.begin() + 3, body.begin() + 3 + body[2]);
        std::u16string codes;
        for (std::size_t i = 3 + body[2] + 2; i + 1 < body.size(); i += 2)
          codes += static_cast<char16_t>(body[i] | body[i + 1] << 8);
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
