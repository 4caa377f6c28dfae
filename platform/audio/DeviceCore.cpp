#include "platform/audio/DeviceCore.h"

#include <algorithm>
#include <cstring>

namespace platform::audio {

// ---- CallbackThread ----

CallbackThread::CallbackThread() : thread_([this] { Loop(); }) {}

CallbackThread::~CallbackThread() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    quit_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) {
    if (OnThisThread())
      thread_.detach();
    else
      thread_.join();
  }
}

void CallbackThread::Post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    work_.push_back(std::move(work));
  }
  cv_.notify_all();
}

void CallbackThread::Drain() {
  if (OnThisThread()) return;
  std::unique_lock<std::mutex> hold(mutex_);
  cv_.wait(hold, [&] { return work_.empty() && !busy_; });
}

void CallbackThread::Loop() {
  std::unique_lock<std::mutex> hold(mutex_);
  while (true) {
    cv_.wait(hold, [&] { return quit_ || !work_.empty(); });
    if (work_.empty()) return;  // quit with nothing left
    auto work = std::move(work_.front());
    work_.pop_front();
    busy_ = true;
    hold.unlock();
    work();
    hold.lock();
    busy_ = false;
    cv_.notify_all();
  }
}

namespace {

int PrepareBuffer(WaveBuffer* buffer) {
  if (!buffer || (!buffer->data && buffer->length)) return kInvalidParam;
  buffer->flags = (buffer->flags | kBufferPrepared) & ~kBufferDone;
  return kOk;
}

}  // namespace

// ---- InputDevice ----

InputDevice::InputDevice(const WaveFormat& format, DoneCallback done, std::unique_ptr<InputEngine> engine)
    : format_(format), done_(std::move(done)), engine_(std::move(engine)) {}

InputDevice::~InputDevice() {
  if (!closed_) {
    Reset();
    closed_ = true;
  }
}

int InputDevice::Prepare(WaveBuffer* buffer) { return closed_ ? kInvalidHandle : PrepareBuffer(buffer); }

int InputDevice::Unprepare(WaveBuffer* buffer) {
  if (!buffer) return kInvalidParam;
  std::lock_guard<std::mutex> hold(mutex_);
  if (buffer->flags & kBufferInQueue) return kStillPlaying;
  buffer->flags &= ~kBufferPrepared;
  return kOk;
}

int InputDevice::AddBuffer(WaveBuffer* buffer) {
  if (closed_) return kInvalidHandle;
  if (!buffer) return kInvalidParam;
  std::lock_guard<std::mutex> hold(mutex_);
  if (!(buffer->flags & kBufferPrepared)) return kUnprepared;
  if (buffer->flags & kBufferInQueue) return kStillPlaying;
  buffer->flags = (buffer->flags & ~kBufferDone) | kBufferInQueue;
  buffer->bytesDone = 0;
  queue_.push_back(buffer);
  return kOk;
}

int InputDevice::Start() {
  if (closed_) return kInvalidHandle;
  if (started_) return kOk;
  const int r = engine_->Begin(*this);
  if (r == kOk) started_ = true;
  return r;
}

int InputDevice::Stop() {
  if (closed_) return kInvalidHandle;
  if (started_) engine_->Halt();
  started_ = false;
  std::vector<WaveBuffer*> done;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!queue_.empty() && queue_.front()->bytesDone > 0) {
      done.push_back(queue_.front());
      queue_.pop_front();
    }
  }
  Complete(done);
  return kOk;
}

int InputDevice::Reset() {
  if (closed_) return kInvalidHandle;
  if (started_) engine_->Halt();
  started_ = false;
  std::vector<WaveBuffer*> done;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    done.assign(queue_.begin(), queue_.end());
    queue_.clear();
  }
  Complete(done);
  return kOk;
}

int InputDevice::Close() {
  if (closed_) return kInvalidHandle;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!queue_.empty()) return kStillPlaying;
  }
  if (started_) engine_->Halt();
  started_ = false;
  closed_ = true;
  thread_.Drain();
  return kOk;
}

void InputDevice::Feed(const uint8_t* bytes, size_t count) {
  std::vector<WaveBuffer*> done;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    while (count > 0 && !queue_.empty()) {
      WaveBuffer* b = queue_.front();
      const size_t take = std::min<size_t>(count, b->length - b->bytesDone);
      if (take) std::memcpy(b->data + b->bytesDone, bytes, take);
      b->bytesDone += uint32_t(take);
      bytes += take;
      count -= take;
      if (b->bytesDone >= b->length) {
        queue_.pop_front();
        done.push_back(b);
      }
    }
  }
  Complete(done);
}

