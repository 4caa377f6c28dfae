#pragma once
// What every back end shares: the queue of buffers, the device thread that
// hands finished buffers back, and the engines that move bytes in or out.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"

namespace platform::audio {

// Runs callbacks in order on its own thread. Drain waits until all posted
// work has run (at once when called from the thread itself).
class CallbackThread {
public:
  CallbackThread();
  ~CallbackThread();
  void Post(std::function<void()> work);
  void Drain();
  bool OnThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
  void Loop();
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> work_;
  bool busy_ = false;
  bool quit_ = false;
  std::thread thread_;
};

class InputDevice;
class OutputDevice;

// Produces input: calls InputDevice::Feed while started.
class InputEngine {
public:
  virtual ~InputEngine() = default;
  virtual int Begin(InputDevice& device) = 0;
  virtual void Halt() = 0;
};

// Consumes output: calls OutputDevice::Consume (paced) or takes whole
// buffers (a device of its own pace) while running.
class OutputEngine {
public:
  virtual ~OutputEngine() = default;
  virtual int Begin(OutputDevice& device) = 0;
  virtual void Halt() = 0;
  virtual void Finish() {}   // the device closes
  virtual void Discard() {}  // a reset drops what the device still holds
  virtual void Wake() {}     // a buffer was queued
};

class InputDevice : public WaveIn {
public:
  InputDevice(const WaveFormat& format, DoneCallback done, std::unique_ptr<InputEngine> engine);
  ~InputDevice() override;
  int Prepare(WaveBuffer* buffer) override;
  int Unprepare(WaveBuffer* buffer) override;
  int Reset() override;
  int Close() override;
  WaveFormat Format() const override { return format_; }
  int AddBuffer(WaveBuffer* buffer) override;
  int Start() override;
  int Stop() override;
  // Recorded bytes in order; they fill the queued buffers, full buffers go
  // back. Without a queued buffer the bytes are lost, as on a device.
  void Feed(const uint8_t* bytes, size_t count);

private:
  void Complete(std::vector<WaveBuffer*>& done);
  WaveFormat format_;
  DoneCallback done_;
  std::unique_ptr<InputEngine> engine_;
  std::mutex mutex_;
  std::deque<WaveBuffer*> queue_;
  bool started_ = false;
  bool closed_ = false;
  CallbackThread thread_;
};

class OutputDevice : public WaveOut {
public:
  OutputDevice(const WaveFormat& format, DoneCallback done, std::unique_ptr<OutputEngine> engine);
  ~OutputDevice() override;
  int Prepare(WaveBuffer* buffer) override;
  int Unprepare(WaveBuffer* buffer) override;
  int Reset() override;
  int Close() override;
  WaveFormat Format() const override { return format_; }
  int Write(WaveBuffer* buffer) override;
  int Pause() override;
  int Restart() override;
  // Paced engines: takes up to max bytes from the queued buffers and gives
  // them to sink; finished buffers go back.
  void Consume(size_t max, const std::function<void(const uint8_t*, size_t)>& sink);
  // Engines of their own pace: the next queued buffer's unplayed bytes
  // (null when none), and the end of that buffer.
  WaveBuffer* Front();
  void FinishFront(WaveBuffer* buffer);

private:
  void Complete(std::vector<WaveBuffer*>& done);
  WaveFormat format_;
  DoneCallback done_;
  std::unique_ptr<OutputEngine> engine_;
  std::mutex mutex_;
  std::deque<WaveBuffer*> queue_;
  bool paused_ = false;
  bool running_ = false;
  bool closed_ = false;
  CallbackThread thread_;
};

// Engines of the back ends.
int OpenFileInputEngine(const std::string& device, const WaveFormat& format,
                        std::unique_ptr<InputEngine>& out);
std::unique_ptr<OutputEngine> MakeFileOutputEngine(const std::string& device, const WaveFormat& format,
                                                   int& result);
int QueryAlsa(bool capture, const WaveFormat& format);
std::string AlsaName(bool capture);
int OpenAlsaInputEngine(const WaveFormat& format, std::unique_ptr<InputEngine>& out);
int OpenAlsaOutputEngine(const WaveFormat& format, std::unique_ptr<OutputEngine>& out);
int OpenAlsaMixer(MixerChange onChange, std::unique_ptr<Mixer>& out);
int OpenFileMixer(MixerChange onChange, std::unique_ptr<Mixer>& out);

}  // namespace platform::audio
