// A bit-addressed byte buffer that SWF records and tags write into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

class SwfStream {
public:
  SwfStream();
  SwfStream(const SwfStream&) = delete;
  SwfStream& operator=(const SwfStream&) = delete;

  // Appends the low n bits of value (n from 0 to 32), most significant first.
  void WriteBits(std::uint32_t value, int n);
  void WriteSignedBits(std::int32_t value, int n) { WriteBits(static_cast<std::uint32_t>(value), n); }
  // Completes a partly filled byte with zero bits.
  void FlushBits();
  void WriteUI8(std::uint32_t v);
  void WriteUI16(std::uint32_t v);
  void WriteUI32(std::uint32_t v);
  void WriteBytes(const std::uint8_t* data, std::size_t size);
  // A NUL-terminated string: its bytes, then a 0 byte.
  void WriteString(const std::string_view& s);

  // A run of bytes that logically sits at the current byte position but is
  // written straight from its owner's memory; the owner must outlive the write.
  void AddDataBlock(const std::uint8_t* data, std::size_t size);
  // Appends other (its bytes, its data blocks at the matching positions, its
  // partly filled byte); other's block list is emptied.
  void Append(SwfStream& other);
  // A tag header (short form, or long form above 62 bytes and for
  // SoundStreamBlock), then the body when given.
  void WriteTag(int code, std::size_t length, SwfStream* body);

  // Whole bytes written plus the sizes of all data blocks.
  std::size_t GetSize() const;
  bool IsAligned() const { return freeBits_ == 8; }
  // Replaces bytes already written (used for the movie header).
  void OverwriteBytes(std::size_t pos, const std::uint8_t* data, std::size_t size);

  // Writes buffer and blocks to the file, blocks at their positions; the
  // block list is emptied. False when the file refuses a write.
  bool WriteToFile(std::FILE* file);
  // The same bytes as WriteToFile would write, without emptying the blocks.
  std::vector<std::uint8_t> ToBytes() const;

private:
  struct DataBlock {
    std::size_t position;
    const std::uint8_t* data;
    std::size_t size;
  };
  std::vector<std::uint8_t> bytes_;
  std::uint8_t current_ = 0;
  int freeBits_ = 8;
  std::vector<DataBlock> blocks_;
};
