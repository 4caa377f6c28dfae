/*
 * Builds a shape tag in two phases and writes it. Styles collect in two arrays until FinishStyles
 * moves them into a SwfShapeWithStyle; from then on shape_ is set, styles are refused and records
 * are accepted. Each record added also widens the bounds, so the rectangle is final only after the
 * last one.
 */
#include "converter/swf/SwfShapeTags.h"

#include <stdexcept>

SwfDefineShape::SwfDefineShape(const SwfRect& bounds)
    : bounds_(bounds),
      fills_(std::make_unique<SwfFillStyleArray>()),
      lines_(std::make_unique<SwfLineStyleArray>()) {}

std::uint32_t SwfDefineShape::AddFillStyle(std::unique_ptr<SwfFillStyle> fill) {
  // The index widths are fixed once shape_ exists, so a later style could get an index that does
  // not fit them.
  if (shape_) throw std::logic_error("SwfDefineShape: fill style added after FinishStyles");
  // The tag decides how colours are written: RGB in DefineShape, RGBA in DefineShape3.
  fill->SetWriteAlpha(WithAlpha());
  fills_->Add(std::move(fill));
  return static_cast<std::uint32_t>(fills_->Count());
}

std::uint32_t SwfDefineShape::AddSolidFill(const SwfColor& color) {
  return AddFillStyle(std::make_unique<SwfSolidFill>(color));
}

std::uint32_t SwfDefineShape::AddLineStyle(std::uint16_t width, const SwfColor& color) {
  if (shape_) throw std::logic_error("SwfDefineShape: line style added after FinishStyles");
  auto line = std::make_unique<SwfLineStyle>(width, color);
  line->SetWriteAlpha(WithAlpha());
  lines_->Add(std::move(line));
  return static_cast<std::uint32_t>(lines_->Count());
}

// Moves both arrays out, leaving fills_ and lines_ null. A second call does nothing.
void SwfDefineShape::FinishStyles() {
  if (shape_) return;
  shape_ = std::make_unique<SwfShapeWithStyle>(std::move(fills_), std::move(lines_));
}

void SwfDefineShape::AddShapeRecord(std::unique_ptr<SwfShapeRecord> record) {
  // A null record is ignored, even before FinishStyles.
  if (!record) return;
  if (!shape_) throw std::logic_error("SwfDefineShape: shape record added before FinishStyles");
  shape_->AddRecord(std::move(record), bounds_);
}

void SwfDefineShape::Write(SwfStream& out) const {
  SwfStream body;
  body.WriteUI16(id_);
  bounds_.Write(body);
  if (shape_) {
    shape_->Write(body);
  } else {
    // Styles never finished: write them with an empty record list.
    SwfFillStyleArray noFills;
    SwfLineStyleArray noLines;
    const SwfFillStyleArray& f = fills_ ? *fills_ : noFills;
    const SwfLineStyleArray& l = lines_ ? *lines_ : noLines;
    f.Write(body, true);
    l.Write(body, true);
    // The two 4-bit widths share this byte; the end record's six zero bits and two of padding make
    // the next.
    body.WriteUI8(0);  // no index bits
    body.WriteUI8(0);  // end record
  }
  Emit(out, Code(), body);
}
