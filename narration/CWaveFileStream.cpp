/*
 * Hands a sound's data to playback one buffer at a time. FillBuffer reads at read_ and moves it
 * on, SetStartFraction places it, and mutex_ lets both be called from different threads.
 */
#include "narration/CWaveFileStream.h"

#include <algorithm>

CWaveFileStream::CWaveFileStream(const CWaveFile& sound) : sound_(sound.Clone()) {
  if (sound_) {
    kind_ = 1;
    format_ = sound_->Format();
    end_ = sound_->GetDataLength();
  }
}

CWaveFileStream::CWaveFileStream(const WaveFormat& format) : kind_(2) { format_ = format; }

bool CWaveFileStream::FillBuffer(CSoundBuffer& buffer) {
  if (kind_ != 1) return false;
  std::lock_guard<std::mutex> hold(mutex_);
  const int n = sound_->ReadData(buffer.Data(), read_, int64_t(buffer.Size()));
  // At the end of the data the buffer is set to size 0 and the call returns false, which tells the
  // player to stop asking.
  buffer.SetSize(size_t(std::max(n, 0)));
  if (n > 0) read_ += n;
  return n > 0;
}

bool CWaveFileStream::WriteBuffer(CSoundBuffer& buffer) {
  if (kind_ != 2) return false;
  std::lock_guard<std::mutex> hold(mutex_);
  return buffer.Size() == 0;
}

// Takes no lock itself: the setters already hold mutex_, which must not be locked twice by one
// thread. Half of a 2000 ms sound at 176400 bytes per second is byte 176400.
int64_t CWaveFileStream::PositionOf(double fraction) const {
  if (!sound_) return 0;
  fraction = std::clamp(fraction, 0.0, 1.0);
  return sound_->MsToBytes(sound_->GetDurationMs() * fraction);
}

int64_t CWaveFileStream::SetStartFraction(double fraction) {
  std::lock_guard<std::mutex> hold(mutex_);
  read_ = PositionOf(fraction);
  return read_;
}

int64_t CWaveFileStream::SetEndFraction(double fraction) {
  std::lock_guard<std::mutex> hold(mutex_);
  end_ = PositionOf(fraction);
  return end_;
}

int64_t CWaveFileStream::GetDataBytes() const { return sound_ ? sound_->GetDataLength() : 0; }

int64_t CWaveFileStream::ReadPosition() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return read_;
}
