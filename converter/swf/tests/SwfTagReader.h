// A reader of the SWF tags the converter writes, for tests: tags split
// from bytes, shapes with their styles and records, placements, static
// texts, bitmaps and sprites' own tags.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "converter/swf/SwfStream.h"
#include "converter/swf/SwfTag.h"
#include "platform/base/ByteOrder.h"
#include "shared/SwfBitReader.h"

namespace swfread {

using Bytes = std::vector<std::uint8_t>;
using platform::base::Le16;
using platform::base::Le32;

// The shared SWF bit reader, throwing once a field runs past the tag.
class BitReader {
public:
  explicit BitReader(const Bytes& b, std::size_t pos = 0) : r_(b, pos) {}
  std::uint32_t UB(int n) { return Checked(r_.UB(unsigned(n))); }
  std::int32_t SB(int n) { return Checked(r_.SB(unsigned(n))); }
  // Not checked itself; a tag that is too short shows at the next value read.
  void Align() { r_.Align(); }
  std::uint32_t U8() { return Checked(r_.U8()); }
  std::uint32_t U16() { return Checked(r_.U16()); }
  std::size_t Pos() const { return r_.Pos(); }

private:
  // The read comes first and the overrun test after it, so a value taken from beyond the data is
  // thrown away and never reaches the caller.
  template <class T>
  T Checked(T v) const {
    if (r_.Overrun()) throw std::runtime_error("read past the tag");
    return v;
  }
  SwfBitReader r_;
};

// Scale and rotation are 16.16 fixed point, so 65536 is 1.0 and the defaults form the identity
// matrix.
struct Matrix {
  bool hasScale = false, hasRotate = false;
  std::int32_t sx = 65536, sy = 65536, r0 = 0, r1 = 0, tx = 0, ty = 0;
};

// Scale and rotation are optional, each with its own 5-bit field width; the translation is always
// present. An identity matrix can be seven zero bits, and the closing Align drops the eighth so
// that the next field starts on a byte.
inline Matrix ReadMatrix(BitReader& r) {
  Matrix m;
  r.Align();
  if ((m.hasScale = r.UB(1))) {
    int n = static_cast<int>(r.UB(5));
    // The comma operator fixes the order of the two reads, which must follow the order in the
    // stream.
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

struct GradientStop {
  int ratio = 0;
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
// The type decides which members count: 0 uses the colour, 0x10 and 0x12 the stops and matrix,
// 0x40 and above the bitmap id and matrix. The others keep their defaults, and alpha stays 255
// when the tag stores none.
struct Fill {
  int type = 0;
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  std::vector<GradientStop> stops;
  int bitmapId = 0;
  Matrix matrix;
};
struct Line {
  int width = 0;
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
// One shape record: 's' style change, 'l' straight edge, 'c' curve.
struct Record {
  char kind;
  bool moves = false;
  int x = 0, y = 0;                       // move-to, or edge delta / control delta
  int ax = 0, ay = 0;                     // curve anchor delta
  // Zero cannot stand for "not set", as it is a real index meaning no fill or no line.
  int fill0 = -1, fill1 = -1, line = -1;  // -1: not set by the record
};
struct Shape {
  int id = 0;
  std::vector<Fill> fills;
  std::vector<Line> lines;
  std::vector<Record> records;
  // Counts straight and curved edges; style changes draw nothing.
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
// The advances of all records are in one flat list, and runs tells where each record's share ends.
// xOffsets gains an entry only when a record carries an x offset, so it can be shorter than runs.
// fontId and height keep the last values seen.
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
  // Stops when fewer than two bytes remain, not at an End tag, which is returned like other tags
  // with code 0 and an empty body.
  while (pos + 2 <= b.size()) {
    int head = Le16(b.data() + pos);
    pos += 2;
    // Upper ten bits are the code, lower six the length: 0x0145 is code 5 with 5 bytes. A length
    // of 0x3F says that the real one follows in 32 bits.
    std::size_t len = head & 0x3F;
    if (len == 0x3F) {
      len = Le32(b.data() + pos);
      pos += 4;
    }
    out.emplace_back(head >> 6, Bytes(b.begin() + static_cast<std::ptrdiff_t>(pos),
                                      b.begin() + static_cast<std::ptrdiff_t>(pos + len)));
    pos += len;
  }
  return out;
}

// Takes a body without its tag header. alpha must match the tag: true for DefineShape3, whose
// colours have a fourth byte. The wrong choice shifts each read after the first colour.
inline Shape ReadShape(const Bytes& body, bool alpha) {
  Shape s;
  BitReader r(body);
  s.id = static_cast<int>(r.U16());
  int nb = static_cast<int>(r.UB(5));
  // The bounds are read only to get past them.
  for (int i = 0; i < 4; ++i) r.SB(nb);
  int count = static_cast<int>(r.U8());
  // 0xFF is an escape: the real fill count follows in 16 bits.
  if (count == 0xFF) count = static_cast<int>(r.U16());
  for (int i = 0; i < count; ++i) {
    Fill f;
    f.type = static_cast<int>(r.U8());
    if (f.type == 0) {
      f.r = static_cast<std::uint8_t>(r.U8()), f.g = static_cast<std::uint8_t>(r.U8()),
      f.b = static_cast<std::uint8_t>(r.U8());
      if (alpha) f.a = static_cast<std::uint8_t>(r.U8());
    } else if (f.type == 0x10 || f.type == 0x12) {
      f.matrix = ReadMatrix(r);
      // The low four bits hold the number of stops; the upper four carry spread and interpolation
      // modes.
      const int stops = static_cast<int>(r.U8()) & 0x0F;
      for (int k = 0; k < stops; ++k) {
        GradientStop g;
        g.ratio = static_cast<int>(r.U8());
        g.r = static_cast<std::uint8_t>(r.U8()), g.g = static_cast<std::uint8_t>(r.U8()),
        g.b = static_cast<std::uint8_t>(r.U8());
        if (alpha) g.a = static_cast<std::uint8_t>(r.U8());
        f.stops.push_back(g);
      }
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
    if (alpha) l.a = static_cast<std::uint8_t>(r.U8());
    s.lines.push_back(l);
  }
  r.Align();
  // Widths of the style indexes in the records below. With one fill and one line each index takes
  // a single bit.
  int fillBits = static_cast<int>(r.UB(4)), lineBits = static_cast<int>(r.UB(4));
  for (;;) {
    Record rec{};
    if (r.UB(1) == 0) {
      std::uint32_t flags = r.UB(5);
      // A non-edge record with no flags ends the shape and is not stored.
      if (flags == 0) break;
      rec.kind = 's';
      // The optional parts follow in this order: move, left fill, right fill, line. Reading them
      // in another order would take bits from the wrong field.
      if (flags & 1) {
        int n = static_cast<int>(r.UB(5));
        rec.moves = true, rec.x = r.SB(n), rec.y = r.SB(n);
      }
      if (flags & 2) rec.fill0 = static_cast<int>(r.UB(fillBits));
      if (flags & 4) rec.fill1 = static_cast<int>(r.UB(fillBits));
      if (flags & 8) rec.line = static_cast<int>(r.UB(lineBits));
    } else if (r.UB(1) == 1) {
      // The width is stored less two: an x delta of 100 needs 8 signed bits, so 6 is stored.
      int n = static_cast<int>(r.UB(4)) + 2;
      rec.kind = 'l';
      // A set bit means both deltas follow. Otherwise one more bit picks vertical or horizontal,
      // and the delta left out stays 0.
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
      // The control point is relative to the current point, the anchor to the control point, not
      // to the start of the curve.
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
  // The clip depth lies behind the optional parts, so these must be passed first; a colour
  // transform has a variable length and is refused. Without a clip, reading ends after the matrix.
  if (flags & 0x40) {
    p.hasClip = true;
    if (flags & 8) throw std::runtime_error("colour transform not expected");
    if (flags & 0x10) r.U16();
    p.clipDepth = static_cast<int>(r.U16());
  }
  return p;
}

// Colours are read as four bytes, so the body must be of the text form with alpha.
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
    // A real text record has its top flag bit set, so a zero byte can only be the end.
    if (flags == 0) break;
    if (flags & 8) t.fontId = static_cast<int>(r.U16());
    if (flags & 4)
      for (int i = 0; i < 4; ++i) r.U8();
    // The cast restores the sign: 0xFFEC becomes -20.
    if (flags & 1) t.xOffsets.push_back(static_cast<std::int16_t>(r.U16()));
    if (flags & 2) r.U16();
    // The font flag governs two separate fields: the id before the colour and offsets, the height
    // after them.
    if (flags & 8) t.height = static_cast<int>(r.U16());
    int n = static_cast<int>(r.U8());
    t.runs.push_back(n);
    for (int i = 0; i < n; ++i) {
      r.UB(glyphBits);
      t.advances.push_back(r.SB(advanceBits));
    }
    // Glyph entries are packed bits, but the next record starts on a whole byte.
    r.Align();
  }
  return t;
}

inline Bitmap ReadBitmap(int code, const Bytes& body) {
  Bitmap b;
  b.code = code;
  b.id = Le16(body.data());
  b.format = body[2];
  b.width = Le16(body.data() + 3);
  b.height = Le16(body.data() + 5);
  std::size_t at = 7;
  // Format 3 is the one with a colour table. Its size is stored less one, so a byte of 1 means two
  // colours, and it pushes the compressed data back by a byte.
  if (b.format == 3) b.colours = body[7] + 1, at = 8;
  // uncompress takes the buffer's capacity in size and returns the inflated length there; the last
  // resize trims to it. The inflated data may be at most 4 MiB.
  uLongf size = 4u * 1024 * 1024;
  b.data.resize(size);
  if (uncompress(b.data.data(), &size, body.data() + at, static_cast<uLong>(body.size() - at)) != Z_OK)
    b.data.clear();
  b.data.resize(size);
  return b;
}

// The tags inside a DefineSprite body (after its id and frame count), without
// the closing End tag.
inline std::vector<std::pair<int, Bytes>> SpriteTags(const Bytes& body) {
  // Skips the two-byte id and the two-byte frame count.
  auto tags = SplitTags(body, 4);
  if (!tags.empty() && tags.back().first == 0) tags.pop_back();
  return tags;
}

}  // namespace swfread
