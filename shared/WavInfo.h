// Inspection of a wave file on disk: walks the RIFF chunks up to "fmt " and
// "data" without reading the samples.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ByteOrder.h"

struct WavInfo {
  std::ifstream file;
  std::vector<uint8_t> format;  // copy of the "fmt " body, at least 20 bytes
  uint32_t formatSize = 0;
  uint32_t dataSize = 0;
  int64_t dataOffset = -1;  // -1 until a "data" chunk was met
  int lastError = 0;

  uint16_t FormatTag() const { return format.size() >= 2 ? platform::base::Le16(format.data()) : 0; }
  uint32_t AverageBytesPerSecond() const;
};

// Largest "fmt " chunk copied; real ones hold 16 to 40 bytes.
inline constexpr uint32_t kMaxWavFormatChunk = 64 * 1024;

// The file opened for binary reading, or none for an empty path or a file
// that cannot be opened.
std::unique_ptr<WavInfo> WavInfoOpen(const std::u16string& path);
// 0 when "RIFF", "WAVE", "fmt " and "data" were met; otherwise -15 no record,
// -10 cannot seek to the start, -11 not "RIFF", -12 RIFF size below 4,
// -13 not "WAVE", -14 end of file before "fmt " and "data", -1 a seek failed
// or the format body was short, -2 the format chunk is too large.
int WavInfoParse(WavInfo* info);

// True when the file parses as RIFF/WAVE; the tag is the 16-bit format tag of
// its "fmt " chunk (0 first, and on failure).
bool GetWavFormatTag(const std::u16string& path, uint16_t& tag);

// The length of a wave file in milliseconds: its data chunk's size × 1000 /
// its average byte rate; 0 when the file cannot be opened or parsed or the
// byte rate is 0.
double GetWavDurationMs(const std::u16string& path);