void InputDevice::Complete(std::vector<WaveBuffer*>& done) {
  for (WaveBuffer* b : done) {
    b->flags = (b->flags & ~kBufferInQueue) | kBufferDone;
    thread_.Post([this, b] {
      if (done_) done_(b);
    });
  }
  if (!done.empty()) thread_.Drain();
}

// ---- OutputDevice ----

OutputDevice::OutputDevice(const WaveFormat& format, DoneCallback done, std::unique_ptr<OutputEngine> engine)
    : format_(format), done_(std::move(done)), engine_(std::move(engine)) {
  if (engine_->Begin(*this) == kOk) running_ = true;
}

OutputDevice::~OutputDevice() {
  if (!closed_) {
    Reset();
    if (running_) engine_->Halt();
    engine_->Finish();
    closed_ = true;
  }
}

int OutputDevice::Prepare(WaveBuffer* buffer) { return closed_ ? kInvalidHandle : PrepareBuffer(buffer); }

int OutputDevice::Unprepare(WaveBuffer* buffer) {
  if (!buffer) return kInvalidParam;
  std::lock_guard<std::mutex> hold(mutex_);
  if (buffer->flags & kBufferInQueue) return kStillPlaying;
  buffer->flags &= ~kBufferPrepared;
  return kOk;
}

int OutputDevice::Write(WaveBuffer* buffer) {
  if (closed_) return kInvalidHandle;
  if (!buffer) return kInvalidParam;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!(buffer->flags & kBufferPrepared)) return kUnprepared;
    if (buffer->flags & kBufferInQueue) return kStillPlaying;
    buffer->flags = (buffer->flags & ~kBufferDone) | kBufferInQueue;
    buffer->bytesDone = 0;
    queue_.push_back(buffer);
  }
  engine_->Wake();
  return kOk;
}

int OutputDevice::Pause() {
  if (closed_) return kInvalidHandle;
  if (!paused_ && running_) engine_->Halt();
  paused_ = true;
  running_ = false;
  return kOk;
}

int OutputDevice::Restart() {
  if (closed_) return kInvalidHandle;
  if (paused_) {
    paused_ = false;
    const int r = engine_->Begin(*this);
    running_ = r == kOk;
    return r;
  }
  return kOk;
}

int OutputDevice::Reset() {
  if (closed_) return kInvalidHandle;
  // The engine lets go of the buffer it plays before the buffers go back.
  if (running_) engine_->Halt();
  engine_->Discard();
  std::vector<WaveBuffer*> done;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    done.assign(queue_.begin(), queue_.end());
    queue_.clear();
  }
  Complete(done);
  paused_ = false;
  running_ = engine_->Begin(*this) == kOk;
  return kOk;
}

int OutputDevice::Close() {
  if (closed_) return kInvalidHandle;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!queue_.empty()) return kStillPlaying;
  }
  if (running_) engine_->Halt();
  running_ = false;
  engine_->Finish();
  closed_ = true;
  thread_.Drain();
  return kOk;
}

void OutputDevice::Consume(size_t max, const std::function<void(const uint8_t*, size_t)>& sink) {
  std::vector<WaveBuffer*> done;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    while (max > 0 && !queue_.empty()) {
      WaveBuffer* b = queue_.front();
      const size_t take = std::min<size_t>(max, b->length - b->bytesDone);
      if (take && sink) sink(b->data + b->bytesDone, take);
      b->bytesDone += uint32_t(take);
      max -= take;
      if (b->bytesDone >= b->length) {
        queue_.pop_front();
        done.push_back(b);
      }
    }
  }
  Complete(done);
}

WaveBuffer* OutputDevice::Front() {
  std::lock_guard<std::mutex> hold(mutex_);
  return queue_.empty() ? nullptr : queue_.front();
}

void OutputDevice::FinishFront(WaveBuffer* buffer) {
  std::vector<WaveBuffer*> done;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (queue_.empty() || queue_.front() != buffer) return;
    queue_.pop_front();
    done.push_back(buffer);
  }
  Complete(done);
}

void OutputDevice::Complete(std::vector<WaveBuffer*>& done) {
  for (WaveBuffer* b : done) {
    b->flags = (b->flags & ~kBufferInQueue) | kBufferDone;
    thread_.Post([this, b] {
      if (done_) done_(b);
    });
  }
  if (!done.empty()) thread_.Drain();
}

}  // namespace platform::audio
