#pragma once
// What every back end shares: the queue of buffers, the device thread that
// hands finished buffers back, and the engines that move bytes in or out.

#include <atomic>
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

// What a device shares with the deliveries of its engine. A delivery from
// another thread (a clock tick) holds the lock while it moves bytes and hands
// finished buffers back, and does nothing once the device is gone; the device
// holds it while it starts, stops, pauses, resets or closes its engine and
// while it goes away. So a device may be reset, closed or destroyed on any
// thread while its engine delivers on another: the one waits for the other.
// A delivery waits for the done callbacks it hands over, so a done callback
// may queue and unprepare buffers but must not start, stop, reset, close or
// destroy its own device, nor wait on a thread that does.
struct DeviceGate {
  std::mutex mutex;
  bool gone = false;  // the device is destroyed: its engine is gone too
};

// Produces input: calls InputDevice::Feed while started. The device calls
// the engine with its gate held; an engine that delivers on a thread of its
// own stops that thread in Halt.
class InputEngine {
public:
  virtual ~InputEngine() = default;
  virtual int Begin(InputDevice& device) = 0;
  virtual void Halt() = 0;
};

// Consumes output: calls OutputDevice::Consume (paced) or takes whole
// buffers (a device of its own pace) while running. As for input, the device
// calls the engine with its gate held.
class OutputEngine {
public:
  virtual ~OutputEngine() = default;
  virtual int Begin(OutputDevice& device) = 0;
  virtual void Halt() = 0;
  virtual void Finish() {}   // the device closes
  virtual void Discard() {}  // a reset drops what the device still holds
  virtual void Wake() {}     // a buffer was queued
};

// The queue of buffers one device holds, shared by input and output: the
// buffer checks, the byte transfer into or out of the buffers in order, and
// the hand-back of finished buffers on the device thread (in order, each
// marked done before its callback; Complete returns after the callbacks ran).
class BufferQueue {
public:
  explicit BufferQueue(DoneCallback done) : done_(std::move(done)) {}
  static int Prepare(WaveBuffer* buffer);
  int Unprepare(WaveBuffer* buffer);
  // Queues a prepared buffer that is not queued yet.
  int Add(WaveBuffer* buffer);
  bool Empty();
  // Moves up to count bytes between the queued buffers and move (which gets
  // the buffer's bytes at the current place and how many); full buffers go
  // back. Returns the bytes moved.
  size_t Transfer(size_t count, const std::function<void(uint8_t*, size_t)>& move);
  // Hands back the first buffer when it holds any bytes (a stopped recording).
  void ReturnStarted();
  // Hands back every queued buffer.
  void ReturnAll();
  WaveBuffer* Front();
  // Hands back the first buffer when it is this one.
  void ReturnFront(WaveBuffer* buffer);
  // Waits until the callbacks handed over so far have run.
  void Drain() { thread_.Drain(); }

private:
  void Complete(std::vector<WaveBuffer*>& done);
  DoneCallback done_;
  std::mutex mutex_;
  std::deque<WaveBuffer*> queue_;
  CallbackThread thread_;
};

class InputDevice : public WaveIn {
public:
  InputDevice(const WaveFormat& format, DoneCallback done, std::unique_ptr<InputEngine> engine);
  ~InputDevice() override;
  int Prepare(WaveBuffer* buffer) override;
  int Unprepare(WaveBuffer* buffer) override { return buffers_.Unprepare(buffer); }
  int Reset() override;
  int Close() override;
  WaveFormat Format() const override { return format_; }
  int AddBuffer(WaveBuffer* buffer) override;
  int Start() override;
  int Stop() override;
  // Recorded bytes in order; they fill the queued buffers, full buffers go
  // back. Without a queued buffer the bytes are lost, as on a device.
  void Feed(const uint8_t* bytes, size_t count);
  const std::shared_ptr<DeviceGate>& Gate() const { return gate_; }

private:
  // These run with the gate held.
  void Halt();
  int ResetHeld();
  WaveFormat format_;
  std::shared_ptr<DeviceGate> gate_ = std::make_shared<DeviceGate>();
  std::unique_ptr<InputEngine> engine_;
  BufferQueue buffers_;
  bool started_ = false;
  std::atomic<bool> closed_{false};  // read by the buffer calls without the gate
};

class OutputDevice : public WaveOut {
public:
  OutputDevice(const WaveFormat& format, DoneCallback done, std::unique_ptr<OutputEngine> engine);
  ~OutputDevice() override;
  int Prepare(WaveBuffer* buffer) override;
  int Unprepare(WaveBuffer* buffer) override { return buffers_.Unprepare(buffer); }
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
  WaveBuffer* Front() { return buffers_.Front(); }
  void FinishFront(WaveBuffer* buffer) { buffers_.ReturnFront(buffer); }
  const std::shared_ptr<DeviceGate>& Gate() const { return gate_; }

private:
  int ResetHeld();  // with the gate held
  WaveFormat format_;
  std::shared_ptr<DeviceGate> gate_ = std::make_shared<DeviceGate>();
  std::unique_ptr<OutputEngine> engine_;
  BufferQueue buffers_;
  bool paused_ = false;
  bool running_ = false;
  std::atomic<bool> closed_{false};  // read by the buffer calls without the gate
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
