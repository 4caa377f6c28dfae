// A stream over an editable sound: as a playback source it reads the
// sound's data part from its own clone between a read and an end position;
// as a record sink it takes nothing.
#pragma once

#include <memory>
#include <mutex>

#include "narration/CSoundStream.h"

class CWaveFileStream : public CSoundStream {
public:
  // A playback source (kind 1) over a clone of the sound.
  explicit CWaveFileStream(const CWaveFile& sound);
  // A record sink (kind 2) of the format.
  explicit CWaveFileStream(const WaveFormat& format);

  int GetKind() const override { return kind_; }
  bool FillBuffer(CSoundBuffer& buffer) override;
  bool WriteBuffer(CSoundBuffer& buffer) override;
  int64_t SetStartFraction(double fraction) override;
  int64_t SetEndFraction(double fraction) override;
  int64_t GetDataBytes() const override;
  bool IsPlaybackSource() const override { return true; }
  int64_t ReadPosition() const;

private:
  int64_t PositionOf(double fraction) const;
  int kind_ = 0;
  std::unique_ptr<CWaveFile> sound_;
  int64_t read_ = 0;
  int64_t end_ = 0;
  mutable std::mutex mutex_;
};
