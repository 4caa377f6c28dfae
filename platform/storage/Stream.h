// A read-only, seekable view of one stream of a compound file. Clones share
// the bytes and keep their own position.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::storage {

class Stream {
public:
  enum class Origin { Begin, Current, End };

  explicit Stream(std::vector<uint8_t> bytes)
      : data_(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))) {}

  // Reads up to n bytes; returns how many were read.
  size_t Read(void* dst, size_t n) {
    size_t avail = pos_ < data_->size() ? data_->size() - pos_ : 0;
    n = std::min(n, avail);
    if (n) std::memcpy(dst, data_->data() + pos_, n);
    pos_ += n;
    return n;
  }
  // Moves the position; false (position unchanged) for a target before the
  // start. A target past the end is allowed; reads there give nothing.
  bool Seek(int64_t offset, Origin origin = Origin::Begin) {
    int64_t base = origin == Origin::Begin     ? 0
                   : origin == Origin::Current ? int64_t(pos_)
                                               : int64_t(data_->size());
    int64_t target = base + offset;
    if (target < 0) return false;
    pos_ = uint64_t(target);
    return true;
  }
  uint64_t Tell() const { return pos_; }
  uint64_t Size() const { return data_->size(); }
  uint64_t Left() const { return pos_ < data_->size() ? data_->size() - pos_ : 0; }
  std::unique_ptr<Stream> Clone() const { return std::unique_ptr<Stream>(new Stream(*this)); }
  const uint8_t* Data() const { return data_->data(); }

private:
  Stream(const Stream&) = default;
  std::shared_ptr<const std::vector<uint8_t>> data_;
  uint64_t pos_ = 0;
};

}  // namespace platform::storage
