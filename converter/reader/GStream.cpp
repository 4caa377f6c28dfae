/*
 * Reads numbers and byte runs through a shared position and end mark. Reaching the end sets pos_
 * to 0 and raises endCount_, which nothing lowers, so SetPosition does not make a finished stream
 * readable again.
 */
#include "converter/reader/GStream.h"

#include <algorithm>
#include <cstring>

GStream::GStream(const uint8_t* bytes, size_t length) : data_(bytes, bytes + (bytes ? length : 0)) {}

GStream::GStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

uint32_t GStream::ReadLE(size_t n) {
  // Checking all n bytes up front means the wrap below can only happen on the last byte of a read.
  if (endCount_ > 0 || BytesLeft() < n) return 0;
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    v |= uint32_t(data_[pos_++]) << (8 * i);
    if (pos_ == data_.size()) {
      pos_ = 0;
      ++endCount_;
    }
  }
  return v;
}

uint8_t GStream::ReadUInt8() { return uint8_t(ReadLE(1)); }
uint16_t GStream::ReadUInt16() { return uint16_t(ReadLE(2)); }
uint32_t GStream::ReadUInt32() { return ReadLE(4); }

float GStream::ReadFloat() {
  uint32_t bits = ReadUInt32();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void GStream::SetPosition(uint64_t n) { pos_ = data_.empty() ? 0 : size_t(n % data_.size()); }

size_t GStream::SkipBack(size_t n) {
  if (n < pos_) pos_ -= n;
  return pos_;
}

void GStream::Skip(size_t n) {
  if (endCount_ > 0) return;
  // Comparing with the remainder avoids the overflow that pos_ + n could have.
  if (n >= data_.size() - pos_) {
    if (data_.empty()) return;
    pos_ = 0;
    ++endCount_;
  } else {
    pos_ += n;
  }
}

std::vector<uint8_t> GStream::ReadBytes(size_t n) {
  size_t take = std::min(n, BytesLeft());
  std::vector<uint8_t> out(data_.begin() + pos_, data_.begin() + pos_ + take);
  // Must follow the copy, since Skip may reset pos_ to 0.
  Skip(take);
  return out;
}
