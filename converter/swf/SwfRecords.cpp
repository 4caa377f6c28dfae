/*
 * Holds the bit-packed records used by the tags: rectangles, colours, matrices and colour
 * transforms. Constructors work out field widths from the largest magnitude, and Write puts the
 * width in front of the signed fields it governs. The concat functions combine two transforms into
 * a new one, with terms limited so that they fit those fields, and TransformRect maps a box
 * through a matrix.
 */
#include "converter/swf/SwfRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Matrix terms are written with at most 31 bits; limit them both ways so a
// huge factor can never make a field the format cannot hold.
std::int32_t LimitTerm(double v) {
  // Cuts towards zero, so 1.9 gives 1 and -1.9 gives -1.
  double t = std::trunc(v);
  // The negated test is also true for NaN, which a plain greater-than would let through to the
  // cast; NaN becomes 0, a too large value the maximum.
  if (!(t <= SwfMatrix::kMaxTerm)) return std::isnan(t) ? 0 : SwfMatrix::kMaxTerm;
  if (t < -SwfMatrix::kMaxTerm) return -SwfMatrix::kMaxTerm;
  return static_cast<std::int32_t>(t);
}

std::uint32_t Abs32(std::int32_t v) {
  // Widened to 64 bits first, since the lowest 32-bit value has no positive 32-bit counterpart; it
  // yields 2147483648.
  return v < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(v)) : static_cast<std::uint32_t>(v);
}

// Combined colour transform terms stay inside what a channel can use.
constexpr double kMaxMultiplier = 63.99609375;  // 16383 / 256
// A channel runs from 0 to 255, so adding or taking 255 already spans it.
constexpr double kMaxAddTerm = 255.0;

}  // namespace

// Counts the bits up to the highest one set, then adds extra, which callers here use for the sign.
// A magnitude of 5 needs 3 bits and gives 4; 0 gives 1. The limit of 32 stops the shift before it
// reaches the width of the type, which would be undefined.
int SwfBitsNeeded(std::uint32_t magnitude, int extra) {
  int n = 0;
  while (n < 32 && (magnitude >> n) != 0) ++n;
  return n + extra;
}

std::uint32_t SwfMaxAbs(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  return std::max({Abs32(a), Abs32(b), Abs32(c), Abs32(d)});
}

void SwfRect::Write(SwfStream& out) const {
  // One width serves all four edges: a largest edge of 11000 takes 14 bits plus the sign, so 15.
  int n = SwfBitsNeeded(SwfMaxAbs(xmin, xmax, ymin, ymax), 1);
  out.WriteBits(static_cast<std::uint32_t>(n), 5);
  out.WriteSignedBits(xmin, n);
  out.WriteSignedBits(xmax, n);
  out.WriteSignedBits(ymin, n);
  out.WriteSignedBits(ymax, n);
  out.FlushBits();
}

void SwfColor::Write(SwfStream& out) const {
  out.WriteUI8(red);
  out.WriteUI8(green);
  out.WriteUI8(blue);
  // Gives RGB or RGBA; the choice must suit the tag the colour is written into.
  if (writeAlpha) out.WriteUI8(alpha);
}

SwfMatrix::SwfMatrix() { ComputeBits(); }

// Terms passed without their flag are ignored and set to 1.0 or 0, so code that combines matrices
// can read the fields without testing the flags. Translations are stored as given.
SwfMatrix::SwfMatrix(bool hasScale_, std::int32_t sx, std::int32_t sy, bool hasRotate_, std::int32_t r0,
                     std::int32_t r1, std::int32_t tx, std::int32_t ty)
    : scaleX(hasScale_ ? LimitTerm(sx) : kOne),
      scaleY(hasScale_ ? LimitTerm(sy) : kOne),
      rotateSkew0(hasRotate_ ? LimitTerm(r0) : 0),
      rotateSkew1(hasRotate_ ? LimitTerm(r1) : 0),
      translateX(tx),
      translateY(ty),
      hasScale(hasScale_),
      hasRotate(hasRotate_) {
  ComputeBits();
  // Judged from the stored terms, not the flags, so a scale of exactly 1.0 still counts as
  // identity. Widths and this flag are worked out once; changing a term later would leave them
  // stale.
  identity = scaleX == kOne && scaleY == kOne && rotateSkew0 == 0 && rotateSkew1 == 0 && translateX == 0 &&
             translateY == 0;
}

void SwfMatrix::ComputeBits() {
  scaleBits = SwfBitsNeeded(SwfMaxAbs(scaleX, scaleY), 1);
  rotateBits = SwfBitsNeeded(SwfMaxAbs(rotateSkew0, rotateSkew1), 1);
  translateBits = SwfBitsNeeded(SwfMaxAbs(translateX, translateY), 1);
}

