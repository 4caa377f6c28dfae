/*
 * Feeds a sound to the output device through a ring of headers that point straight into the
 * sound's own memory. Play fills the ring from the caller's thread, then each finished header
 * makes OnDone queue one more chunk until position_ reaches end_. Those two values are what both
 * threads steer by, so moving position_ to end_ is how refilling is stopped. Open has to succeed
 * before Play can queue anything.
 */
#include "narration/CWavePlayer.h"

#include <algorithm>

#include "narration/SoundDevices.h"

namespace audio = platform::audio;

CWavePlayer::CWavePlayer() = default;

CWavePlayer::~CWavePlayer() {
  // The device's callback captures this object, so the device is shut down before the members go.
  if (device_) Stop();
}

bool CWavePlayer::Open() {
  if (device_) return true;
  lastResult_ = OpenWaveOutById(
      deviceId_, ToDeviceFormat(sound_.GetFormat()), [this](audio::WaveBuffer* h) { OnDone(h); }, device_);
  return lastResult_ == audio::kOk;
}

bool CWavePlayer::Play(int start, int end) {
  if (device_) {
    // With nothing left to play, the headers that Reset hands back do not make OnDone queue
    // further chunks.
    position_ = end_.load();
    lastResult_ = device_->Reset();
    if (lastResult_ != audio::kOk) return false;
  }
  const uint64_t bytes = sound_.GetDataBytes();
  const uint32_t align = std::max<uint32_t>(sound_.GetFormat().blockAlign, 1);
  uint64_t position = start == -1 ? 0 : bytes * uint64_t(std::max(start, 0)) / 1000;
  // Rounds up to a whole sample frame: with 10000 bytes, a start of 333 and an align of 4, 3330
  // becomes 3332.
  position = (position + align - 1) / align * align;
  const uint64_t last = end == -1 ? bytes : bytes * uint64_t(std::max(end, 0)) / 1000;
  if (last < position) return false;
  end_ = last;
  position_ = position;
  total_ = bytes;
  // QueueNext advances before use, so starting from the last slot makes it wrap to header 0.
  lastIndex_ = kHeaders - 1;
  if (!device_) return false;
  for (int i = 0; i < kHeaders && position_ < end_; ++i)
    if (!QueueNext()) return false;
  return true;
}

bool CWavePlayer::QueueNext() {
  const uint64_t n = std::min<uint64_t>(kChunkBytes, end_ - position_);
  if (n == 0) return false;
  lastIndex_ = lastIndex_ == kHeaders - 1 ? 0 : lastIndex_ + 1;
  audio::WaveBuffer& h = headers_[lastIndex_];
  h = audio::WaveBuffer();
  h.data = sound_.GetData() + position_;
  h.length = uint32_t(n);
  h.user = reinterpret_cast<uintptr_t>(this);
  lastResult_ = device_->Prepare(&h);
  if (lastResult_ == audio::kOk) lastResult_ = device_->Write(&h);
  if (lastResult_ == audio::kOk) {
    position_ += n;
    return true;
  }
  device_->Unprepare(&h);
  h = audio::WaveBuffer();
  // Steps back so that the next attempt uses the same slot again; slot 0 steps back to 9.
  lastIndex_ = lastIndex_ == 0 ? kHeaders - 1 : lastIndex_ - 1;
  return false;
}

void CWavePlayer::OnDone(audio::WaveBuffer* header) {
  if (!device_ || !header || header->user != reinterpret_cast<uintptr_t>(this)) return;
  idle_ = false;
  if (header->flags & audio::kBufferDone) {
    header->flags = 0;
    if (device_->Unprepare(header) != audio::kOk) return;
    header->data = nullptr;
  }
  if (position_ >= end_ || QueueNext()) idle_ = true;
}

bool CWavePlayer::IsPlaying() const {
  if (!idle_) return true;
  if (lastIndex_ < 0) return false;
  const audio::WaveBuffer& h = headers_[lastIndex_];
  if (h.flags == 0) return false;
  return !(h.flags & audio::kBufferDone);
}

bool CWavePlayer::Pause() {
  if (!device_) return false;
  lastResult_ = device_->Pause();
  return lastResult_ == audio::kOk;
}

bool CWavePlayer::Resume() {
  if (!device_) return false;
  lastResult_ = device_->Restart();
  return lastResult_ == audio::kOk;
}

bool CWavePlayer::Stop() {
  position_ = end_.load();
  if (!device_) return true;
  lastResult_ = device_->Reset();
  if (lastResult_ != audio::kOk) return false;
  lastResult_ = device_->Close();
  if (lastResult_ != audio::kOk) return false;
  device_.reset();
  return true;
}
