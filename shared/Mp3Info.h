// MP3 frame scanner: reads an MP3 file as a sequence of MPEG audio Layer III
// frames (MPEG-1, MPEG-2 and MPEG-2.5), keeping every frame's bytes in file
// order. Decodes no audio and reads no ID3 or Xing information: anything
// between frames is skipped byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// One decoded frame header.
struct Mp3FrameHeader {
  int layerCode = 3;    // 0 Layer I, 1 Layer II, 2 Layer III, 3 reserved
  int versionCode = 3;  // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5, 3 reserved
  int sampleRate = 0;   // Hz
  int stereo = 0;       // 1 unless the channel mode is single channel
  int bitRate = 0;      // bit/s
  bool padding = false;

  // Bytes of the frame, padding byte included.
  uint32_t FrameSize() const;
  // PCM samples one frame decodes to: 1152 for MPEG-1 Layer III, else 576.
  int SamplesPerFrame() const { return versionCode == 0 ? 1152 : 576; }
};

// The Layer I-III bit-rate table in kbit/s. lowSamplingFrequency is 0 for
// MPEG-1, 1 for MPEG-2 and 2.5; every argument is clamped into its range;
// index 0 (free format) and 15 (forbidden) give 0.
int Mp3BitrateKbps(int lowSamplingFrequency, int layerCode, int bitrateIndex);

// Decodes the 4 bytes at the start of `bytes` as a Layer III header with a
// known sample rate and bit rate; false for anything else.
bool DecodeMp3FrameHeader(std::span<const uint8_t> bytes, Mp3FrameHeader& header);

// Position of the first acceptable Layer III header at or after `from`, or
// npos when none is left.
size_t FindMp3FrameHeader(std::span<const uint8_t> bytes, size_t from, Mp3FrameHeader& header);

class Mp3Info {
public:
  // Largest MP3 file read; bigger files are taken as unreadable (a 45-minute
  // sound at 320 kbit/s is about 100 MB).
  static constexpr uintmax_t kMaxFileBytes = 512u * 1024u * 1024u;

  Mp3Info() = default;
  explicit Mp3Info(const std::u16string& path) { Read(path); }

  // Resets everything, then scans the file. A file that cannot be opened
  // (or is too large) leaves everything empty.
  void Read(const std::u16string& path);
  void Read(const std::filesystem::path& path);
  // Resets everything, then scans the bytes.
  void ReadBytes(std::span<const uint8_t> bytes);

  // frames x samples per frame / sample rate, in milliseconds; 0 without
  // frames.
  double GetDurationMs() const;

  size_t FrameCount() const { return frames_.size(); }
  std::span<const uint8_t> Frame(size_t i) const;
  uint32_t FrameSize(size_t i) const { return frames_[i].size; }

  int SamplesPerFrame() const { return samplesPerFrame_; }
  int LayerCode() const { return layerCode_; }
  int VersionCode() const { return versionCode_; }
  int SampleRate() const { return sampleRate_; }
  int Stereo() const { return stereo_; }
  int BitRate() const { return bitRate_; }
  bool FramesDiffer() const { return framesDiffer_; }

private:
  struct FrameRef {
    size_t offset;
    uint32_t size;
  };

  void Clear();
  void Scan();
  void Keep(const Mp3FrameHeader& h);

  std::vector<uint8_t> data_;
  std::vector<FrameRef> frames_;
  int samplesPerFrame_ = 0;
  int layerCode_ = 0;
  int versionCode_ = 0;
  int sampleRate_ = 0;
  int stereo_ = 0;
  int bitRate_ = 0;
  bool framesDiffer_ = false;
};
