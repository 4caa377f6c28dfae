/*
 * Supplies the message thread that the sound devices run on, with their buffers and default
 * format. SoundThread handles messages one by one in the order posted. One condition variable
 * serves the loop, the constructor and WaitIdle, so notify_all is needed to reach the right
 * waiter.
 */
#include "narration/CSoundStream.h"

#include <new>

#include "narration/NarrationMessages.h"

CSoundBuffer::CSoundBuffer(size_t bytes) {
  try {
    storage_.assign(bytes, 0);
    data_ = storage_.data();
    capacity_ = size_ = bytes;
    owned_ = true;
  } catch (const std::bad_alloc&) {
    NarrationMessage(nullptr, u"Out of memory!");
  } catch (const std::length_error&) {
    NarrationMessage(nullptr, u"Out of memory!");
  }
}

CSoundBuffer::CSoundBuffer(uint8_t* data, size_t bytes) : data_(data), capacity_(bytes), size_(bytes) {}

CSoundStream::CSoundStream() {
  format_.formatTag = 1;
  format_.channels = 1;
  format_.samplesPerSec = 44100;
  // 44100 samples of 2 bytes; the block align is 1 channel of 16 bits.
  format_.avgBytesPerSec = 88200;
  format_.blockAlign = 2;
  format_.bitsPerSample = 16;
  format_.extraSize = 0;
}

std::unique_ptr<CSoundBuffer> CSoundStream::NewBuffer() {
  auto buffer = std::make_unique<CSoundBuffer>(size_t(format_.blockAlign) * samplesPerBuffer_);
  if (!FillBuffer(*buffer)) return nullptr;
  return buffer;
}

SoundThread::SoundThread(Handler handler) : handler_(std::move(handler)) {
  std::unique_lock<std::mutex> hold(mutex_);
  thread_ = std::thread([this] { Loop(); });
  cv_.wait(hold, [&] { return running_; });  // the thread has recorded its id
}

SoundThread::~SoundThread() {
  Quit();
  if (thread_.joinable()) {
    if (std::this_thread::get_id() == id_)
      thread_.detach();
    else
      thread_.join();
  }
}

void SoundThread::Post(int message, void* param) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    messages_.emplace_back(message, param);
  }
  cv_.notify_all();
}

void SoundThread::Quit() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    quit_ = true;
  }
  cv_.notify_all();
}

void SoundThread::WaitIdle() {
  // The thread would wait for itself here, as busy_ stays set while its handler runs.
  if (std::this_thread::get_id() == id_) return;
  std::unique_lock<std::mutex> hold(mutex_);
  cv_.wait(hold, [&] { return !running_ || (messages_.empty() && !busy_); });
}

bool SoundThread::IsRunning() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return running_;
}

void SoundThread::Loop() {
  std::unique_lock<std::mutex> hold(mutex_);
  id_ = std::this_thread::get_id();
  running_ = true;
  cv_.notify_all();
  while (true) {
    cv_.wait(hold, [&] { return quit_ || !messages_.empty(); });
    // Quit wins over waiting messages, which are then left unhandled.
    if (quit_) break;
    auto [message, param] = messages_.front();
    messages_.pop_front();
    // Set under the lock that took the message, so WaitIdle cannot see an empty queue while it is
    // being handled.
    busy_ = true;
    // Unlocked so that the handler can call Post.
    hold.unlock();
    handler_(message, param);
    hold.lock();
    busy_ = false;
    cv_.notify_all();
  }
  running_ = false;
  cv_.notify_all();
}
