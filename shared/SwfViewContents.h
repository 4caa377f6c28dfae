// The persisted data of the suite's Flash display control: the whole
// "Contents" stream of the control's storage. No header, no version, no
// padding; counts are 32-bit little-endian:
//   Movie text as an archive string, UI32 N, N movie bytes ("FWS"/"CWS"),
//   UI32 M, M picture bytes (PNG when written by the control).
// An archive string is written wide: FF, FE FF, then the length in
// characters (one byte below 255; else FF and a UI16 below 0xFFFE; else FF,
// FF FF and a UI32), then UTF-16LE text. The 8-bit form (the same length
// prefix without FF FE FF, then bytes) is read as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ArchiveString {
  std::u16string text;  // 8-bit text is widened through the active code page
  bool wide = false;
};

// Reads an archive string at pos and moves pos behind it; false (pos
// unchanged) when it does not fit in the bytes.
bool ReadArchiveString(std::span<const uint8_t> bytes, size_t& pos, ArchiveString& out);
void WriteArchiveString(std::vector<uint8_t>& out, const std::u16string& text);

struct SwfViewContents {
  ArchiveString movie;
  std::vector<uint8_t> swf;
  std::vector<uint8_t> picture;
};

// False when the bytes do not hold the whole layout.
bool ReadSwfViewContents(std::span<const uint8_t> bytes, SwfViewContents& out);
std::vector<uint8_t> WriteSwfViewContents(const SwfViewContents& contents);
