/*
 * Turns the pen moves of a shape into SWF's bit-packed shape records and works out the box they
 * cover. A style change or edge sizes its move fields in its constructor; its Write then emits
 * flag bits followed by fields of that width, and its UpdateBounds follows the same moves with a
 * pen the caller owns. An edge too long for one record is cut into pieces at write time, while the
 * bounds follow it whole. SwfShapeWithStyle hands the style index widths to records as they are
 * added, SwfShape as it writes them.
 */
#include "converter/swf/SwfShapeRecords.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdint>

// Only ever widens the box. A default SwfRect is the point (0, 0), so growing it to (50, 80) gives
// a box that still starts at the origin.
void SwfGrowRect(SwfRect& r, std::int32_t x, std::int32_t y) {
  r.xmin = std::min(r.xmin, x);
  r.xmax = std::max(r.xmax, x);
  r.ymin = std::min(r.ymin, y);
  r.ymax = std::max(r.ymax, y);
}

// One width serves both coordinates: the larger magnitude's binary digits plus a sign bit. For a
// move to (100, -300), 300 has 9 digits, so both are written in 10 bits.
SwfStyleChangeRecord::SwfStyleChangeRecord(bool hasLine, bool hasFill1, bool hasFill0, bool hasMoveTo,
                                           std::int32_t moveX, std::int32_t moveY, std::uint32_t fill0,
                                           std::uint32_t fill1, std::uint32_t line)
    : hasLine_(hasLine),
      hasFill1_(hasFill1),
      hasFill0_(hasFill0),
      hasMoveTo_(hasMoveTo),
      moveX_(moveX),
      moveY_(moveY),
      fill0_(fill0),
      fill1_(fill1),
      line_(line),
      moveBits_(SwfBitsNeeded(SwfMaxAbs(moveX, moveY), 1)) {}

// The flags run line, fill 1, fill 0, move, but the fields they announce follow in the reverse
// order. At least one flag has to be set, since six zero bits are what SwfEndShapeRecord writes.
void SwfStyleChangeRecord::Write(SwfStream& out) const {
  out.WriteBits(0, 1);  // TypeFlag
  out.WriteBits(0, 1);  // StateNewStyles: never written
  out.WriteBits(hasLine_, 1);
  out.WriteBits(hasFill1_, 1);
  out.WriteBits(hasFill0_, 1);
  out.WriteBits(hasMoveTo_, 1);
  if (hasMoveTo_) {
    out.WriteBits(static_cast<std::uint32_t>(moveBits_), 5);
    out.WriteSignedBits(moveX_, moveBits_);
    out.WriteSignedBits(moveY_, moveBits_);
  }
  if (hasFill0_) out.WriteBits(fill0_, fillBits_);
  if (hasFill1_) out.WriteBits(fill1_, fillBits_);
  if (hasLine_) out.WriteBits(line_, lineBits_);
}

// A move is an absolute position, so it replaces the pen where edges add to it.
void SwfStyleChangeRecord::UpdateBounds(std::int32_t& penX, std::int32_t& penY, SwfRect& bounds) const {
  if (!hasMoveTo_) return;
  penX = moveX_;
  penY = moveY_;
  SwfGrowRect(bounds, penX, penY);
}

