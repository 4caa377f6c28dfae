#include "converter/swf/SwfShapeRecords.h"

#include <algorithm>
#include <climits>
#include <cstdint>

void SwfGrowRect(SwfRect& r, std::int32_t x, std::int32_t y) {
  r.xmin = std::min(r.xmin, x);
  r.xmax = std::max(r.xmax, x);
  r.ymin = std::min(r.ymin, y);
  r.ymax = std::max(r.ymax, y);
}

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

void SwfStyleChangeRecord::UpdateBounds(std::int32_t& penX, std::int32_t& penY, SwfRect& bounds) const {
  if (!hasMoveTo_) return;
  penX = moveX_;
  penY = moveY_;
  SwfGrowRect(bounds, penX, penY);
}

SwfStraightEdge::SwfStraightEdge(std::int32_t dx, std::int32_t dy)
    : dx_(dx), dy_(dy), bits_(std::max(SwfBitsNeeded(SwfMaxAbs(dx, dy), 1), 2)) {}

void SwfStraightEdge::Write(SwfStream& out) const {
  out.WriteBits(1, 1);  // edge
  out.WriteBits(1, 1);  // straight
  out.WriteBits(static_cast<std::uint32_t>(bits_ - 2), 4);
  bool general = IsGeneral();
  out.WriteBits(general, 1);
  if (general) {
    out.WriteSignedBits(dx_, bits_);
    out.WriteSignedBits(dy_, bits_);
    return;
  }
  bool vertical = IsVertical();
  out.WriteBits(vertical, 1);
  out.WriteSignedBits(vertical ? dy_ : dx_, bits_);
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
  out.WriteBits(1, 1);  // edge
  out.WriteBits(0, 1);  // curved
  out.WriteBits(static_cast<std::uint32_t>(bits_ - 2), 4);
  out.WriteSignedBits(cdx_, bits_);
  out.WriteSignedBits(cdy_, bits_);
  out.WriteSignedBits(adx_, bits_);
  out.WriteSignedBits(ady_, bits_);
}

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
  numFillBits_ = SwfBitsNeeded(static_cast<std::uint32_t>(fills_->Count()), 0);
  numLineBits_ = SwfBitsNeeded(static_cast<std::uint32_t>(lines_->Count()), 0);
}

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
