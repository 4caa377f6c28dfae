// The zlib streams a movie holds (the compressed movie body, lossless
// bitmaps, alpha planes), all made here: libdeflate at the levels chosen by
// measurement (bench/README.md, "Deflate").
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// What is compressed: pixels (lossless bitmaps, alpha planes) or a movie's
// body; each has its level.
enum class SwfDeflateKind { Pixels, Movie };
inline constexpr int kPixelsDeflateLevel = 4;
inline constexpr int kMovieDeflateLevel = 6;

// A zlib stream (header, deflate data, Adler-32) of the bytes; throws
// std::runtime_error when no compressor can be had.
std::vector<std::uint8_t> SwfZlibCompress(std::span<const std::uint8_t> data,
                                          SwfDeflateKind kind = SwfDeflateKind::Pixels);