namespace {

// An edge record keeps its bit count less 2 in 4 bits: at most 17-bit
// signed values, so no move along an edge may pass 65535 twips. A longer
// edge is written as pieces, each ending on a whole-twip point of the
// edge; the pieces' moves add up to the edge's exactly.
constexpr int kMaxEdgeBits = 17;
constexpr std::int64_t kMaxPieceMove = 65534;  // leaves a twip for rounding

void WriteStraightPiece(SwfStream& out, std::int32_t dx, std::int32_t dy) {
  // The width is stored as bits - 2, so 2 is the floor even for an edge of length zero.
  const int bits = std::max(SwfBitsNeeded(SwfMaxAbs(dx, dy), 1), 2);
  out.WriteBits(1, 1);  // edge
  out.WriteBits(1, 1);  // straight
  out.WriteBits(static_cast<std::uint32_t>(bits - 2), 4);
  // An edge along an axis leaves out the coordinate that is zero and spends one bit on naming the
  // axis. An edge of (0, 0) goes out as vertical with a zero dy.
  const bool general = dx != 0 && dy != 0;
  out.WriteBits(general, 1);
  if (general) {
    out.WriteSignedBits(dx, bits);
    out.WriteSignedBits(dy, bits);
    return;
  }
  const bool vertical = dx == 0;
  out.WriteBits(vertical, 1);
  out.WriteSignedBits(vertical ? dy : dx, bits);
}

// The anchor deltas count from the control point, not from the start of the curve.
void WriteCurvedPiece(SwfStream& out, std::int32_t cdx, std::int32_t cdy, std::int32_t adx, std::int32_t ady) {
  const int bits = std::max(SwfBitsNeeded(SwfMaxAbs(cdx, cdy, adx, ady), 1), 2);
  out.WriteBits(1, 1);  // edge
  out.WriteBits(0, 1);  // curved
  out.WriteBits(static_cast<std::uint32_t>(bits - 2), 4);
  out.WriteSignedBits(cdx, bits);
  out.WriteSignedBits(cdy, bits);
  out.WriteSignedBits(adx, bits);
  out.WriteSignedBits(ady, bits);
}

std::int64_t Round(double v) { return static_cast<std::int64_t>(std::llround(v)); }

struct CurvePoint {
  double x, y;
};

// The quadratic curve from p0 through control c to p2, relative to the
// edge's start, written as halves until each half's moves fit a record.
// The pieces' points are rounded once, so consecutive pieces meet.
void WriteCurveSplit(SwfStream& out, CurvePoint p0, CurvePoint c, CurvePoint p2, std::int64_t& atX,
                     std::int64_t& atY) {
  const double reach = std::max({std::abs(c.x - p0.x), std::abs(c.y - p0.y), std::abs(p2.x - c.x),
                                 std::abs(p2.y - c.y)});
  if (reach > double(kMaxPieceMove) - 2) {
    // Splitting at the midpoints gives two quadratics that trace the same curve, and each pass at
    // least halves the reach, so the recursion ends. With p0 = 0 and c = p2 = 100000 on one axis,
    // a is 50000, b is 100000 and mid is 75000: the moves are 50000 and 25000, then 25000 and 0.
    const CurvePoint a{(p0.x + c.x) / 2, (p0.y + c.y) / 2}, b{(c.x + p2.x) / 2, (c.y + p2.y) / 2};
    const CurvePoint mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // The first half must go out before the second: it leaves its rounded end in atX and atY, and
    // the second measures its moves from there.
    WriteCurveSplit(out, p0, a, mid, atX, atY);
    WriteCurveSplit(out, mid, b, p2, atX, atY);
    return;
  }
  const std::int64_t cx = Round(c.x), cy = Round(c.y), ex = Round(p2.x), ey = Round(p2.y);
  WriteCurvedPiece(out, std::int32_t(cx - atX), std::int32_t(cy - atY), std::int32_t(ex - cx),
                   std::int32_t(ey - cy));
  atX = ex, atY = ey;
}

}  // namespace

SwfStraightEdge::SwfStraightEdge(std::int32_t dx, std::int32_t dy)
    : dx_(dx), dy_(dy), bits_(std::max(SwfBitsNeeded(SwfMaxAbs(dx, dy), 1), 2)) {}

void SwfStraightEdge::Write(SwfStream& out) const {
  if (bits_ <= kMaxEdgeBits) return WriteStraightPiece(out, dx_, dy_);
  // Widened before abs, because the magnitude of INT32_MIN does not fit 32 bits.
  const std::int64_t longest = std::max(std::abs(std::int64_t(dx_)), std::abs(std::int64_t(dy_)));
  // Rounds up. A dx of 200000 with a smaller dy gives (200000 + 65533) / 65534 = 4 pieces of 50000
  // each.
  const std::int64_t pieces = (longest + kMaxPieceMove - 1) / kMaxPieceMove;
  std::int64_t atX = 0, atY = 0;
  for (std::int64_t i = 1; i <= pieces; ++i) {
    // Each point is computed from the start of the edge, so rounding errors do not build up and
    // the last point is exactly (dx_, dy_).
    const std::int64_t x = Round(double(dx_) * double(i) / double(pieces));
    const std::int64_t y = Round(double(dy_) * double(i) / double(pieces));
    WriteStraightPiece(out, std::int32_t(x - atX), std::int32_t(y - atY));
    atX = x, atY = y;
  }
}

