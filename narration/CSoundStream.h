// The audio editor's sound plumbing: buffers handed between the device
// threads and their data callbacks, the stream base, and the message
// thread that a device thread runs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "narration/CWaveFile.h"

// A block of sound bytes: owned (allocated here) or wrapping foreign data.
class CSoundBuffer {
public:
  // Allocates bytes; on failure "Out of memory!" is shown and it stays empty.
  explicit CSoundBuffer(size_t bytes);
  // Wraps foreign data (not owned).
  CSoundBuffer(uint8_t* data, size_t bytes);
  CSoundBuffer(const CSoundBuffer&) = delete;
  CSoundBuffer& operator=(const CSoundBuffer&) = delete;

  uint8_t* Data() { return data_; }
  size_t Capacity() const { return capacity_; }
  size_t Size() const { return size_; }
  void SetSize(size_t n) { size_ = n < capacity_ ? n : capacity_; }
  bool IsOwned() const { return owned_; }

private:
  std::vector<uint8_t> storage_;
  uint8_t* data_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;
  bool owned_ = false;
};

class CSoundStream {
public:
  CSoundStream();
  virtual ~CSoundStream() = default;
  virtual int GetKind() const { return 0; }
  virtual bool IsValid() const { return GetKind() != 0; }
  virtual void Idle() {}
  virtual bool FillBuffer(CSoundBuffer&) { return false; }
  // A buffer of block align x samples per buffer bytes filled by
  // FillBuffer; null when filling fails.
  virtual std::unique_ptr<CSoundBuffer> NewBuffer();
  virtual bool WriteBuffer(CSoundBuffer& buffer) = 0;
  virtual int64_t SetStartFraction(double fraction) = 0;
  virtual int64_t SetEndFraction(double fraction) = 0;
  virtual int64_t GetDataBytes() const = 0;
  virtual bool IsPlaybackSource() const { return false; }
  virtual bool IsRecordSink() const { return false; }

  const WaveFormat& GetFormat() const { return format_; }
  void SetFormat(const WaveFormat& f) { format_ = f; }
  uint32_t GetSamplesPerBuffer() const { return samplesPerBuffer_; }
  void SetSamplesPerBuffer(uint32_t n) { samplesPerBuffer_ = n; }

protected:
  WaveFormat format_;
  uint32_t samplesPerBuffer_ = 1000;
};

// A thread with a message loop: Post queues a message for it; WaitIdle
// waits until everything posted so far has been handled.
class SoundThread {
public:
  using Handler = std::function<void(int message, void* param)>;
  explicit SoundThread(Handler handler);
  ~SoundThread();
  void Post(int message, void* param);
  void Quit();
  void WaitIdle();
  bool IsRunning() const;
  std::thread::id Id() const { return id_; }

private:
  void Loop();
  Handler handler_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::pair<int, void*>> messages_;
  bool busy_ = false;
  bool quit_ = false;
  bool running_ = false;
  std::thread::id id_;
  std::thread thread_;
};

// Messages of the device threads.
inline constexpr int kMmWomDone = 0x3BD;
inline constexpr int kMmWimData = 0x3C0;
