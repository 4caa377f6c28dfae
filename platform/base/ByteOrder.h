// Numbers (little-endian unless named big-endian) and UTF-16LE text read
// out of raw bytes and written into them. The pointer forms read or write
// exactly the bytes they name, so the caller checks the bounds first; the
// span forms count every byte past the end as zero. The Put forms append to
// a byte vector or a std::string.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform::base {

inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

inline uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint64_t Le64(const uint8_t* p) { return uint64_t(Le32(p)) | (uint64_t(Le32(p + 4)) << 32); }

inline uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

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

inline uint16_t Le16At(std::span<const uint8_t> b, size_t off) { return uint16_t(LeAt(b, off, 2)); }
inline uint32_t Le32At(std::span<const uint8_t> b, size_t off) { return LeAt(b, off, 4); }

// The code units of n bytes of UTF-16LE text; an odd last byte is dropped.
inline std::u16string Utf16Le(const uint8_t* p, size_t n) {
  std::u16string s;
  s.reserve(n / 2);
  for (size_t i = 0; i + 1 < n; i += 2) s.push_back(char16_t(Le16(p + i)));
  return s;
}

inline std::u16string Utf16Le(std::span<const uint8_t> b) { return Utf16Le(b.data(), b.size()); }

inline void Set16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }

inline void Set32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

inline void Set64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}

inline void SetBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

// What the Put forms append to: std::vector<uint8_t>, std::string and the like.
template <class Out>
concept ByteSink = requires(Out& out, uint8_t b) { out.push_back(typename Out::value_type(b)); };

// The low n bytes (at most 8) of v, little-endian.
template <ByteSink Out>
void PutLe(Out& out, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(typename Out::value_type(uint8_t(v >> (8 * i))));
}

template <ByteSink Out>
void Put16(Out& out, uint16_t v) {
  PutLe(out, v, 2);
}

template <ByteSink Out>
void Put32(Out& out, uint32_t v) {
  PutLe(out, v, 4);
}

template <ByteSink Out>
void Put64(Out& out, uint64_t v) {
  PutLe(out, v, 8);
}

template <ByteSink Out>
void PutBe16(Out& out, uint16_t v) {
  out.push_back(typename Out::value_type(uint8_t(v >> 8)));
  out.push_back(typename Out::value_type(uint8_t(v)));
}

template <ByteSink Out>
void PutBe32(Out& out, uint32_t v) {
  PutBe16(out, uint16_t(v >> 16));
  PutBe16(out, uint16_t(v));
}

}  // namespace platform::base