namespace {

// The pen moved by an edge. A run of long edges may carry it past what an
// int holds: it stops at the ends of the range instead of wrapping round.
std::int32_t Moved(std::int32_t pen, std::int32_t by) {
  const std::int64_t to = std::int64_t(pen) + by;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(to, INT32_MIN, INT32_MAX));
}

}  // namespace

void SwfStraightEdge::UpdateBounds(std::int32_t& penX, std::int32_t& penY, SwfRect& bounds) const {
  if (IsGeneral()) {
    penX = Moved(penX, dx_);
    penY = Moved(penY, dy_);
  } else if (IsVertical()) {
    penY = Moved(penY, dy_);
  } else {
    penX = Moved(penX, dx_);
  }
  SwfGrowRect(bounds, penX, penY);
}

SwfCurvedEdge::SwfCurvedEdge(std::int32_t cdx, std::int32_t cdy, std::int32_t adx, std::int32_t ady)
    : cdx_(cdx),
      cdy_(cdy),
      adx_(adx),
      ady_(ady),
      bits_(std::max(SwfBitsNeeded(SwfMaxAbs(cdx, cdy, adx, ady), 1), 2)) {}

void SwfCurvedEdge::Write(SwfStream& out) const {
  if (bits_ <= kMaxEdgeBits) return WriteCurvedPiece(out, cdx_, cdy_, adx_, ady_);
  const CurvePoint c{double(cdx_), double(cdy_)};
  const CurvePoint end{c.x + double(adx_), c.y + double(ady_)};
  std::int64_t atX = 0, atY = 0;
  WriteCurveSplit(out, {0, 0}, c, end, atX, atY);
}

// A quadratic curve stays inside the triangle of its start, control and anchor, so adding the last
// two is enough once the start is counted. The box can be larger than the curve: from (0, 0) with
// control (100, 200) and anchor delta (100, -200), ymax becomes 200 though the curve peaks at 100.
void SwfCurvedEdge::UpdateBounds(std::int32_t& penX, std::int32_t& penY, SwfRect& bounds) const {
  penX = Moved(penX, cdx_);
  penY = Moved(penY, cdy_);
  SwfGrowRect(bounds, penX, penY);
  penX = Moved(penX, adx_);
  penY = Moved(penY, ady_);
  SwfGrowRect(bounds, penX, penY);
}

void SwfEndShapeRecord::Write(SwfStream& out) const {
  out.WriteBits(0, 6);
  out.FlushBits();
}

// The widths are handed over here, so numFillBits and numLineBits may be set after the records are
// added. No end record is supplied; the list has to bring its own.
void SwfShape::Write(SwfStream& out) const {
  out.WriteBits(static_cast<std::uint32_t>(numFillBits), 4);
  out.WriteBits(static_cast<std::uint32_t>(numLineBits), 4);
  for (const auto& r : records_) {
    r->SetFillBits(numFillBits);
    r->SetLineBits(numLineBits);
    r->Write(out);
  }
  out.FlushBits();
}

SwfShapeWithStyle::SwfShapeWithStyle(std::unique_ptr<SwfFillStyleArray> fills,
                                     std::unique_ptr<SwfLineStyleArray> lines)
    : fills_(std::move(fills)), lines_(std::move(lines)) {
  if (!fills_) fills_ = std::make_unique<SwfFillStyleArray>();
  if (!lines_) lines_ = std::make_unique<SwfLineStyleArray>();
  // Style indexes start at 1, so the width must hold the count itself: 3 fills need 2 bits, 4
  // fills need 3.
  numFillBits_ = SwfBitsNeeded(static_cast<std::uint32_t>(fills_->Count()), 0);
  numLineBits_ = SwfBitsNeeded(static_cast<std::uint32_t>(lines_->Count()), 0);
}

// The record must not be null. The pen carries over from call to call, so records have to be added
// in drawing order.
void SwfShapeWithStyle::AddRecord(std::unique_ptr<SwfShapeRecord> record, SwfRect& bounds) {
  record->SetFillBits(numFillBits_);
  record->SetLineBits(numLineBits_);
  record->UpdateBounds(penX_, penY_, bounds);
  records_.push_back(std::move(record));
}

void SwfShapeWithStyle::Write(SwfStream& out) const {
  fills_->Write(out, true);
  lines_->Write(out, true);
  out.WriteBits(static_cast<std::uint32_t>(numFillBits_), 4);
  out.WriteBits(static_cast<std::uint32_t>(numLineBits_), 4);
  for (const auto& r : records_) r->Write(out);
  out.FlushBits();
}
