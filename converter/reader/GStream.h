// Little-endian reader over its own copy of a byte block. Reads that do not
// find their bytes give 0 and move nothing; the read that takes the block's
// last byte wraps the position to 0 and marks the end, after which every read
// gives 0. So a short record leaves defaults, never an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GStream {
public:
  GStream(const uint8_t* bytes, size_t length);
  explicit GStream(std::vector<uint8_t> bytes);

  uint8_t ReadUInt8();
  uint16_t ReadUInt16();
  uint32_t ReadUInt32();
  int32_t ReadInt32() { return int32_t(ReadUInt32()); }
  float ReadFloat();

  // Position = n modulo the size.
  void SetPosition(uint64_t n);
  // Moves back by n when n is smaller than the position; returns the position.
  size_t SkipBack(size_t n);
  // Moves forward by n, at most to the end (which marks the end).
  void Skip(size_t n);
  bool IsEOF() const { return endCount_ > 0; }
  size_t BytesLeft() const { return endCount_ > 0 || pos_ >= data_.size() ? 0 : data_.size() - pos_; }
  size_t GetPosition() const { return pos_; }
  size_t GetSize() const { return data_.size(); }
  const uint8_t* Data() const { return data_.data(); }
  // Up to n bytes from the position (fewer at the end), as Skip moves.
  std::vector<uint8_t> ReadBytes(size_t n);

private:
  uint32_t ReadLE(size_t n);

  std::vector<uint8_t> data_;
  size_t pos_ = 0;
  uint32_t endCount_ = 0;
};
