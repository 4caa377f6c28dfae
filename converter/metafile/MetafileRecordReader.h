/*
 * Turns byte offsets within one record into typed values. The typed reads test their range through
 * Need first, so a short record throws before a byte past its end is touched. No read position is
 * kept: each offset counts from the start of the span, and calls may come in any order. The span
 * is borrowed, so its bytes must outlive the reader and whatever Sub and From return.
 */
#pragma once
// Bounded little-endian reading of one metafile record's parameters: a read
// past the record's end is a malformed record (MetafileError).
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "converter/metafile/MetafilePainter.h"
#include "platform/base/ByteOrder.h"

class MetafileRecordReader {
public:
  explicit MetafileRecordReader(std::span<const std::uint8_t> bytes) : b_(bytes) {}
  std::size_t Size() const { return b_.size(); }
  std::span<const std::uint8_t> Bytes() const { return b_; }
  void Need(std::size_t at, std::size_t count) const {
    // Subtracting after the first test cannot wrap, while at + count could: with 10 bytes, at 8
    // and count 4, the test is 4 > 2 and throws.
    if (at > b_.size() || count > b_.size() - at)
      throw MetafileError{"needs " + std::to_string(at + count) + " parameter bytes, has " +
                          std::to_string(b_.size())};
  }
  std::uint8_t U8(std::size_t at) const {
    Need(at, 1);
    return b_[at];
  }
  std::uint16_t U16(std::size_t at) const {
    Need(at, 2);
    return platform::base::Le16(b_.data() + at);
  }
  std::int16_t S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::uint32_t U32(std::size_t at) const {
    Need(at, 4);
    return platform::base::Le32(b_.data() + at);
  }
  std::int32_t S32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  float F32(std::size_t at) const {
    std::uint32_t v = U32(at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  // A COLORREF: red, green, blue bytes.
  MfColor Color(std::size_t at) const {
    Need(at, 3);
    return {b_[at], b_[at + 1], b_[at + 2]};
  }
  std::span<const std::uint8_t> Sub(std::size_t at, std::size_t count) const {
    Need(at, count);
    return b_.subspan(at, count);
  }
  std::span<const std::uint8_t> From(std::size_t at) const {
    // A count of 0 lets at equal the size, which gives an empty span.
    Need(at, 0);
    return b_.subspan(at);
  }

private:
  std::span<const std::uint8_t> b_;
};
