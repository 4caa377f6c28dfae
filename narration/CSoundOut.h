// The audio editor's output thread: four buffers ahead on the wave-out
// device, each refilled by the data callback when it comes back, until the
// callback has nothing more or the queued bytes reach the limit.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "narration/CSoundStream.h"
#include "platform/audio/Audio.h"

class CSoundOut : public CSoundStream {
public:
  using DataCallback = void (*)(CSoundBuffer* buffer, void* user);
  using EndCallback = void (*)(void* user);

  CSoundOut();
  ~CSoundOut() override;

  void SetCallbacks(DataCallback data, EndCallback end, void* user) {
    data_ = data;
    end_ = end;
    user_ = user;
  }
  virtual bool start(const WaveFormat* format);
  virtual void stop();
  virtual int Pause();
  virtual int Restart();
  virtual bool IsBusy() const;
  double GetProgress() const;
  void SetTotalBytes(int64_t n) { total_ = n; }
  void SetLimit(int64_t n) { limit_ = n; }
  void SetQueuedBytes(int64_t n) { queued_ = n; }
  int64_t GetQueuedBytes() const { return queued_; }
  int QueuedBuffers() const { return buffers_; }
  // Waits until the thread has handled every notice so far (tests, shutdown).
  void WaitIdle() { thread_.WaitIdle(); }
  SoundThread& Thread() { return thread_; }

  bool WriteBuffer(CSoundBuffer&) override { return false; }
  int64_t SetStartFraction(double) override { return 0; }
  int64_t SetEndFraction(double) override { return 0; }
  int64_t GetDataBytes() const override { return total_; }

private:
  struct Queued {
    std::unique_ptr<CSoundBuffer> buffer;
    std::unique_ptr<platform::audio::WaveBuffer> header;
  };
  void OnMessage(int message, void* param);
  void OnWomDone(platform::audio::WaveBuffer* header);
  bool AddOutputBufferToQueue(std::unique_ptr<CSoundBuffer> buffer);

  DataCallback data_ = nullptr;
  EndCallback end_ = nullptr;
  void* user_ = nullptr;
  std::atomic<int64_t> queued_{0};
  int64_t total_ = 1;
  int64_t limit_ = 1;
  std::atomic<bool> playing_{false};
  bool draining_ = false;
  std::unique_ptr<platform::audio::WaveOut> device_;
  std::atomic<int> buffers_{0};
  std::map<platform::audio::WaveBuffer*, Queued> queue_;
  mutable std::recursive_mutex mutex_;
  SoundThread thread_;
};
