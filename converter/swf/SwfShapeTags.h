// DefineShape (RGB styles) and DefineShape3 (RGBA styles).
#pragma once

#include <memory>

#include "converter/swf/SwfShapeRecords.h"
#include "converter/swf/SwfTag.h"

// Call order: styles, FinishStyles, records ending with an end record.
class SwfDefineShape : public SwfCharacterTag {
public:
  explicit SwfDefineShape(const SwfRect& bounds);

  // Each returns the 1-based index of the new style.
  std::uint32_t AddFillStyle(std::unique_ptr<SwfFillStyle> fill);
  std::uint32_t AddSolidFill(const SwfColor& color);
  std::uint32_t AddLineStyle(std::uint16_t width, const SwfColor& color);
  void FinishStyles();
  // Only after FinishStyles: hands the record the bit counts, grows the bounds.
  void AddShapeRecord(std::unique_ptr<SwfShapeRecord> record);

  void Write(SwfStream& out) const override;
  bool IsShapeTag() const override { return true; }
  const SwfRect& Bounds() const { return bounds_; }
  bool StylesFinished() const { return shape_ != nullptr; }
  // The styles added so far; null once FinishStyles has handed them on.
  const SwfFillStyleArray* FillStyles() const { return fills_.get(); }
  const SwfLineStyleArray* LineStyles() const { return lines_.get(); }

protected:
  virtual bool WithAlpha() const { return false; }
  virtual SwfTagCode Code() const { return SwfTagCode::DefineShape; }

private:
  SwfRect bounds_;
  std::unique_ptr<SwfFillStyleArray> fills_;
  std::unique_ptr<SwfLineStyleArray> lines_;
  std::unique_ptr<SwfShapeWithStyle> shape_;
};

class SwfDefineShape3 : public SwfDefineShape {
public:
  explicit SwfDefineShape3(const SwfRect& bounds) : SwfDefineShape(bounds) {}

protected:
  bool WithAlpha() const override { return true; }
  SwfTagCode Code() const override { return SwfTagCode::DefineShape3; }
};
