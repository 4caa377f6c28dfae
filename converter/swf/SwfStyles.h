// Fill and line styles of SWF shapes.
#pragma once

#include <memory>
#include <vector>

#include "converter/swf/SwfRecords.h"

// Base of the fills a shape can refer to by index. Write must begin with the type byte, since a
// reader learns from it what follows.
class SwfFillStyle {
public:
  virtual ~SwfFillStyle() = default;
  virtual void Write(SwfStream& out) const = 0;
  // Switches every colour of the style to RGBA (DefineShape3) or RGB (DefineShape).
  virtual void SetWriteAlpha(bool on) = 0;
};

// One flat colour. It keeps its own copy, so switching alpha here leaves the caller's colour as it
// was.
class SwfSolidFill : public SwfFillStyle {
public:
  explicit SwfSolidFill(const SwfColor& color) : color_(color) {}
  void Write(SwfStream& out) const override;
  void SetWriteAlpha(bool on) override { color_.writeAlpha = on; }
  const SwfColor& Color() const { return color_; }

private:
  SwfColor color_;
};

// One stop of a gradient: a colour and the place where it is reached, from 0 at the start to 255
// at the end.
class SwfGradientRecord : public SwfRecord {
public:
  SwfGradientRecord(std::uint8_t ratio, const SwfColor& color) : ratio_(ratio), color_(color) {}
  void Write(SwfStream& out) const override;
  void SetWriteAlpha(bool on) { color_.writeAlpha = on; }
  std::uint8_t Ratio() const { return ratio_; }
  const SwfColor& Color() const { return color_; }

private:
  std::uint8_t ratio_;
  SwfColor color_;
};

// A stroke's width and colour. It has no type byte, which is why it derives from SwfRecord and not
// from SwfFillStyle.
class SwfLineStyle : public SwfRecord {
public:
  SwfLineStyle(std::uint16_t width, const SwfColor& color) : width_(width), color_(color) {}
  void Write(SwfStream& out) const override;
  void SetWriteAlpha(bool on) { color_.writeAlpha = on; }
  std::uint16_t Width() const { return width_; }
  const SwfColor& Color() const { return color_; }

private:
  // In twips, a twentieth of a pixel: a 2-pixel line has width 40.
  std::uint16_t width_;
  SwfColor color_;
};

// An owning list of records that write themselves.
template <class T>
class SwfRecordList {
public:
  // The record must not be null, because Write calls through each entry. Order matters: a style's
  // index is its position plus one.
  void Add(std::unique_ptr<T> record) { records_.push_back(std::move(record)); }
  std::size_t Count() const { return records_.size(); }
  const std::vector<std::unique_ptr<T>>& Records() const { return records_; }
  // Count as UI8 (extended: 0xFF then UI16 from 255 on), then the records.
  void Write(SwfStream& out, bool extendedCount) const {
    std::size_t n = records_.size();
    // 255 itself needs the long form because 0xFF is the marker: a count of 254 writes FE, 255
    // writes FF FF 00.
    if (extendedCount && n >= 255) {
      out.WriteUI8(0xFF);
      out.WriteUI16(static_cast<std::uint32_t>(n));
    } else {
      out.WriteUI8(static_cast<std::uint32_t>(n));
    }
    for (const auto& r : records_) r->Write(out);
  }

private:
  std::vector<std::unique_ptr<T>> records_;
};

// A linear or radial gradient, with a matrix that places it in the shape and an owned list of
// stops.
class SwfGradientFill : public SwfFillStyle {
public:
  SwfGradientFill(bool linear, const SwfMatrix& matrix,
                  std::unique_ptr<SwfRecordList<SwfGradientRecord>> records);
  void Write(SwfStream& out) const override;
  void SetWriteAlpha(bool on) override;
  bool IsLinear() const { return linear_; }
  const SwfMatrix& Matrix() const { return matrix_; }
  // The reference is valid because the constructor replaces a null list; it lives as long as this
  // fill.
  const SwfRecordList<SwfGradientRecord>& Records() const { return *records_; }

private:
  bool linear_;
  SwfMatrix matrix_;
  std::unique_ptr<SwfRecordList<SwfGradientRecord>> records_;
};

// Fills with a bitmap that is defined elsewhere and named here by its id. The matrix maps the
// bitmap to the shape, and the flag chooses between tiling it and clipping it at its edges.
class SwfBitmapFill : public SwfFillStyle {
public:
  SwfBitmapFill(bool repeating, std::uint16_t bitmapId, const SwfMatrix& matrix)
      : repeating_(repeating), bitmapId_(bitmapId), matrix_(matrix) {}
  void Write(SwfStream& out) const override;
  // Nothing to switch: this style holds no colour, so it is written alike for both shape tags.
  void SetWriteAlpha(bool) override {}
  bool IsRepeating() const { return repeating_; }
  std::uint16_t BitmapId() const { return bitmapId_; }
  const SwfMatrix& Matrix() const { return matrix_; }

private:
  bool repeating_;
  std::uint16_t bitmapId_;
  SwfMatrix matrix_;
};

using SwfFillStyleArray = SwfRecordList<SwfFillStyle>;
using SwfLineStyleArray = SwfRecordList<SwfLineStyle>;
