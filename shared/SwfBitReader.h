// Reads the bit fields of SWF records: unsigned and signed fields of up to 32
// bits, most significant bit first, over a byte span. Reading past the end
// gives zero bits and marks the reader overrun, so a caller decides once
// whether a short record is an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class SwfBitReader {
public:
  explicit SwfBitReader(std::span<const std::uint8_t> bytes, std::size_t bytePos = 0)
      : bytes_(bytes), pos_(bytePos) {}

  // An unsigned field of n bits (0 to 32).
  std::uint32_t UB(unsigned n) {
    std::uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
      std::uint32_t bit = 0;
      if (pos_ < bytes_.size())
        bit = (bytes_[pos_] >> (7 - bit_)) & 1u;
      else
        overrun_ = true;
      v = v << 1 | bit;
      if (++bit_ == 8) bit_ = 0, ++pos_;
    }
    return v;
  }
  // A signed field of n bits (0 to 32), sign-extended.
  std::int32_t SB(unsigned n) {
    if (n == 0) return 0;
    std::uint32_t v = UB(n);
    if (n < 32 && (v & (1u << (n - 1)))) v |= ~((1u << n) - 1);
    return static_cast<std::int32_t>(v);
  }
  // Moves to the start of the next byte unless already at one.
  void Align() {
    if (bit_) bit_ = 0, ++pos_;
  }
  std::uint32_t U8() { return Align(), UB(8); }
  std::uint32_t U16() {
    std::uint32_t lo = U8();
    return lo | U8() << 8;
  }

  // The byte position (of the partly read byte while inside one).
  std::size_t Pos() const { return pos_; }
  // True once a field ran past the end of the bytes.
  bool Overrun() const { return overrun_; }

private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
  unsigned bit_ = 0;
  bool overrun_ = false;
};

// The stage RECT of a movie header: UB[5] Nbits, then Xmin, Xmax, Ymin,
// Ymax. The stage starts at 0, 0, so its fields are taken as unsigned
// numbers of Nbits bits.
struct SwfStageRect {
  std::uint32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

inline SwfStageRect ReadSwfStageRect(SwfBitReader& r) {
  SwfStageRect rect;
  const unsigned n = r.UB(5);
  rect.xMin = r.UB(n);
  rect.xMax = r.UB(n);
  rect.yMin = r.UB(n);
  rect.yMax = r.UB(n);
  return rect;
}
