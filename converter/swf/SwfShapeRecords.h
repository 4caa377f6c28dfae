// Shape records (style changes, edges, end) and the SHAPE and SHAPEWITHSTYLE
// records that hold them.
#pragma once

#include <memory>
#include <vector>

#include "converter/swf/SwfStyles.h"

// Base of the records a shape's list owns. Widths must be set before Write, and UpdateBounds must
// be called in drawing order, because each record starts where the one before it left the pen.
class SwfShapeRecord {
public:
  virtual ~SwfShapeRecord() = default;
  virtual void Write(SwfStream& out) const = 0;
  // These do nothing by default: edges and the end record hold no style index.
  virtual void SetFillBits(int) {}
  virtual void SetLineBits(int) {}
  // Moves the pen as the record draws and grows bounds to include it.
  virtual void UpdateBounds(std::int32_t& penX, std::int32_t& penY, SwfRect& bounds) const = 0;
};

// Selects styles, moves the pen, or both. A value whose flag is false is stored but never written.
class SwfStyleChangeRecord : public SwfShapeRecord {
public:
  SwfStyleChangeRecord(bool hasLine, bool hasFill1, bool hasFill0, bool hasMoveTo, std::int32_t moveX,
                       std::int32_t moveY, std::uint32_t fill0, std::uint32_t fill1, std::uint32_t line);
  void Write(SwfStream& out) const override;
  void SetFillBits(int n) override { fillBits_ = n; }
  void SetLineBits(int n) override { lineBits_ = n; }
  void UpdateBounds(std::int32_t& penX, std::int32_t& penY, SwfRect& bounds) const override;

private:
  bool hasLine_, hasFill1_, hasFill0_, hasMoveTo_;
  std::int32_t moveX_, moveY_;
  std::uint32_t fill0_, fill1_, line_;
  // Width shared by moveX_ and moveY_, sign bit included.
  int moveBits_;
  // Handed in by the container, since the widths depend on its styles and not on this record.
  int fillBits_ = 0, lineBits_ = 0;
};

// A line relative to the pen. It may be longer than one record can hold; Write then emits several.
class SwfStraightEdge : public SwfShapeRecord {
public:
  SwfStraightEdge(std::int32_t dx, std::int32_t dy);
  void Write(SwfStream& out) const override;
  void UpdateBounds(std::int32_t& penX, std::int32_t& penY, SwfRect& bounds) const override;
  std::int32_t Dx() const { return dx_; }
  std::int32_t Dy() const { return dy_; }
  // Also true for (0, 0), which matches how Write encodes an edge of length zero.
  bool IsVertical() const { return dx_ == 0; }
  bool IsGeneral() const { return dx_ != 0 && dy_ != 0; }
  // Width of the undivided edge, at least 2; above 17 Write splits it.
  int Bits() const { return bits_; }

private:
  std::int32_t dx_, dy_;
  int bits_;
};

// A quadratic curve whose control counts from the pen and whose anchor counts from the control.
// With control (100, 0) and anchor (0, 100) the pen moves by (100, 100) in all.
class SwfCurvedEdge : public SwfShapeRecord {
public:
  SwfCurvedEdge(std::int32_t controlDx, std::int32_t controlDy, std::int32_t anchorDx, std::int32_t anchorDy);
  void Write(SwfStream& out) const override;
  void UpdateBounds(std::int32_t& penX, std::int32_t& penY, SwfRect& bounds) const override;
  std::int32_t ControlDx() const { return cdx_; }
  std::int32_t ControlDy() const { return cdy_; }
  std::int32_t AnchorDx() const { return adx_; }
  std::int32_t AnchorDy() const { return ady_; }

private:
  std::int32_t cdx_, cdy_, adx_, ady_;
  int bits_;
};

// Closes a record list and pads it to a whole byte. It draws nothing, so pen and bounds stay as
// they are.
class SwfEndShapeRecord : public SwfShapeRecord {
public:
  void Write(SwfStream& out) const override;
  void UpdateBounds(std::int32_t&, std::int32_t&, SwfRect&) const override {}
};

using SwfShapeRecordList = std::vector<std::unique_ptr<SwfShapeRecord>>;

// SHAPE: a shape without styles (font glyphs).
class SwfShape {
public:
  void AddRecord(std::unique_ptr<SwfShapeRecord> record) { records_.push_back(std::move(record)); }
  void Write(SwfStream& out) const;
  // Write stores both widths in 4 bits, so they must lie in 0 to 15 and be wide enough for the
  // largest index the records use.
  int numFillBits = 0;
  int numLineBits = 0;
  const SwfShapeRecordList& Records() const { return records_; }

private:
  SwfShapeRecordList records_;
};

// SHAPEWITHSTYLE of a DefineShape.
class SwfShapeWithStyle {
public:
  SwfShapeWithStyle(std::unique_ptr<SwfFillStyleArray> fills, std::unique_ptr<SwfLineStyleArray> lines);
  // Gives the record the bit counts, moves the pen, grows bounds, appends it.
  void AddRecord(std::unique_ptr<SwfShapeRecord> record, SwfRect& bounds);
  void Write(SwfStream& out) const;
  int NumFillBits() const { return numFillBits_; }
  int NumLineBits() const { return numLineBits_; }

private:
  // Pen position after the last record added, needed only to grow the bounds.
  std::int32_t penX_ = 0, penY_ = 0;
  std::unique_ptr<SwfFillStyleArray> fills_;
  std::unique_ptr<SwfLineStyleArray> lines_;
  // Fixed at construction from the style counts, so the arrays must be complete when they are
  // handed over.
  int numFillBits_, numLineBits_;
  SwfShapeRecordList records_;
};

// Grows rect to include the point.
void SwfGrowRect(SwfRect& rect, std::int32_t x, std::int32_t y);
