/*
 * Finds Layer III frames in a byte buffer and records where each one lies. Both Read and ReadBytes
 * clear the old state, fill data_ and run Scan, which alternates between searching for a header
 * and jumping over the frame it describes. Keep carries the format values of the latest frame into
 * the members, from which the duration is later computed.
 */
#include "shared/Mp3Info.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "shared/PathUtil.h"

namespace {

// kbit/s by [MPEG-1 | MPEG-2/2.5][layer code][index].
constexpr int kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};

constexpr int kBaseRates[3] = {44100, 48000, 32000};

// Version bits 0..3 -> version code (MPEG-2.5, reserved, MPEG-2, MPEG-1).
constexpr int kVersionCodes[4] = {2, 3, 1, 0};

}  // namespace

uint32_t Mp3FrameHeader::FrameSize() const {
  if (sampleRate <= 0) return 0;
  const uint32_t factor = versionCode != 0 ? 72 : 144;
  // At 128000 bit/s and 44100 Hz, 144 * 128000 / 44100 gives 417 bytes, or 418 with padding. The
  // division must round down before the padding byte is added.
  return factor * static_cast<uint32_t>(bitRate) / static_cast<uint32_t>(sampleRate) + (padding ? 1 : 0);
}

int Mp3BitrateKbps(int lowSamplingFrequency, int layerCode, int bitrateIndex) {
  const int f = std::clamp(lowSamplingFrequency, 0, 1);
  const int l = std::clamp(layerCode, 0, 2);
  const int i = std::clamp(bitrateIndex, 0, 15);
  return kBitrates[f][l][i];
}

// Fields are written before the last checks, so h is meaningful only when true is returned. Bytes
// FF FB 90 decode to MPEG-1 Layer III, 128 kbit/s, 44100 Hz, no padding.
bool DecodeMp3FrameHeader(std::span<const uint8_t> bytes, Mp3FrameHeader& h) {
  if (bytes.size() < 4) return false;
  const uint8_t b1 = bytes[1], b2 = bytes[2], b3 = bytes[3];
  if (bytes[0] != 0xFF || b1 < 0xE0) return false;
  h.versionCode = kVersionCodes[(b1 >> 3) & 3];
  h.layerCode = 3 - ((b1 >> 1) & 3);
  h.stereo = (b3 >> 6) == 3 ? 0 : 1;
  if (h.versionCode == 3 || h.layerCode != 2) return false;
  // The reserved rate index is no header at all: taking it as 32 kHz would
  // turn junk between frames into frames.
  const int rateIndex = (b2 >> 2) & 3;
  // Index 3 would also read past the end of kBaseRates.
  if (rateIndex == 3) return false;
  // The version code is the number of halvings: 44100 becomes 22050 for MPEG-2 and 11025 for
  // MPEG-2.5.
  h.sampleRate = kBaseRates[rateIndex] >> h.versionCode;
  h.bitRate = Mp3BitrateKbps(h.versionCode != 0 ? 1 : 0, h.layerCode, b2 >> 4) * 1000;
  h.padding = ((b2 >> 1) & 1) != 0;
  return h.sampleRate != 0 && h.bitRate != 0;
}

size_t FindMp3FrameHeader(std::span<const uint8_t> bytes, size_t from, Mp3FrameHeader& header) {
  // Written as pos + 3 because size() - 4 would wrap around for inputs shorter than four bytes.
  for (size_t pos = from; pos + 3 < bytes.size(); ++pos) {
    if (bytes[pos] != 0xFF) continue;
    if (DecodeMp3FrameHeader(bytes.subspan(pos, 4), header)) return pos;
  }
  return std::string::npos;
}

void Mp3Info::Clear() {
  data_.clear();
  frames_.clear();
  samplesPerFrame_ = layerCode_ = versionCode_ = sampleRate_ = stereo_ = bitRate_ = 0;
  framesDiffer_ = false;
}

void Mp3Info::Read(const std::u16string& path) { Read(std::filesystem::path(NativePath(path))); }

void Mp3Info::Read(const std::filesystem::path& path) {
  Clear();
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Keeps only the bytes actually delivered, in case the read comes up short.
  bytes.resize(static_cast<size_t>(in.gcount()));
  data_ = std::move(bytes);
  Scan();
}

void Mp3Info::Keep(const Mp3FrameHeader& h) {
  // The first frame has nothing to be compared with, so Scan must call Keep before adding the
  // frame. Once set, framesDiffer_ stays set until Clear; a change of bit rate alone is enough.
  if (!frames_.empty() && (h.layerCode != layerCode_ || h.versionCode != versionCode_ ||
                           h.sampleRate != sampleRate_ || h.stereo != stereo_ || h.bitRate != bitRate_)) {
    framesDiffer_ = true;
  }
  layerCode_ = h.layerCode;
  versionCode_ = h.versionCode;
  sampleRate_ = h.sampleRate;
  stereo_ = h.stereo;
  bitRate_ = h.bitRate;
  samplesPerFrame_ = h.SamplesPerFrame();
}

void Mp3Info::ReadBytes(std::span<const uint8_t> bytes) {
  Clear();
  data_.assign(bytes.begin(), bytes.end());
  Scan();
}

void Mp3Info::Scan() {
  const std::span<const uint8_t> all(data_);
  Mp3FrameHeader h;
  size_t pos = 0;
  while ((pos = FindMp3FrameHeader(all, pos, h)) != std::string::npos) {
    Keep(h);
    // A last frame cut short by the end of the file keeps the bytes that
    // are there.
    const size_t size = std::min<size_t>(h.FrameSize(), all.size() - pos);
    frames_.push_back({pos, static_cast<uint32_t>(size)});
    // Skipping the whole frame keeps its audio bytes from being taken for headers. The step is at
    // least the four header bytes, so the loop ends.
    pos += size;
  }
}

// The span points into data_ and is valid only until the next read; i must be below FrameCount().
std::span<const uint8_t> Mp3Info::Frame(size_t i) const {
  return std::span<const uint8_t>(data_).subspan(frames_[i].offset, frames_[i].size);
}

double Mp3Info::GetDurationMs() const {
  if (frames_.empty() || sampleRate_ <= 0) return 0.0;
  // The last frame's values apply to all frames: 100 frames of 1152 samples at 44100 Hz last about
  // 2612 ms.
  return static_cast<double>(frames_.size()) * samplesPerFrame_ * 1000.0 / sampleRate_;
}
