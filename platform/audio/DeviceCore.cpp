/*
 * Moves bytes between an engine and the caller's queued buffers and hands finished buffers back on
 * a separate thread. An engine calls Feed or Consume, Transfer works through the buffers from the
 * front, and Complete posts their callbacks and waits for them. Control calls such as Start,
 * Pause, Reset and Close hold the gate, while the buffer calls take only the queue's mutex. That
 * mutex is released before callbacks run, so a callback can queue its buffer again.
 */
#include "platform/audio/DeviceCore.h"

#include <algorithm>
#include <cstring>

namespace platform::audio {

// ---- CallbackThread ----

CallbackThread::CallbackThread() : thread_([this] { Loop(); }) {}

// Quitting does not drop work: Loop leaves only once the deque is empty, so callbacks already
// posted still run before the join returns.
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
  // Loop and Drain wait on the same condition variable; waking just one waiter could pick a Drain
  // and leave the new work asleep.
  cv_.notify_all();
}

void CallbackThread::Drain() {
  // Work that drains its own thread would wait for busy_ to clear, which happens only after that
  // work returns.
  if (OnThisThread()) return;
  std::unique_lock<std::mutex> hold(mutex_);
  // An empty deque is not enough, since the item running now has already been popped.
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
    // Runs unlocked so that the work, or another thread, can post more meanwhile.
    work();
    hold.lock();
    busy_ = false;
    cv_.notify_all();
  }
}

// ---- BufferQueue ----

int BufferQueue::Prepare(WaveBuffer* buffer) {
  if (!buffer || (!buffer->data && buffer->length)) return kInvalidParam;
  buffer->flags = (buffer->flags | kBufferPrepared) & ~kBufferDone;
  return kOk;
}

int BufferQueue::Unprepare(WaveBuffer* buffer) {
  if (!buffer) return kInvalidParam;
  std::lock_guard<std::mutex> hold(mutex_);
  // Complete clears this flag before it posts the callback, so the callback may unprepare its own
  // buffer.
  if (buffer->flags & kBufferInQueue) return kStillPlaying;
  buffer->flags &= ~kBufferPrepared;
  return kOk;
}

int BufferQueue::Add(WaveBuffer* buffer) {
  if (!buffer) return kInvalidParam;
  std::lock_guard<std::mutex> hold(mutex_);
  if (!(buffer->flags & kBufferPrepared)) return kUnprepared;
  if (buffer->flags & kBufferInQueue) return kStillPlaying;
  // Clearing the done flag here lets a returned buffer be queued again without another Prepare.
  buffer->flags = (buffer->flags & ~kBufferDone) | kBufferInQueue;
  buffer->bytesDone = 0;
  queue_.push_back(buffer);
  return kOk;
}

bool BufferQueue::Empty() {
  std::lock_guard<std::mutex> hold(mutex_);
  return queue_.empty();
}

// With buffers of 100 and 80 bytes queued and a count of 150, the first goes back full, the second
// stays in front with 50, and the result is 150. If the queue runs dry the result is less than
// count. The move function runs under the queue's mutex, so it must not call back into this queue.
size_t BufferQueue::Transfer(size_t count, const std::function<void(uint8_t*, size_t)>& move) {
  std::vector<WaveBuffer*> done;
  size_t moved = 0;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    while (count > 0 && !queue_.empty()) {
      WaveBuffer* b = queue_.front();
      const size_t take = std::min<size_t>(count, b->length - b->bytesDone);
      if (take && move) move(b->data + b->bytesDone, take);
      b->bytesDone += uint32_t(take);
      moved += take;
      count -= take;
      // A buffer of length 0 also ends here, without a call to move.
      if (b->bytesDone >= b->length) {
        queue_.pop_front();
        done.push_back(b);
      }
    }
  }
  Complete(done);
  return moved;
}

void BufferQueue::ReturnStarted() {
  std::vector<WaveBuffer*> done;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Only the front buffer can be partly filled, because Transfer finishes one before it goes on
    // to the next.
    if (!queue_.empty() && queue_.front()->bytesDone > 0) {
      done.push_back(queue_.front());
      queue_.pop_front();
    }
  }
  Complete(done);
}

void BufferQueue::ReturnAll() {
  std::vector<WaveBuffer*> done;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    done.assign(queue_.begin(), queue_.end());
    queue_.clear();
  }
  Complete(done);
}

WaveBuffer* BufferQueue::Front() {
  std::lock_guard<std::mutex> hold(mutex_);
  return queue_.empty() ? nullptr : queue_.front();
}

void BufferQueue::ReturnFront(WaveBuffer* buffer) {
  std::vector<WaveBuffer*> done;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Between Front and this call a reset may have handed the buffer back; the comparison keeps it
    // from going back twice.
    if (queue_.empty() || queue_.front() != buffer) return;
    queue_.pop_front();
    done.push_back(buffer);
  }
  Complete(done);
}

void BufferQueue::Complete(std::vector<WaveBuffer*>& done) {
  for (WaveBuffer* b : done) {
    // The flags change before the post, and the buffer is not touched after it: from then on the
    // callback may queue or free it.
    b->flags = (b->flags & ~kBufferInQueue) | kBufferDone;
    thread_.Post([this, b] {
      if (done_) done_(b);
    });
  }
  if (!done.empty()) thread_.Drain();
}

// ---- InputDevice ----

InputDevice::InputDevice(const WaveFormat& format, DoneCallback done, std::unique_ptr<InputEngine> engine)
    : format_(format), engine_(std::move(engine)), buffers_(std::move(done)) {}

