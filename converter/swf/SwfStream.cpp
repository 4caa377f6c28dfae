/*
 * Packs bit fields into bytes and merges them with large runs that stay in their owners' memory.
 * Finished bytes go to bytes_, and an unfinished one waits in current_ with its bits at the top. A
 * data block records an offset into bytes_, and the output methods weave the blocks back in at
 * those offsets. Callers must flush before output, because the unfinished byte is neither counted
 * nor written.
 */
#include "converter/swf/SwfStream.h"

#include <cstring>

namespace {
constexpr int kLongTagLength = 62;     // longest body that fits the short header
constexpr int kSoundStreamBlock = 19;  // always written with the long header
}  // namespace

SwfStream::SwfStream() { bytes_.reserve(1024); }

void SwfStream::WriteBits(std::uint32_t value, int n) {
  // Bits above the value's 32 (a field wider than the value) are zeros.
  if (n > 32) {
    for (int zeros = n - 32; zeros > 0; zeros -= 32) WriteBits(0, zeros < 32 ? zeros : 32);
    n = 32;
  }
  if (n <= 0) return;
  // The partly filled byte's bits, then the field's, in one word: whole
  // bytes go out from the top, what is left stays partly filled.
  const int used = 8 - freeBits_;
  int pending = used + n;  // at most 40
  // A shift by 32 is undefined, so a full-width field skips the mask.
  const std::uint64_t field = n == 32 ? value : value & ((1u << n) - 1u);
  const std::uint64_t word = (std::uint64_t(current_ >> freeBits_) << n) | field;
  // With 3 bits waiting and a 7-bit field, pending is 10: one byte goes out and 2 bits stay,
  // leaving freeBits_ at 6.
  for (; pending >= 8; pending -= 8) bytes_.push_back(static_cast<std::uint8_t>(word >> (pending - 8)));
  freeBits_ = 8 - pending;
  current_ = static_cast<std::uint8_t>((word & ((1u << pending) - 1u)) << freeBits_);
}

void SwfStream::FlushBits() {
  // An aligned stream has 8 free bits, and without the test it would gain a zero byte.
  if (freeBits_ != 8) WriteBits(0, freeBits_);
}

void SwfStream::WriteUI8(std::uint32_t v) {
  if (freeBits_ == 8) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    return;
  }
  WriteBits(v & 0xFF, 8);
}

// Low byte first: 0x1234 becomes 34 12. Bit fields, by contrast, run from the highest bit.
void SwfStream::WriteUI16(std::uint32_t v) {
  WriteUI8(v);
  WriteUI8(v >> 8);
}

void SwfStream::WriteUI32(std::uint32_t v) {
  WriteUI16(v);
  WriteUI16(v >> 16);
}

void SwfStream::WriteBytes(const std::uint8_t* data, std::size_t size) {
  if (IsAligned()) {
    bytes_.insert(bytes_.end(), data, data + size);
    return;
  }
  for (std::size_t i = 0; i < size; ++i) WriteUI8(data[i]);
}

void SwfStream::WriteString(const std::string_view& s) {
  WriteBytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  WriteUI8(0);
}

void SwfStream::AddDataBlock(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  // The position counts buffer bytes alone, not earlier blocks. As bytes_ only grows, the list
  // stays sorted by position.
  blocks_.push_back({bytes_.size(), data, size});
}

void SwfStream::Append(SwfStream& other) {
  // Must be read before WriteBytes grows the buffer, or the blocks would land too late.
  std::size_t base = bytes_.size();
  WriteBytes(other.bytes_.data(), other.bytes_.size());
  for (const DataBlock& b : other.blocks_) blocks_.push_back({base + b.position, b.data, b.size});
  other.blocks_.clear();
  if (other.freeBits_ != 8) {
    int used = 8 - other.freeBits_;
    // The waiting bits sit at the top of current_, while WriteBits takes them from the bottom.
    WriteBits(static_cast<std::uint32_t>(other.current_) >> other.freeBits_, used);
  }
}

void SwfStream::WriteTag(int code, std::size_t length, SwfStream* body) {
  // The short header keeps the length in its low 6 bits, where 63 marks the long form. Code 9 with
  // length 3 gives 9 * 64 + 3 = 0x0243.
  if (length > kLongTagLength || code == kSoundStreamBlock) {
    WriteUI16((static_cast<std::uint32_t>(code) << 6) | 0x3F);
    WriteUI32(static_cast<std::uint32_t>(length));
  } else {
    WriteUI16((static_cast<std::uint32_t>(code) << 6) | static_cast<std::uint32_t>(length));
  }
  if (body) Append(*body);
}

std::size_t SwfStream::GetSize() const {
  std::size_t size = bytes_.size();
  for (const DataBlock& b : blocks_) size += b.size;
  return size;
}

void SwfStream::OverwriteBytes(std::size_t pos, const std::uint8_t* data, std::size_t size) {
  // A range that does not fit is ignored whole. Subtracting keeps the test from overflowing.
  if (pos > bytes_.size() || size > bytes_.size() - pos) return;
  std::memcpy(bytes_.data() + pos, data, size);
}

bool SwfStream::WriteToFile(std::FILE* file) {
  bool ok = true;
  std::size_t done = 0;
  auto put = [&](const std::uint8_t* p, std::size_t n) {
    // After the first failure nothing more is written, yet the block list is still emptied.
    if (ok && n > 0 && std::fwrite(p, 1, n, file) != n) ok = false;
  };
  for (const DataBlock& b : blocks_) {
    put(bytes_.data() + done, b.position - done);
    done = b.position;
    put(b.data, b.size);
  }
  put(bytes_.data() + done, bytes_.size() - done);
  blocks_.clear();
  return ok;
}

std::vector<std::uint8_t> SwfStream::ToBytes() const {
  std::vector<std::uint8_t> out;
  out.reserve(GetSize());
  std::size_t done = 0;
  for (const DataBlock& b : blocks_) {
    out.insert(out.end(), bytes_.begin() + done, bytes_.begin() + b.position);
    done = b.position;
    out.insert(out.end(), b.data, b.data + b.size);
  }
  out.insert(out.end(), bytes_.begin() + done, bytes_.end());
  return out;
}
