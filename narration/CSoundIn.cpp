/*
 * Records through two threads: the device's notices are only posted, and the input thread handles
 * them in OnWimData under the mutex. What happens to a returned buffer depends on recording_:
 * while it is set the buffer goes to the callback and back to the device, afterwards it is freed.
 * Stop relies on this to empty the queue before closing the device.
 */
#include "narration/CSoundIn.h"

#include "narration/SoundDevices.h"
#include "platform/ui/Clock.h"

namespace audio = platform::audio;

namespace {
// How long Stop lets the queued buffers come back, on the ui clock.
constexpr int kStopWaitMs = 500;
}  // namespace

CSoundIn::CSoundIn() : thread_([this](int m, void* p) { OnMessage(m, p); }) {}

CSoundIn::~CSoundIn() {
  if (recording_) Stop();
  // Notices already posted are handled first; after Quit the thread drops whatever is still
  // waiting.
  thread_.WaitIdle();
  thread_.Quit();
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (device_) {
    device_->Reset();
    device_->Close();
    device_.reset();
  }
}

void CSoundIn::Warn(int result, const char* where) {
  ShowWarningMessage("WAVEIN:%x:%.100s %s", unsigned(result), audio::ResultText(result).c_str(), where);
}

bool CSoundIn::Start(const WaveFormat* format) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (recording_ || !data_ || !user_) return false;
  if (format) format_ = *format;
  int r = OpenWaveInById(
      -1, ToDeviceFormat(format_), [this](audio::WaveBuffer* h) { thread_.Post(kMmWimData, h); }, device_);
  if (r != audio::kOk) {
    Warn(r, "in Start()");
    return false;
  }
  for (int i = 0; i < 3; ++i)
    if (!AddInputBufferToQueue()) return false;
  r = device_->Start();
  if (r != audio::kOk) {
    Warn(r, "in Start()");
    return false;
  }
  // Set while the lock is held: a buffer that comes back at once waits in OnWimData until then,
  // and would otherwise be freed instead of queued again.
  recording_ = true;
  return true;
}

bool CSoundIn::AddInputBufferToQueue() {
  auto block = std::make_unique<Block>();
  block->data.assign(size_t(samplesPerBuffer_) * format_.blockAlign, 0);
  block->header.data = block->data.data();
  block->header.length = uint32_t(block->data.size());
  int r = device_->Prepare(&block->header);
  if (r == audio::kOk) {
    // The block enters the map before the device gets it, because OnWimData looks it up by header
    // address. That address survives the move, as the block is on the heap.
    audio::WaveBuffer* key = &block->header;
    blocks_[key] = std::move(block);
    r = device_->AddBuffer(key);
    if (r != audio::kOk) blocks_.erase(key);
  }
  if (r != audio::kOk) {
    Warn(r, "in AddInputBufferToQueue()");
    return false;
  }
  ++buffers_;
  return true;
}

void CSoundIn::OnMessage(int message, void* param) {
  if (message == kMmWimData) OnWimData(static_cast<audio::WaveBuffer*>(param));
}

void CSoundIn::OnWimData(audio::WaveBuffer* header) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  auto it = blocks_.find(header);
  if (!device_ || it == blocks_.end()) return;
  int r = device_->Unprepare(header);
  if (r != audio::kOk) {
    Warn(r, "in OnWIM_DATA()");
    return;
  }
  if (recording_) {
    CSoundBuffer wrap(header->data, header->length);
    data_(&wrap, user_);
    r = device_->Prepare(header);
    if (r == audio::kOk) r = device_->AddBuffer(header);
    if (r != audio::kOk) Warn(r, "in OnWIM_DATA()");
    return;
  }
  blocks_.erase(it);
  --buffers_;
}

void CSoundIn::Stop() {
  if (!recording_) return;
  // Cleared first, so that buffers coming back are no longer queued again.
  recording_ = false;
  // Buffers that come back meanwhile are freed by the data handler. On the
  // input thread itself (a refusing sink) nothing more can come back.
  if (std::this_thread::get_id() != thread_.Id()) {
    platform::ui::AdvanceClock(kStopWaitMs);
    thread_.WaitIdle();
  }
  // The handler only reads the device pointer; the lock stays free for it.
  if (device_) {
    device_->Stop();
    // Lets the handler finish with returned buffers while device_ is still set; without a device
    // it returns early and they would stay counted.
    thread_.WaitIdle();
    const int r = device_->Close();
    if (r != audio::kOk) Warn(r, "in Stop()");
    if (r == audio::kOk) device_.reset();
  }
  if (buffers_ > 0) ShowWarningMessage("Still %d buffers in waveIn queue!", int(buffers_));
}
