// The recorder's narration output: plays a copy of a sound from its memory
// in chunks of 10240 bytes through ten headers in rotation, each chunk
// queued again from the device's thread when one comes back.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "narration/CWave.h"
#include "platform/audio/Audio.h"

class CWavePlayer {
public:
  static constexpr uint32_t kChunkBytes = 10240;
  static constexpr int kHeaders = 10;

  CWavePlayer();
  ~CWavePlayer();
  CWavePlayer(const CWavePlayer&) = delete;
  CWavePlayer& operator=(const CWavePlayer&) = delete;

  void SetWave(const CWave& sound) { sound_ = sound; }
  void SetDevice(int id) { deviceId_ = id; }
  bool Open();
  // Start and end in thousandths of the sound, -1 for its beginning / end.
  bool Play(int start, int end);
  bool Pause();
  bool Resume();
  bool Stop();
  bool IsPlaying() const;
  int LastResult() const { return lastResult_; }
  uint64_t Position() const { return position_; }
  uint64_t End() const { return end_; }

private:
  void OnDone(platform::audio::WaveBuffer* header);
  bool QueueNext();

  std::atomic<uint64_t> end_{0}, position_{0};
  uint64_t total_ = 0;
  std::unique_ptr<platform::audio::WaveOut> device_;
  int lastResult_ = 0;
  int lastIndex_ = -1;
  platform::audio::WaveBuffer headers_[kHeaders];
  CWave sound_;
  int deviceId_ = -1;
  std::atomic<bool> idle_{true};
};
