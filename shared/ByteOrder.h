// Numbers (little-endian unless named big-endian) and UTF-16LE text read
// out of raw bytes. The pointer forms read exactly the bytes they name, so
// the caller checks the bounds first; the span forms count every byte past
// the end as zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

inline uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The n bytes (at most 4) at off as one little-endian value.
inline uint32_t LeAt(std::span<const uint8_t> b, size_t off, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i)
    if (off < b.size() && size_t(i) < b.size() - off) v |= uint32_t(b[off + i]) << (8 * i);
  return v;
}

inline uint32_t Le32At(std::span<const uint8_t> b, size_t off) { return LeAt(b, off, 4); }

// The code units of n bytes of UTF-16LE text; an odd last byte is dropped.
inline std::u16string Utf16Le(const uint8_t* p, size_t n) {
  std::u16string s;
  s.reserve(n / 2);
  for (size_t i = 0; i + 1 < n; i += 2) s.push_back(char16_t(p[i] | (p[i + 1] << 8)));
  return s;
}

inline std::u16string Utf16Le(std::span<const uint8_t> b) { return Utf16Le(b.data(), b.size()); }
