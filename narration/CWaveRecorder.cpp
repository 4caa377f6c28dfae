/*
 * Records from the input device into two alternating buffers and collects what arrives as separate
 * blocks. Start empties the old recording and queues both buffers; from then on OnData copies each
 * finished buffer into blocks_ and puts the same buffer back in the queue, until stopping_ is set.
 * GetWave joins the blocks afterwards. Open must come before Start, and the format has to be set
 * before Open, which passes it to the device.
 */
#include "narration/CWaveRecorder.h"

#include <cstring>

#include "narration/SoundDevices.h"

namespace audio = platform::audio;

CWaveRecorder::CWaveRecorder() = default;

CWaveRecorder::~CWaveRecorder() {
  if (device_) Close();
}

void CWaveRecorder::SetFormat(const WaveFormat& format) {
  format_.SetFormat(format.channels, int(format.samplesPerSec), format.bitsPerSample);
}

bool CWaveRecorder::Open() {
  if (device_) return true;
  lastResult_ = OpenWaveInById(
      deviceId_, ToDeviceFormat(format_.GetFormat()), [this](audio::WaveBuffer* h) { OnData(h); }, device_);
  return lastResult_ == audio::kOk;
}

bool CWaveRecorder::Start(uint32_t bufferBytes) {
  if (device_) {
    // The device hands back what it holds before Reset returns.
    stopping_ = true;
    lastResult_ = device_->Reset();
    if (lastResult_ != audio::kOk) return false;
  }
  stopping_ = false;
  blocks_.clear();
  // The headers point into data_, so the memory is released after Reset has returned, not before.
  FreeData(0);
  FreeData(1);
  const WaveFormat f = format_.GetFormat();
  format_.SetFormat(f.channels, int(f.samplesPerSec), f.bitsPerSample);
  // QueueNext flips the index first, so the two calls below queue buffer 0 and then buffer 1.
  current_ = 1;
  bufferBytes_ = bufferBytes;
  if (!device_) return false;
  if (!QueueNext() || !QueueNext()) return false;
  lastResult_ = device_->Start();
  return lastResult_ == audio::kOk;
}

bool CWaveRecorder::Pause() {
  if (!device_) return true;
  lastResult_ = device_->Stop();
  return lastResult_ == audio::kOk;
}

bool CWaveRecorder::Resume() {
  if (!device_) return true;
  lastResult_ = device_->Start();
  return lastResult_ == audio::kOk;
}

// Sets stopping_ before Reset, so buffers returned by it are still stored but not queued again.
// The blocks are kept, and GetWave works after closing.
bool CWaveRecorder::Close() {
  stopping_ = true;
  if (!device_) return true;
  lastResult_ = device_->Reset();
  if (lastResult_ != audio::kOk) return false;
  lastResult_ = device_->Close();
  if (lastResult_ != audio::kOk) return false;
  device_.reset();
  return true;
}

// Adds up the frames first so that the joined data is allocated once. An empty recording gives a
// default CWave without the recording format.
CWave CWaveRecorder::GetWave() {
  uint64_t frames = 0;
  for (const CSampleArray& b : blocks_) frames += b.Frames();
  if (frames == 0) return CWave();
  const uint32_t align = format_.GetFormat().blockAlign;
  std::vector<uint8_t> joined;
  joined.reserve(size_t(frames * align + 4));
  for (const CSampleArray& b : blocks_) joined.insert(joined.end(), b.Data(), b.Data() + b.Bytes());
  format_.Attach(std::move(joined), frames, false);
  return format_;
}

bool CWaveRecorder::QueueNext() {
  current_ = current_ == 1 ? 0 : current_ + 1;
  audio::WaveBuffer& h = headers_[current_];
  std::vector<uint8_t>& data = data_[current_];
  if (data.size() != bufferBytes_) data.assign(bufferBytes_, 0);
  std::fill(data.begin(), data.end(), 0);
  h = audio::WaveBuffer();
  h.data = data.data();
  h.length = bufferBytes_;
  h.user = reinterpret_cast<uintptr_t>(this);
  lastResult_ = device_->Prepare(&h);
  if (lastResult_ == audio::kOk) lastResult_ = device_->AddBuffer(&h);
  return lastResult_ == audio::kOk;
}

void CWaveRecorder::FreeData(int index) {
  std::vector<uint8_t>().swap(data_[index]);
  headers_[index] = audio::WaveBuffer();
}

void CWaveRecorder::OnData(audio::WaveBuffer* header) {
  if (!device_ || !header || header->user != reinterpret_cast<uintptr_t>(this)) return;
  if (header->flags & audio::kBufferDone) {
    header->flags = 0;
    if (device_->Unprepare(header) != audio::kOk) return;
  }
  const uint32_t align = format_.GetFormat().blockAlign;
  if (header->bytesDone && align && keepBlocks_) {
    // Drops a trailing partial frame: 1003 bytes with an align of 4 give 250 frames, and 1000
    // bytes are copied.
    const uint64_t frames = header->bytesDone / align;
    CSampleArray block;
    block.Take(std::vector<uint8_t>(header->data, header->data + frames * align), align, frames);
    blocks_.push_back(std::move(block));
    MeasurePeakLevels(header->data, uint32_t(frames), format_.GetFormat().bitsPerSample / 8,
                      format_.GetFormat().channels);
  }
  if (!stopping_) {
    // The buffer is queued again at once (its data stays with it).
    current_ = header == &headers_[0] ? 1 : 0;
    QueueNext();
  }
}
