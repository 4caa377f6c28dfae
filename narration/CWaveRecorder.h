// The recorder's microphone input: two buffers in turn on a wave-in
// device; each completed buffer is copied into a list of blocks, which
// GetWave joins into one sound. Finished buffers come back on the device's
// thread; while stopping nothing is queued again.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "narration/CWave.h"
#include "platform/audio/Audio.h"

class CWaveRecorder {
public:
  CWaveRecorder();
  ~CWaveRecorder();
  CWaveRecorder(const CWaveRecorder&) = delete;
  CWaveRecorder& operator=(const CWaveRecorder&) = delete;

  void SetFormat(const WaveFormat& format);
  void SetDevice(int id) { deviceId_ = id; }
  bool Open();
  bool Start(uint32_t bufferBytes);
  bool Pause();
  bool Resume();
  bool Close();
  CWave GetWave();
  int LastResult() const { return lastResult_; }
  size_t BlockCount() const { return blocks_.size(); }

private:
  void OnData(platform::audio::WaveBuffer* header);
  bool QueueNext();
  void FreeData(int index);

  std::unique_ptr<platform::audio::WaveIn> device_;
  bool keepBlocks_ = true;
  std::atomic<bool> stopping_{true};
  std::vector<CSampleArray> blocks_;
  int lastResult_ = 0;
  int current_ = -1;
  uint32_t bufferBytes_ = 0;
  platform::audio::WaveBuffer headers_[2];
  std::vector<uint8_t> data_[2];
  CWave format_;
  int deviceId_ = -1;
};