InputDevice::~InputDevice() {
  std::lock_guard<std::mutex> hold(gate_->mutex);
  if (!closed_) {
    // Uses the held form because the gate's mutex is not recursive, and runs before closed_ is set
    // because ResetHeld does nothing on a closed device.
    ResetHeld();
    closed_ = true;
  }
  // A tick on its way waits for the gate and then finds the device gone.
  gate_->gone = true;
  engine_.reset();
}

int InputDevice::Prepare(WaveBuffer* buffer) {
  return closed_ ? kInvalidHandle : BufferQueue::Prepare(buffer);
}

int InputDevice::AddBuffer(WaveBuffer* buffer) { return closed_ ? kInvalidHandle : buffers_.Add(buffer); }

int InputDevice::Start() {
  std::lock_guard<std::mutex> hold(gate_->mutex);
  if (closed_) return kInvalidHandle;
  if (started_) return kOk;
  const int r = engine_->Begin(*this);
  // After a failed Begin the device stays unstarted, so Start can be tried again.
  if (r == kOk) started_ = true;
  return r;
}

void InputDevice::Halt() {
  if (started_) engine_->Halt();
  started_ = false;
}

int InputDevice::Stop() {
  std::lock_guard<std::mutex> hold(gate_->mutex);
  if (closed_) return kInvalidHandle;
  Halt();
  // Buffers that hold no bytes yet stay queued for the next Start.
  buffers_.ReturnStarted();
  return kOk;
}

int InputDevice::Reset() {
  std::lock_guard<std::mutex> hold(gate_->mutex);
  return ResetHeld();
}

int InputDevice::ResetHeld() {
  if (closed_) return kInvalidHandle;
  Halt();
  buffers_.ReturnAll();
  return kOk;
}

int InputDevice::Close() {
  std::lock_guard<std::mutex> hold(gate_->mutex);
  if (closed_) return kInvalidHandle;
  // Refuses before halting, so recording goes on; Reset empties the queue first.
  if (!buffers_.Empty()) return kStillPlaying;
  Halt();
  closed_ = true;
  buffers_.Drain();
  return kOk;
}

void InputDevice::Feed(const uint8_t* bytes, size_t count) {
  // The source pointer is captured by reference so that it advances from buffer to buffer: after
  // 100 bytes fill one, the next copy starts at byte 100.
  buffers_.Transfer(count, [&bytes](uint8_t* at, size_t n) {
    std::memcpy(at, bytes, n);
    bytes += n;
  });
}

// ---- OutputDevice ----

OutputDevice::OutputDevice(const WaveFormat& format, DoneCallback done, std::unique_ptr<OutputEngine> engine)
    : format_(format), engine_(std::move(engine)), buffers_(std::move(done)) {
  // Output runs from construction, without a start call. A delivery that takes the gate waits
  // until running_ is set.
  std::lock_guard<std::mutex> hold(gate_->mutex);
  if (engine_->Begin(*this) == kOk) running_ = true;
}

OutputDevice::~OutputDevice() {
  std::lock_guard<std::mutex> hold(gate_->mutex);
  if (!closed_) {
    ResetHeld();
    // ResetHeld began the engine again, so it must be halted once more before Finish.
    if (running_) engine_->Halt();
    engine_->Finish();
    closed_ = true;
  }
  // A tick on its way waits for the gate and then finds the device gone.
  gate_->gone = true;
  engine_.reset();
}

int OutputDevice::Prepare(WaveBuffer* buffer) {
  return closed_ ? kInvalidHandle : BufferQueue::Prepare(buffer);
}

int OutputDevice::Write(WaveBuffer* buffer) {
  // Does not take the gate: a done callback may call this while a delivery holds the gate and
  // waits for that callback.
  if (closed_) return kInvalidHandle;
  const int r = buffers_.Add(buffer);
  if (r == kOk) engine_->Wake();
  return r;
}

int OutputDevice::Pause() {
  std::lock_guard<std::mutex> hold(gate_->mutex);
  if (closed_) return kInvalidHandle;
  // The queue is left alone, so a partly played buffer keeps its place for Restart.
  if (!paused_ && running_) engine_->Halt();
  paused_ = true;
  running_ = false;
  return kOk;
}

int OutputDevice::Restart() {
  std::lock_guard<std::mutex> hold(gate_->mutex);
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
  std::lock_guard<std::mutex> hold(gate_->mutex);
  return ResetHeld();
}

int OutputDevice::ResetHeld() {
  if (closed_) return kInvalidHandle;
  // The engine lets go of the buffer it plays before the buffers go back.
  if (running_) engine_->Halt();
  engine_->Discard();
  buffers_.ReturnAll();
  // A reset also ends a pause: the engine begins again on an empty queue.
  paused_ = false;
  running_ = engine_->Begin(*this) == kOk;
  return kOk;
}

int OutputDevice::Close() {
  std::lock_guard<std::mutex> hold(gate_->mutex);
  if (closed_) return kInvalidHandle;
  if (!buffers_.Empty()) return kStillPlaying;
  if (running_) engine_->Halt();
  running_ = false;
  engine_->Finish();
  closed_ = true;
  // The queue can be empty while its last callbacks are still running.
  buffers_.Drain();
  return kOk;
}

void OutputDevice::Consume(size_t max, const std::function<void(const uint8_t*, size_t)>& sink) {
  buffers_.Transfer(max, [&sink](uint8_t* at, size_t n) {
    // Without a sink the bytes are dropped, yet the buffers still advance and go back.
    if (sink) sink(at, n);
  });
}

}  // namespace platform::audio
