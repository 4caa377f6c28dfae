// The recorder's sound in memory: a PCM format and its sample frames. It
// writes the canonical 44-byte wave header and reads files laid out exactly
// that way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "narration/CWaveFile.h"

// A file that is not the wave file it should be ("invalid file").
struct CFileException : std::runtime_error {
  enum Cause { kInvalidFile = 1, kCannotOpen = 2 };
  CFileException(Cause c, std::u16string p)
      : std::runtime_error(c == kInvalidFile ? "invalid file" : "cannot open file"),
        cause(c),
        path(std::move(p)) {}
  Cause cause;
  std::u16string path;
};

// One block of frame count x frame size bytes and 4 spare bytes after them.
class CSampleArray {
public:
  void Allocate(uint32_t frameSize, uint64_t frames);
  // Copies min(source frames, own frames) frames after clearing the block;
  // allocates first (the source's size) when there is no block yet.
  void CopyFrom(const CSampleArray& source);
  void Take(std::vector<uint8_t> block, uint32_t frameSize, uint64_t frames);
  uint8_t* Data() { return block_.empty() ? nullptr : block_.data(); }
  const uint8_t* Data() const { return block_.empty() ? nullptr : block_.data(); }
  uint32_t FrameSize() const { return frameSize_; }
  uint64_t Frames() const { return frames_; }
  uint64_t Bytes() const { return frames_ * frameSize_; }
  bool HasBlock() const { return !block_.empty(); }

private:
  std::vector<uint8_t> block_;
  uint32_t frameSize_ = 0;
  uint64_t frames_ = 0;
};

class CWave {
public:
  // Largest data part read from a file (2 GiB, the format's own reach).
  static constexpr uint64_t kMaxDataBytes = 0x7FFFFFFF;

  CWave() {
    format_.formatTag = 1;
    format_.channels = 0;
    format_.samplesPerSec = 0;
    format_.avgBytesPerSec = 0;
    format_.blockAlign = 0;
    format_.bitsPerSample = 0;
  }
  CWave(const CWave& other);
  CWave& operator=(const CWave& other);
  virtual ~CWave() = default;

  void SetFormat(int channels, int samplesPerSec, int bitsPerSample);
  const WaveFormat& GetFormat() const { return format_; }
  uint64_t GetFrameCount() const { return samples_.Frames(); }
  uint64_t GetDataBytes() const { return samples_.Frames() * format_.blockAlign; }
  uint8_t* GetData() { return samples_.Data(); }
  const uint8_t* GetData() const { return samples_.Data(); }
  // Takes the block (copy false) or copies its frames into the array.
  void Attach(std::vector<uint8_t> samples, uint64_t frames, bool copy);

  void Write(std::FILE* file) const;
  // Raises CFileException when the tags are not "RIFF" and "WAVEfmt ".
  void Read(std::FILE* file, const std::u16string& path = u"");
  void Serialize(std::FILE* file, bool loading, const std::u16string& path = u"");
  // Raises CFileException when the path cannot be opened.
  void SaveToFile(const std::u16string& path) const;
  // Any wave file, through the editable sound; never raises.
  void LoadFromFile(const std::u16string& path);

private:
  WaveFormat format_;
  CSampleArray samples_;
};
