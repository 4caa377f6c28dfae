// The zlib streams a movie holds (the compressed movie body, lossless
// bitmaps, alpha planes), all made here: libdeflate at one level, chosen by
// measurement (bench/README.md, "Deflate").
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The libdeflate level of every zlib stream the converter writes.
inline constexpr int kSwfDeflateLevel = 6;

// A zlib stream (header, deflate data, Adler-32) of the bytes; throws
// std::runtime_error when no compressor can be had.
std::vector<std::uint8_t> SwfZlibCompress(std::span<const std::uint8_t> data);
