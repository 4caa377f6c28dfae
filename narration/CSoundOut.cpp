/*
 * Plays sound by keeping buffers circulating: start fills and queues the first ones, and OnWomDone
 * refills those the device returns. Once the callback gives no bytes or queued_ reaches limit_,
 * draining_ lets the remaining buffers play out, and the last one calls stop and closes the
 * device.
 */
#include "narration/CSoundOut.h"

#include "narration/SoundDevices.h"

namespace audio = platform::audio;

CSoundOut::CSoundOut() : thread_([this](int m, void* p) { OnMessage(m, p); }) {}

CSoundOut::~CSoundOut() {
  if (playing_) stop();
  thread_.WaitIdle();
  thread_.Quit();
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (device_) {
    device_->Reset();
    queue_.clear();
    device_->Close();
    device_.reset();
  }
}

bool CSoundOut::start(const WaveFormat* format) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (playing_ || !data_ || !user_) return false;
  if (format) format_ = *format;
  // At 44100 Hz, 16-bit mono, 3000 samples are 6000 bytes or about 68 ms, so four buffers hold
  // about 272 ms.
  samplesPerBuffer_ = format_.samplesPerSec < 22051 ? 1000 : 3000;
  if (!device_) {
    const int r = OpenWaveOutById(
        -1, ToDeviceFormat(format_), [this](audio::WaveBuffer* h) { thread_.Post(kMmWomDone, h); }, device_);
    if (r != audio::kOk) return false;
  }
  playing_ = true;
  draining_ = false;
  for (int i = 0; i < 4; ++i) {
    auto buffer = std::make_unique<CSoundBuffer>(size_t(format_.blockAlign) * samplesPerBuffer_);
    data_(buffer.get(), user_);
    AddOutputBufferToQueue(std::move(buffer));
  }
  return true;
}

bool CSoundOut::AddOutputBufferToQueue(std::unique_ptr<CSoundBuffer> buffer) {
  auto header = std::make_unique<audio::WaveBuffer>();
  header->data = buffer->Data();
  header->length = uint32_t(buffer->Size());
  if (device_->Prepare(header.get()) != audio::kOk) return false;
  if (format_.blockAlign)
    MeasurePeakLevels(buffer->Data(), uint32_t(buffer->Size() / format_.blockAlign),
                      format_.bitsPerSample / 8, format_.channels);
  audio::WaveBuffer* key = header.get();
  // Read before the buffer is moved into the map.
  const int64_t size = int64_t(buffer->Size());
  queue_[key] = Queued{std::move(buffer), std::move(header)};
  if (device_->Write(key) != audio::kOk) {
    queue_.erase(key);
    return false;
  }
  queued_ += size;
  ++buffers_;
  return true;
}

void CSoundOut::OnMessage(int message, void* param) {
  if (message == kMmWomDone) OnWomDone(static_cast<audio::WaveBuffer*>(param));
}

void CSoundOut::OnWomDone(audio::WaveBuffer* header) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  auto it = queue_.find(header);
  if (!device_ || it == queue_.end()) return;
  if (device_->Unprepare(header) != audio::kOk) return;
  --buffers_;
  Queued q = std::move(it->second);
  queue_.erase(it);
  if (playing_) {
    if (!draining_) {
      // Wraps the full capacity, so a buffer that was filled short last time offers all its room
      // again.
      CSoundBuffer wrap(q.buffer->Data(), q.buffer->Capacity());
      data_(&wrap, user_);
      // Tested before adding, so the total may pass the limit by less than one buffer: with 24000
      // queued and a limit of 28000, another 6000 still go in.
      if (wrap.Size() > 0 && queued_ < limit_) {
        q.buffer->SetSize(wrap.Size());
        AddOutputBufferToQueue(std::move(q.buffer));
        return;
      }
      draining_ = true;
    }
    // The buffers already queued play out before the device stops, so that
    // a range is heard to its end.
    if (buffers_ == 0) stop();
  }
  // Also reached after a stop from outside, when the last buffer comes back.
  if (buffers_ == 0 && !playing_ && device_) {
    device_->Close();
    device_.reset();
  }
}

void CSoundOut::stop() {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (!playing_) return;
  // Cleared before Reset, so that returned buffers are not refilled. It also keeps end_ to one
  // call for a playback.
  playing_ = false;
  if (device_) device_->Reset();
  if (end_) end_(user_);
}

int CSoundOut::Pause() {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  return device_ ? device_->Pause() : audio::kInvalidHandle;
}

int CSoundOut::Restart() {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  return device_ ? device_->Restart() : audio::kInvalidHandle;
}

bool CSoundOut::IsBusy() const { return playing_ || buffers_ > 0; }

// Counts bytes queued, not heard, so it runs ahead of the sound. A total of 1 is the initial value
// and gives 0.
double CSoundOut::GetProgress() const { return total_ == 1 ? 0.0 : double(queued_) / double(total_); }