SwfMatrix SwfMatrix::Scale(float sx, float sy) {
  std::int32_t x = LimitTerm(static_cast<double>(sx) * kOne);
  std::int32_t y = LimitTerm(static_cast<double>(sy) * kOne);
  // When both factors come out as exactly 1.0 the scale is left out of the record.
  SwfMatrix m(!(x == kOne && y == kOne), x, y, false, 0, 0, 0, 0);
  return m;
}

// Each term is cut towards zero after scaling. At 90 degrees the cosine term is 0 and the sines
// come out as -65535 and 65535, as the degree constant is slightly below its true value. The scale
// flag is then set, because 0 differs from 1.0.
SwfMatrix SwfMatrix::Rotation(float degrees) {
  double a = static_cast<double>(degrees) * 0.017453292;
  std::int32_t c = LimitTerm(std::cos(a) * kOne);
  std::int32_t s0 = LimitTerm(-std::sin(a) * kOne);
  std::int32_t s1 = LimitTerm(std::sin(a) * kOne);
  bool scale = !(c == kOne);
  bool rotate = !(s0 == 0 && s1 == 0);
  return SwfMatrix(scale, c, c, rotate, s0, s1, 0, 0);
}

SwfMatrix SwfMatrix::Translation(std::int32_t tx, std::int32_t ty) {
  return SwfMatrix(false, kOne, kOne, false, 0, 0, tx, ty);
}

void SwfMatrix::Write(SwfStream& out) const {
  // One zero byte stands for no scale, no rotation and a translation width of 0, plus a padding
  // bit. The general path would use a width of 1 for zero translations and need 9 bits, so two
  // bytes.
  if (identity) {
    out.FlushBits();
    out.WriteUI8(0);
    return;
  }
  out.WriteBits(hasScale ? 1 : 0, 1);
  if (hasScale) {
    out.WriteBits(static_cast<std::uint32_t>(scaleBits), 5);
    out.WriteSignedBits(scaleX, scaleBits);
    out.WriteSignedBits(scaleY, scaleBits);
  }
  out.WriteBits(hasRotate ? 1 : 0, 1);
  if (hasRotate) {
    out.WriteBits(static_cast<std::uint32_t>(rotateBits), 5);
    out.WriteSignedBits(rotateSkew0, rotateBits);
    out.WriteSignedBits(rotateSkew1, rotateBits);
  }
  // Translation has no flag of its own, so its width and both values are written even when zero.
  out.WriteBits(static_cast<std::uint32_t>(translateBits), 5);
  out.WriteSignedBits(translateX, translateBits);
  out.WriteSignedBits(translateY, translateBits);
  out.FlushBits();
}

SwfCxform::SwfCxform() = default;

SwfCxform::SwfCxform(bool hasAdd_, bool hasMult_, std::int32_t mR, std::int32_t mG, std::int32_t mB,
                     std::int32_t mA, std::int32_t aR, std::int32_t aG, std::int32_t aB, std::int32_t aA)
    : hasAdd(hasAdd_), hasMult(hasMult_), mult{mR, mG, mB, mA}, add{aR, aG, aB, aA} {
  // One width covers multipliers and add terms together, including a group whose flag is off.
  std::uint32_t m = std::max(SwfMaxAbs(mR, mG, mB, mA), SwfMaxAbs(aR, aG, aB, aA));
  bits = SwfBitsNeeded(m, 1);
}

void SwfCxform::Write(SwfStream& out) const {
  out.WriteBits(hasAdd ? 1 : 0, 1);
  out.WriteBits(hasMult ? 1 : 0, 1);
  // Four bits hold a width of 15 at most. The highest combined multiplier, 16383, takes 14 bits
  // and a sign, which just fits.
  out.WriteBits(static_cast<std::uint32_t>(bits), 4);
  // Multipliers come before add terms, although the flags stand the other way round.
  if (hasMult)
    for (std::int32_t v : mult) out.WriteSignedBits(v, bits);
  if (hasAdd)
    for (std::int32_t v : add) out.WriteSignedBits(v, bits);
  out.FlushBits();
}

