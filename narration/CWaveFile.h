// The sound of the audio editor: a wave file's header values over a clip
// that holds all its bytes, so that editing never touches the file on disk.
// Times are milliseconds, turned into whole sample frames of the data part.
// An end time of -1 means the end of the data, an insertion time of -1 the
// end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "narration/CScratchClip.h"

// The 18-byte format block, laid out as the wave devices take it.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 1;
  uint32_t samplesPerSec = 1;
  uint32_t avgBytesPerSec = 1;
  uint16_t blockAlign = 1;
  uint16_t bitsPerSample = 8;
  uint16_t extraSize = 0;
};
inline constexpr uint32_t kWaveFormatBodySize = 18;
inline constexpr uint32_t kEditableHeaderSize = kWaveFormatBodySize + 28;  // 46
// The most data a wave file's 32-bit sizes can describe.
inline constexpr int64_t kMaxWaveDataBytes = 0xFFFFFFFFLL - kEditableHeaderSize;

class CWaveFile {
public:
  CWaveFile();
  // Opens the file as the clip's source and walks its chunks; a parse error
  // only sets the error code.
  CWaveFile(const std::u16string& path, bool readOnly);
  // A headerless sound over a clip (copies).
  CWaveFile(std::unique_ptr<CClip> clip, int channels, int bits, int rate);
  ~CWaveFile();
  CWaveFile(const CWaveFile&) = delete;
  CWaveFile& operator=(const CWaveFile&) = delete;

  bool Open(const std::u16string& path, bool readOnly);
  bool Create(const std::u16string& path, int channels, int bits, int rate);

  int ReadData(void* buffer, int64_t offset, int64_t count) const;
  int64_t WriteData(const void* buffer, int64_t count);
  std::unique_ptr<CWaveFile> CopyRange(double start, double end) const;
  bool DeleteRange(double start, double end);
  bool InsertFrom(const CWaveFile& source, double at, double start, double end);
  bool AppendFrom(const CWaveFile& source, double start, double end);
  bool AppendFile(const std::u16string& path, double start, double end, bool readOnly);
  bool InsertSilence(double at, double length);
  static std::unique_ptr<CWaveFile> MakeSilence(double length, int channels, int bits, int rate);
  // The cached 10 s silence of this sound's format, made on first use.
  CWaveFile* GetSilence();
  bool HasSilence() const { return silence_ != nullptr; }
  bool SaveRange(const std::u16string& path, double start, double end);
  bool IsSilent(double start, double end, CWaveFile* silence = nullptr);
  bool IsAllSilent(CWaveFile* silence = nullptr) { return IsSilent(0, -1, silence); }
  bool HasSameFormat(const CWaveFile& other) const;
  bool Equals(const CWaveFile& other) const;
  std::unique_ptr<CWaveFile> Clone() const;
  // Saves the sound to a scratch wave, has lame encode it and removes it.
  bool EncodeToMp3(const std::u16string& out, double rateKhz, int bitRate, int channels);

  // The 46-byte header for the current data length.
  std::string BuildHeader() const;
  // Into an open file at its position, or (file null) in place of the
  // clip's header; true when every byte was written.
  bool WriteHeader(std::FILE* file);

  const WaveFormat& Format() const { return format_; }
  int GetChannels() const { return format_.channels; }
  int GetBits() const { return format_.bitsPerSample; }
  int GetSampleRate() const { return static_cast<int>(format_.samplesPerSec); }
  int GetBlockAlign() const { return format_.blockAlign; }
  int64_t GetDataOffset() const { return dataOffset_; }
  int64_t GetDataLength() const { return dataLength_; }
  double GetDurationMs() const { return BytesToMs(dataLength_); }
  double BytesToMs(int64_t bytes) const;
  int64_t MsToBytes(double ms) const;
  double RoundMs(double ms) const { return BytesToMs(MsToBytes(ms)); }
  int GetError() const { return error_; }
  bool IsDirty() const { return dirty_; }
  bool IsReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on) { readOnly_ = on; }
  const std::u16string& GetPath() const { return path_; }
  CClip* GetClip() const { return clip_.get(); }
  long Id() const { return id_; }

private:
  int ParseHeader();
  int WalkChunks();
  void CloseContent();
  int64_t FrameUp(int64_t bytes) const;
  // Byte range of the data part for [start, end) in milliseconds.
  void DataRange(double start, double end, int64_t& from, int64_t& to) const;

  long id_;
  std::u16string path_;
  std::unique_ptr<CClip> clip_;
  std::unique_ptr<CWaveFile> silence_;
  bool dirty_ = false;
  bool readOnly_ = false;
  int error_ = 0;
  WaveFormat format_;
  int64_t dataOffset_ = 0;
  int64_t writePosition_ = 0;
  int64_t dataLength_ = 0;
};
