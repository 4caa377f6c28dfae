/*
 * Writes each fill style as a type byte followed by its data, and line styles and gradient stops
 * as a number followed by a colour. Colours come out as RGB or RGBA by their own switch, so
 * SetWriteAlpha has to be called before Write.
 */
#include "converter/swf/SwfStyles.h"

namespace {
constexpr std::uint8_t kSolid = 0x00;
constexpr std::uint8_t kLinearGradient = 0x10;
constexpr std::uint8_t kRadialGradient = 0x12;
constexpr std::uint8_t kRepeatingBitmap = 0x40;
constexpr std::uint8_t kClippedBitmap = 0x41;
}  // namespace

void SwfSolidFill::Write(SwfStream& out) const {
  out.WriteUI8(kSolid);
  color_.Write(out);
}

void SwfGradientRecord::Write(SwfStream& out) const {
  out.WriteUI8(ratio_);
  color_.Write(out);
}

void SwfLineStyle::Write(SwfStream& out) const {
  out.WriteUI16(width_);
  color_.Write(out);
}

SwfGradientFill::SwfGradientFill(bool linear, const SwfMatrix& matrix,
                                 std::unique_ptr<SwfRecordList<SwfGradientRecord>> records)
    : linear_(linear), matrix_(matrix), records_(std::move(records)) {
  // A null list becomes an empty one, so the other methods can use records_ untested.
  if (!records_) records_ = std::make_unique<SwfRecordList<SwfGradientRecord>>();
}

void SwfGradientFill::Write(SwfStream& out) const {
  out.WriteUI8(linear_ ? kLinearGradient : kRadialGradient);
  matrix_.Write(out);
  // A gradient's count is one plain byte, without the 0xFF escape of the style arrays.
  records_->Write(out, false);
}

void SwfGradientFill::SetWriteAlpha(bool on) {
  for (const auto& r : records_->Records()) r->SetWriteAlpha(on);
}

void SwfBitmapFill::Write(SwfStream& out) const {
  out.WriteUI8(repeating_ ? kRepeatingBitmap : kClippedBitmap);
  out.WriteUI16(bitmapId_);
  matrix_.Write(out);
}