// Maps all four corners and takes the box around them, since rotation or a negative scale can swap
// which corner is lowest. With a horizontal scale of -1.0, edges 0 and 100 become -100 and 0.
SwfRect TransformRect(const SwfRect& r, const SwfMatrix& m) {
  const double xs[4] = {double(r.xmin), double(r.xmax), double(r.xmin), double(r.xmax)};
  const double ys[4] = {double(r.ymin), double(r.ymin), double(r.ymax), double(r.ymax)};
  SwfRect out;
  for (int i = 0; i < 4; ++i) {
    double x = xs[i] * m.scaleX / 65536.0 + ys[i] * m.rotateSkew1 / 65536.0 + m.translateX;
    double y = xs[i] * m.rotateSkew0 / 65536.0 + ys[i] * m.scaleY / 65536.0 + m.translateY;
    auto xi = static_cast<std::int32_t>(std::trunc(x));
    auto yi = static_cast<std::int32_t>(std::trunc(y));
    // The first corner seeds the box; starting from an empty rectangle would wrongly pull in the
    // origin.
    if (i == 0) {
      out = SwfRect(xi, yi, xi, yi);
      continue;
    }
    out.xmin = std::min(out.xmin, xi);
    out.xmax = std::max(out.xmax, xi);
    out.ymin = std::min(out.ymin, yi);
    out.ymax = std::max(out.ymax, yi);
  }
  return out;
}

// The result applies a first, then b, so the order of arguments matters. If a moves by 100 and b
// doubles, the translation is 200; swapped, it is 100.
SwfMatrix ConcatMatrix(const SwfMatrix& a, const SwfMatrix& b) {
  // The terms are combined as single-precision factors (1.0 = 65536).
  auto f = [](std::int32_t v) { return static_cast<float>(v) / 65536.0f; };
  float sx = (f(b.scaleX) * f(a.scaleX) + f(b.rotateSkew1) * f(a.rotateSkew0)) * 65536.0f;
  float sy = (f(b.rotateSkew0) * f(a.rotateSkew1) + f(b.scaleY) * f(a.scaleY)) * 65536.0f;
  float r0 = (f(b.rotateSkew0) * f(a.scaleX) + f(b.scaleY) * f(a.rotateSkew0)) * 65536.0f;
  float r1 = (f(b.scaleX) * f(a.rotateSkew1) + f(b.rotateSkew1) * f(a.scaleY)) * 65536.0f;
  float tx = static_cast<float>(b.translateX) + f(b.scaleX) * static_cast<float>(a.translateX) +
             f(b.rotateSkew1) * static_cast<float>(a.translateY);
  float ty = static_cast<float>(b.translateY) + f(b.scaleY) * static_cast<float>(a.translateY) +
             f(b.rotateSkew0) * static_cast<float>(a.translateX);
  std::int32_t isx = LimitTerm(sx), isy = LimitTerm(sy), ir0 = LimitTerm(r0), ir1 = LimitTerm(r1);
  // Flags are derived afresh from the results, so a doubling followed by a halving drops the scale
  // fields.
  bool hasScale = !(isx == SwfMatrix::kOne && isy == isx);
  bool hasRotate = !(ir0 == 0 && ir1 == 0);
  return SwfMatrix(hasScale, isx, isy, hasRotate, ir0, ir1, LimitTerm(tx), LimitTerm(ty));
}

// Applies a first, then b, channel by channel, with 256 standing for 1.0 in the multipliers.
SwfCxform ConcatCxform(const SwfCxform& a, const SwfCxform& b) {
  std::int32_t mult[4];
  std::int32_t add[4];
  bool anyMult = false, anyAdd = false;
  // A transform without multipliers multiplies by 1.0, one without add
  // terms adds nothing, whatever its unused fields hold.
  auto multOf = [](const SwfCxform& x, int c) { return x.hasMult ? double(x.mult[c]) : 256.0; };
  auto addOf = [](const SwfCxform& x, int c) { return x.hasAdd ? double(x.add[c]) : 0.0; };
  for (int c = 0; c < 4; ++c) {
    // Two multipliers of 128 give 0.25 here, which is stored as 64.
    double m = std::min(multOf(a, c) * multOf(b, c) / 65536.0, kMaxMultiplier);
    mult[c] = static_cast<std::int32_t>(std::trunc(m * 256.0));
    // The add term of a passes through b's multiplier: 100 with a multiplier of 128 and a further
    // 10 gives 60.
    double t = addOf(a, c) * multOf(b, c) / 256.0 + addOf(b, c);
    add[c] = static_cast<std::int32_t>(std::trunc(std::clamp(t, -kMaxAddTerm, kMaxAddTerm)));
    anyMult = anyMult || mult[c] != 256;
    anyAdd = anyAdd || add[c] != 0;
  }
  return SwfCxform(anyAdd, anyMult, mult[0], mult[1], mult[2], mult[3], add[0], add[1], add[2], add[3]);
}
