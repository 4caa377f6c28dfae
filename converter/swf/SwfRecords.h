// Geometry and colour records of SWF: rectangles, colours, matrices and
// colour transforms, with the bit-width rules the writer uses.
#pragma once

#include <cstdint>

#include "converter/swf/SwfStream.h"

// 0 for a zero magnitude, else the number of binary digits; extra is added.
int SwfBitsNeeded(std::uint32_t magnitude, int extra);
// The largest absolute value of up to four integers.
std::uint32_t SwfMaxAbs(std::int32_t a, std::int32_t b, std::int32_t c = 0, std::int32_t d = 0);

// A record that writes itself (gradient records, line styles, colour transforms).
class SwfRecord {
public:
  virtual ~SwfRecord() = default;
  virtual void Write(SwfStream& out) const = 0;

protected:
  SwfRecord() = default;
  SwfRecord(const SwfRecord&) = default;
  SwfRecord& operator=(const SwfRecord&) = default;
};

// RECT, in twips; constructed as (xmin, ymin, xmax, ymax).
struct SwfRect {
  std::int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  SwfRect() = default;
  SwfRect(std::int32_t xmin_, std::int32_t ymin_, std::int32_t xmax_, std::int32_t ymax_)
      : xmin(xmin_), xmax(xmax_), ymin(ymin_), ymax(ymax_) {}
  void Write(SwfStream& out) const;
  bool operator==(const SwfRect&) const = default;
};

// RGB or RGBA; writeAlpha chooses the form, owners switch it to suit their tag.
struct SwfColor {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  bool writeAlpha = false;
  SwfColor() = default;
  SwfColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) : red(r), green(g), blue(b) {}
  SwfColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
      : red(r), green(g), blue(b), alpha(a), writeAlpha(true) {}
  void Write(SwfStream& out) const;
};

// MATRIX: 16.16 scale and rotate/skew terms, translation in twips.
class SwfMatrix {
public:
  static constexpr std::int32_t kOne = 65536;
  static constexpr std::int32_t kMaxTerm = 0x3FFFFFFF;

  SwfMatrix();  // identity
  SwfMatrix(bool hasScale, std::int32_t scaleX, std::int32_t scaleY, bool hasRotate, std::int32_t rotateSkew0,
            std::int32_t rotateSkew1, std::int32_t translateX, std::int32_t translateY);
  static SwfMatrix Scale(float sx, float sy);
  static SwfMatrix Rotation(float degrees);
  static SwfMatrix Translation(std::int32_t tx, std::int32_t ty);
  static SwfMatrix Identity() { return SwfMatrix(); }

  void Write(SwfStream& out) const;

  std::int32_t scaleX = kOne, scaleY = kOne, rotateSkew0 = 0, rotateSkew1 = 0;
  std::int32_t translateX = 0, translateY = 0;
  bool hasScale = false, hasRotate = false;
  int scaleBits = 0, rotateBits = 0, translateBits = 1;
  bool identity = true;

private:
  void ComputeBits();
};

// CXFORMWITHALPHA: 8.8 multipliers, integer add terms.
class SwfCxform : public SwfRecord {
public:
  SwfCxform();  // changes nothing
  SwfCxform(bool hasAdd, bool hasMult, std::int32_t multR, std::int32_t multG, std::int32_t multB,
            std::int32_t multA, std::int32_t addR, std::int32_t addG, std::int32_t addB, std::int32_t addA);
  void Write(SwfStream& out) const override;

  bool hasAdd = false, hasMult = false;
  std::int32_t mult[4] = {256, 256, 256, 256};  // R, G, B, A
  std::int32_t add[4] = {0, 0, 0, 0};
  int bits = 1;
};

// The bounding box of the rectangle's corners mapped by the matrix.
SwfRect TransformRect(const SwfRect& rect, const SwfMatrix& matrix);
// The matrix that applies first, then second.
SwfMatrix ConcatMatrix(const SwfMatrix& first, const SwfMatrix& second);
// The colour transform that applies first, then second.
SwfCxform ConcatCxform(const SwfCxform& first, const SwfCxform& second);
