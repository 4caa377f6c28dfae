// The audio editor's input thread: three buffers on the wave-in device,
// each handed to the data callback and queued again while recording.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "narration/CSoundStream.h"
#include "platform/audio/Audio.h"

// Captures sound on a thread of its own and passes it to one callback. SetCallback must come
// before Start, with a function and a user pointer that are both non-null, or Start refuses. The
// callback runs on the input thread with the mutex held, so a slow one delays the requeuing of its
// buffer.
class CSoundIn : public CSoundStream {
public:
  using DataCallback = void (*)(CSoundBuffer* buffer, void* user);

  CSoundIn();
  ~CSoundIn() override;

  void SetCallback(DataCallback data, void* user) {
    data_ = data;
    user_ = user;
  }
  virtual void Stop();
  virtual bool Start(const WaveFormat* format);
  bool IsRecording() const { return recording_; }
  int QueuedBuffers() const { return buffers_; }
  void WaitIdle() { thread_.WaitIdle(); }
  SoundThread& Thread() { return thread_; }

  bool WriteBuffer(CSoundBuffer&) override { return false; }
  int64_t SetStartFraction(double) override { return 0; }
  int64_t SetEndFraction(double) override { return 0; }
  int64_t GetDataBytes() const override { return 0; }

private:
  // The header points into data, so both must live until the device has given the buffer back.
  struct Block {
    std::vector<uint8_t> data;
    platform::audio::WaveBuffer header;
  };
  bool AddInputBufferToQueue();
  void OnMessage(int message, void* param);
  void OnWimData(platform::audio::WaveBuffer* header);
  void Warn(int result, const char* where);

  DataCallback data_ = nullptr;
  void* user_ = nullptr;
  std::atomic<bool> recording_{false};
  std::unique_ptr<platform::audio::WaveIn> device_;
  std::atomic<int> buffers_{0};
  std::map<platform::audio::WaveBuffer*, std::unique_ptr<Block>> blocks_;
  std::recursive_mutex mutex_;
  // Declared last, so it starts after the other members exist and is joined before they go.
  SoundThread thread_;
};
