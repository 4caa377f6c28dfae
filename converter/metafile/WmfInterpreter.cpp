/*
 * Walks the records of a Windows metafile in file order and turns them into calls on the painter,
 * which holds the mapping, the object table and the output. Run bounds the whole walk by the
 * header and the data, then hands each record's parameters, without the six-byte head, to
 * Dispatch, which sorts them to the helpers below. Offsets in the helpers therefore count from the
 * first parameter. Objects must be added in record order, because later records select and delete
 * them by number. A MetafileError thrown in a helper ends the walk in Run, and what was drawn
 * before it stays.
 */
#include "converter/metafile/WmfInterpreter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "converter/metafile/MetafilePainter.h"
#include "converter/metafile/MetafileRecordReader.h"
#include "platform/codepage/CodePage.h"

namespace {

enum : std::uint16_t {
  kSaveDC = 0x001E,
  kRestoreDC = 0x0127,
  kSetWindowOrg = 0x020B,
  kOffsetWindowOrg = 0x020F,
  kSetWindowExt = 0x020C,
  kScaleWindowExt = 0x0410,
  kScaleViewportExt = 0x0412,
  kSetTextAlign = 0x012E,
  kSetTextColor = 0x0209,
  kSetBkColor = 0x0201,
  kSetRop2 = 0x0104,
  kMoveTo = 0x0214,
  kLineTo = 0x0213,
  kCreatePen = 0x02FA,
  kCreateBrush = 0x02FC,
  kCreatePatternBrush = 0x01F9,
  kDibCreatePatternBrush = 0x0142,
  kCreateFont = 0x02FB,
  kCreatePalette = 0x00F7,
  kCreateRegion = 0x06FF,
  kSelectObject = 0x012D,
  kDeleteObject = 0x01F0,
  kPolygon = 0x0324,
  kPolyPolygon = 0x0538,
  kRectangle = 0x041B,
  kEllipse = 0x0418,
  kPolyline = 0x0325,
  kArc = 0x0817,
  kRoundRect = 0x061C,
  kPie = 0x081A,
  kChord = 0x0830,
  kSetPixel = 0x041F,
  kPatBlt = 0x061D,
  kDibBitBlt = 0x0940,
  kTextOut = 0x0521,
  kExtTextOut = 0x0A32,
  kDibStretchBlt = 0x0B41,
  kStretchDib = 0x0F43,
};

// Eight bytes hold "0xFFFF" and its terminator with one to spare.
std::string Hex(std::uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

// NaN gives 0. The clamp keeps the conversion to an integer defined; the narrowing after it wraps
// instead of saturating, so 40000 becomes -25536, while -2.7 is cut to -2.
std::int16_t Trunc16(double v) {
  if (!(v == v)) return 0;
  return static_cast<std::int16_t>(static_cast<long long>(std::fmax(-1e9, std::fmin(1e9, v))));
}

// Points are stored x first, unlike the single coordinates of other records. The whole extent is
// checked before the vector is allocated.
MfPolygon Points(const MetafileRecordReader& r, std::size_t at, std::size_t count) {
  r.Need(at, count * 4);
  MfPolygon out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = {double(r.S16(at + 4 * i)), double(r.S16(at + 4 * i + 2))};
  return out;
}

}  // namespace

void WmfInterpreter::Run(std::span<const std::uint8_t> bytes, std::size_t headerOffset) {
  // The first test has to come first: with an offset past the end, the unsigned subtraction would
  // wrap to a huge size.
  if (headerOffset > bytes.size() || bytes.size() - headerOffset < 18) {
    p_.Warn("metafile header does not fit the data");
    return;
  }
  MetafileRecordReader header(bytes.subspan(headerOffset, 18));
  std::size_t words = header.U32(6);
  p_.ResetTable(header.U16(10));
  // The header counts 16-bit words from its own start. A size of 0 silently means "up to the end
  // of the data"; one that is too large is cut to the data with a warning.
  std::size_t limit = headerOffset + words * 2;
  if (words == 0 || limit > bytes.size()) {
    if (words != 0) p_.Warn("metafile size runs past the data");
    limit = bytes.size();
  }
  std::size_t pos = headerOffset + 18;
  while (pos + 6 <= limit) {
    MetafileRecordReader head(bytes.subspan(pos, 6));
    std::size_t size = std::size_t(head.U32(0)) * 2;
    std::uint16_t function = head.U16(4);
    if (function == 0) break;
    // A size below 6 could not even cover the head, and a size of 0 would keep pos where it is
    // forever. Comparing with limit - pos cannot wrap, since the loop condition keeps pos below
    // limit.
    if (size < 6 || size > limit - pos) {
      p_.Warn("record " + Hex(function) + " at offset " + std::to_string(pos) + ": size " +
              std::to_string(size) + " runs past the metafile");
      break;
    }
    // Skipped record kinds count too, so neighbouring numbers mean neighbouring records for the
    // check in Bitmap.
    ++recordNumber_;
    try {
      Dispatch(function, MetafileRecordReader(bytes.subspan(pos + 6, size - 6)));
      // Runs after the record has taken effect, and not at all when the record threw.
      p_.FinishMaskIfMarked();
    } catch (const MetafileError& e) {
      p_.Warn("record " + Hex(function) + " at offset " + std::to_string(pos) + ": " + e.what);
      break;
    }
    pos += size;
  }
}

void WmfInterpreter::Dispatch(std::uint16_t fn, const MetafileRecordReader& r) {
  switch (fn) {
    case kSaveDC:
      p_.SaveDC();
      break;
    case kRestoreDC:
      p_.RestoreDC();
      break;
    case kSetWindowOrg:
    case kOffsetWindowOrg:
    case kSetWindowExt:
    case kScaleWindowExt:
    case kScaleViewportExt:
      Transform(fn, r);
      break;
    case kSetTextAlign:
      p_.SetTextAlign(r.U16(0));
      break;
    case kSetTextColor:
      p_.SetTextColor(r.Color(0));
      break;
    case kSetBkColor:
      p_.SetBkColor(r.Color(0));
      break;
    case kSetRop2:
      p_.SetRop2(r.U16(0));
      break;
    case kMoveTo:
      // Parameters lie in the reverse order of the GDI call: y at 0, x at 2.
      p_.MoveTo(r.S16(2), r.S16(0));
      break;
    case kCreatePen:
    case kCreateBrush:
    case kCreatePatternBrush:
    case kDibCreatePatternBrush:
    case kCreateFont:
    case kCreatePalette:
    case kCreateRegion:
      CreateObject(fn, r);
      break;
    case kSelectObject:
      p_.SelectObject(r.U16(0));
      break;
    case kDeleteObject:
      p_.DeleteObject(r.U16(0));
      break;
    case kTextOut:
    case kExtTextOut:
      TextRecord(fn, r);
      break;
    case kDibStretchBlt:
    case kStretchDib:
    case kDibBitBlt:
      Bitmap(fn, r);
      break;
    default:
      Draw(fn, r);
      break;
  }
}

// Viewport scaling is kept as the factors Fx and Fy, by which a newly set window extent is
// divided: with a factor of 2, an extent of 1000 is stored as 500.
void WmfInterpreter::Transform(std::uint16_t fn, const MetafileRecordReader& r) {
  switch (fn) {
    case kSetWindowOrg:
      p_.SetWindowOrg(r.S16(2), r.S16(0));
      break;
    case kOffsetWindowOrg:
      p_.SetWindowOrg(Trunc16(p_.OrgX() + r.S16(2)), Trunc16(p_.OrgY() + r.S16(0)));
      break;
    case kSetWindowExt:
      p_.SetWindowExt(Trunc16(r.S16(2) / p_.Fx()), Trunc16(r.S16(0) / p_.Fy()));
      break;
    case kScaleWindowExt: {  // yDenom, yNum, xDenom, xNum
      // Doubles keep fractions: 1/2 of an extent of 1000 gives 500, where integer division would
      // give 0.
      double yDen = r.S16(0), yNum = r.S16(2), xDen = r.S16(4), xNum = r.S16(6);
      if (xDen == 0 || yDen == 0) throw MetafileError{"scale with a zero denominator"};
      p_.SetWindowExt(Trunc16(xNum / xDen * p_.ExtX()), Trunc16(yNum / yDen * p_.ExtY()));
      break;
    }
    case kScaleViewportExt: {
      double yDen = r.S16(0), yNum = r.S16(2), xDen = r.S16(4), xNum = r.S16(6);
      if (xDen == 0 || yDen == 0 || xNum == 0 || yNum == 0) throw MetafileError{"viewport scale of zero"};
      p_.Fx() = static_cast<float>(p_.Fx() * (xNum / xDen));
      p_.Fy() = static_cast<float>(p_.Fy() * (yNum / yDen));
      // Tested again after multiplying, because repeated tiny scales can underflow a float to
      // zero, and the factors are divisors here and in kSetWindowExt.
      if (p_.Fx() == 0 || p_.Fy() == 0) throw MetafileError{"viewport scale of zero"};
      p_.SetWindowExt(Trunc16(p_.ExtX() / p_.Fx()), Trunc16(p_.ExtY() / p_.Fy()));
      break;
    }
  }
}

// Kinds the painter gets no details for are still added, so that they take up a table entry and
// the numbers of later objects stay right.
void WmfInterpreter::CreateObject(std::uint16_t fn, const MetafileRecordReader& r) {
  MfObject o;
  switch (fn) {
    case kCreatePen:
      // The low four bits are the pen style, and 5 is the null pen. The width is a point whose
      // unused y lies at 4, hence the colour at 6.
      o = p_.MakePen((r.U16(0) & 0x0F) == 5, r.S16(2), r.Color(6));
      break;
    case kCreateBrush:
      o = p_.MakeBrush(r.U16(0) == 0, r.Color(2));
      break;
    case kCreatePatternBrush:
      o.kind = MfKind::PatternBrush;
      break;
    case kDibCreatePatternBrush:
      o = p_.MakePatternBrush(r.From(4));
      break;
    case kCreatePalette:
      o.kind = MfKind::Palette;
      break;
    case kCreateRegion:
      o.kind = MfKind::Region;
      break;
    case kCreateFont: {
      auto f = std::make_unique<FontSpec>();
      f->height = r.S16(0), f->width = r.S16(2), f->escapement = r.S16(4), f->orientation = r.S16(6);
      f->weight = r.S16(8);
      f->italic = r.U8(10), f->underline = r.U8(11), f->strikeOut = r.U8(12), f->charSet = r.U8(13);
      f->outPrecision = r.U8(14), f->clipPrecision = r.U8(15), f->quality = r.U8(16),
      f->pitchAndFamily = r.U8(17);
      // The name ends at a zero, after 32 bytes or with the record, whichever comes first; the
      // size test stands before the read.
      for (std::size_t i = 18; i < r.Size() && i < 18 + 32 && r.U8(i); ++i)
        f->faceName += static_cast<char>(r.U8(i));
      f->faceNameW = platform::codepage::ToUtf16(f->faceName);
      o.kind = MfKind::Font;
      o.font = std::move(f);
      break;
    }
  }
  p_.AddObject(std::move(o));
}

void WmfInterpreter::Draw(std::uint16_t fn, const MetafileRecordReader& r) {
  switch (fn) {
    case kLineTo:
      p_.LineTo(r.S16(2), r.S16(0));
      break;
    case kPolygon:
    case kPolyline: {
      std::int16_t n = r.S16(0);
      // Rejected before the conversion to size_t, where -1 would become an enormous count.
      if (n < 0) throw MetafileError{"negative point count"};
      MfPolygon pts = Points(r, 2, std::size_t(n));
      fn == kPolygon ? p_.Polygon(pts) : p_.Polyline(pts);
      break;
    }
    case kPolyPolygon: {
      // All the counts come first, then the points of all polygons. With counts 3 and 4 the points
      // start at 6 and the second polygon at 6 + 12 = 18.
      std::size_t n = r.U16(0), at = 2 + 2 * n;
      r.Need(2, 2 * n);
      std::vector<MfPolygon> polys;
      for (std::size_t i = 0; i < n; ++i) {
        std::size_t count = r.U16(2 + 2 * i);
        polys.push_back(Points(r, at, count));
        at += 4 * count;
      }
      p_.PolyPolygon(polys);
      break;
    }
    case kRectangle:
      p_.Rectangle(r.S16(6), r.S16(4), r.S16(2), r.S16(0));
      break;
    case kEllipse:
      p_.Ellipse(r.S16(6), r.S16(4), r.S16(2), r.S16(0));
      break;
    case kRoundRect:
      p_.RoundRect(r.S16(10), r.S16(8), r.S16(6), r.S16(4), r.S16(2), r.S16(0));
      break;
    case kArc:
    case kPie:
    case kChord: {
      auto kind = fn == kArc   ? MetafilePainter::ArcKind::Arc
                  : fn == kPie ? MetafilePainter::ArcKind::Pie
                               : MetafilePainter::ArcKind::Chord;
      p_.ArcShape(kind, r.S16(14), r.S16(12), r.S16(10), r.S16(8), r.S16(6), r.S16(4), r.S16(2), r.S16(0));
      break;
    }
    case kSetPixel:
      p_.SetPixel(r.S16(6), r.S16(4), r.Color(0));
      break;
    case kPatBlt:
      p_.PatBlt(r.S16(10), r.S16(8), r.S16(6), r.S16(4), r.U32(0), false);
      break;
    default:
      break;  // every other record is read and skipped
  }
}

void WmfInterpreter::Bitmap(std::uint16_t fn, const MetafileRecordReader& r) {
  std::uint32_t rop = r.U32(0);
  if (fn == kDibBitBlt) {
    // The fixed fields with the reserved word take exactly 18 bytes. With a bitmap they take 16,
    // and a DIB header is much longer than the two bytes between.
    if (r.Size() <= 18) {  // without a bitmap: rop, ySrc, xSrc, reserved, height, width, yDest, xDest
      p_.PatBlt(r.S16(16), r.S16(14), r.S16(12), r.S16(10), rop, true);
    } else {  // with a bitmap: rop, ySrc, xSrc, height, width, yDest, xDest, DIB
      std::int16_t h = r.S16(8), w = r.S16(10);
      p_.StretchBitmap(r.From(16), r.Bytes(), std::nullopt, r.S16(14), r.S16(12), w, h, w, h, rop, false);
    }
    return;
  }
  if (fn == kDibStretchBlt) {    // rop, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB
    if (r.Size() <= 22) return;  // no bitmap: nothing to draw
    p_.StretchBitmap(r.From(20), r.Bytes(), std::nullopt, r.S16(18), r.S16(16), r.S16(14), r.S16(12),
                     r.S16(6), r.S16(4), rop, false);
    return;
  }
  // META_STRETCHDIB: rop, usage, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB
  if (!p_.StretchDibRunDraws(rop, recordNumber_)) return;
  // The usage word moves the fields after it two bytes further than in DIBSTRETCHBLT, so the DIB
  // starts at 22.
  p_.StretchBitmap(r.From(22), r.Bytes(), std::nullopt, r.S16(20), r.S16(18), r.S16(16), r.S16(14), r.S16(8),
                   r.S16(6), rop, true);
}

void WmfInterpreter::TextRecord(std::uint16_t fn, const MetafileRecordReader& r) {
  if (fn == kTextOut) {  // length, text padded to even, y, x
    // The position follows the padded text: 3 characters take 4 bytes, which puts y at 6 and x at
    // 8. The pad byte is not part of the text passed on.
    std::size_t n = r.U16(0), padded = (n + 1) / 2 * 2;
    if (n == 0) return;
    auto text = r.Sub(2, n);
    double y = r.S16(2 + padded), x = r.S16(4 + padded);
    p_.Text(p_.DecodeText(std::string_view(reinterpret_cast<const char*>(text.data()), n)), x, y, false);
    return;
  }
  // y, x, length, options, [rectangle], text
  double y = r.S16(0), x = r.S16(2);
  // Option bits 2 (opaque) and 4 (clipped) mean that an 8-byte rectangle stands before the text.
  std::size_t n = r.U16(4), at = (r.U16(6) & 6) ? 16 : 8;
  if (n == 0) return;
  auto text = r.Sub(at, n);
  p_.Text(p_.DecodeText(std::string_view(reinterpret_cast<const char*>(text.data()), n)), x, y, true);
}
