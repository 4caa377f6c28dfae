// The file and null back ends, paced by the ui clock: every 10 ms tick
// moves as many frames as the clock says are due since the device started.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/DeviceCore.h"
#include "platform/base/ByteOrder.h"
#include "platform/ui/Clock.h"

using platform::base::Le16;
using platform::base::Le32;
using platform::base::Put16;
using platform::base::Set16;
using platform::base::Set32;

namespace platform::audio {

namespace {

constexpr int kTickMs = 10;
// Source frames read from the file at a time.
constexpr size_t kCacheFrames = 4096;

// A PCM wave file read frame by frame and brought to the device's format
// (sample size, channels; the rate by taking the nearest earlier frame).
class WavSource {
public:
  ~WavSource() {
    if (file_) std::fclose(file_);
  }
  int Open(const std::string& path, const WaveFormat& target) {
    target_ = target;
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return kBadDeviceId;
    uint8_t head[12];
    if (std::fread(head, 1, 12, file_) != 12 || std::memcmp(head, "RIFF", 4) ||
        std::memcmp(head + 8, "WAVE", 4))
      return kBadFormat;
    bool haveFmt = false;
    uint8_t chunk[8];
    while (std::fread(chunk, 1, 8, file_) == 8) {
      const uint32_t size = Le32(chunk + 4);
      const long here = std::ftell(file_);
      if (!std::memcmp(chunk, "fmt ", 4) && size >= 16) {
        uint8_t f[16];
        if (std::fread(f, 1, 16, file_) != 16) return kBadFormat;
        source_.formatTag = Le16(f);
        source_.channels = Le16(f + 2);
        source_.samplesPerSec = Le32(f + 4);
        source_.bitsPerSample = Le16(f + 14);
        haveFmt = true;
      } else if (!std::memcmp(chunk, "data", 4)) {
        if (!haveFmt || !source_.IsPlayablePcm()) return kBadFormat;
        dataStart_ = here;
        std::fseek(file_, 0, SEEK_END);
        const long end = std::ftell(file_);
        const uint64_t avail = end > here ? uint64_t(end - here) : 0;
        frames_ = std::min<uint64_t>(size, avail) / source_.BlockAlign();
        return kOk;
      }
      if (std::fseek(file_, here + long(size) + long(size & 1), SEEK_SET)) break;
    }
    return kBadFormat;
  }
  // Appends n frames of the target format; silence after the file's end.
  void Read(uint64_t n, std::vector<uint8_t>& out) {
    const uint16_t align = target_.BlockAlign();
    out.reserve(out.size() + n * align);
    for (uint64_t k = 0; k < n; ++k, ++produced_) {
      const uint64_t index = produced_ * source_.samplesPerSec / target_.samplesPerSec;
      int16_t left = 0, right = 0;
      if (index < frames_) SourceFrame(index, left, right);
      if (target_.channels == 1) {
        PutSample(int16_t((int(left) + int(right)) / 2), out);
      } else {
        PutSample(left, out);
        PutSample(right, out);
      }
    }
  }

private:
  void SourceFrame(uint64_t index, int16_t& left, int16_t& right) {
    if (index < cacheFirst_ || index >= cacheFirst_ + cacheFrames_) {
      cacheFirst_ = index;
      cacheFrames_ = 0;
      const uint16_t align = source_.BlockAlign();
      cache_.resize(kCacheFrames * align);
      if (std::fseek(file_, dataStart_ + long(index * align), SEEK_SET) == 0) {
        const uint64_t want = std::min<uint64_t>(kCacheFrames, frames_ - index);
        cacheFrames_ = std::fread(cache_.data(), align, want, file_);
      }
      if (index >= cacheFirst_ + cacheFrames_) return;
    }
    const uint8_t* p = cache_.data() + (index - cacheFirst_) * source_.BlockAlign();
    auto sample = [&](int c) -> int16_t {
      if (source_.bitsPerSample == 8) return int16_t((int(p[c]) - 128) * 256);
      return int16_t(Le16(p + 2 * c));
    };
    left = sample(0);
    right = source_.channels > 1 ? sample(1) : left;
    if (source_.channels == 1) right = left;
  }
  void PutSample(int16_t v, std::vector<uint8_t>& out) const {
    if (target_.bitsPerSample == 8) {
      out.push_back(uint8_t((v >> 8) + 128));
    } else {
      Put16(out, uint16_t(v));
    }
  }

  std::FILE* file_ = nullptr;
  WaveFormat source_;
  WaveFormat target_;
  long dataStart_ = 0;
  uint64_t frames_ = 0;
  uint64_t produced_ = 0;
  std::vector<uint8_t> cache_;
  uint64_t cacheFirst_ = 0;
  uint64_t cacheFrames_ = 0;
};

// Frames due between the start and now, on the ui clock.
class Pace {
public:
  explicit Pace(uint32_t rate) : rate_(rate) {}
  void Begin() {
    start_ = ui::NowMs();
    done_ = 0;
  }
  uint64_t Due() {
    const int64_t elapsed = std::max<int64_t>(ui::NowMs() - start_, 0);
    const uint64_t total = uint64_t(elapsed) * rate_ / 1000;
    const uint64_t due = total > done_ ? total - done_ : 0;
    done_ = std::max(total, done_);
    return due;
  }

private:
  uint32_t rate_;
  int64_t start_ = 0;
  uint64_t done_ = 0;
};

// The engine's 10 ms timer on the ui clock. The clock may fire it on one
// thread while the device is reset, closed or destroyed on another, so a tick
// runs under the device's gate and only while the device is there and this
// run of the engine is the current one: a tick already on its way when the
// engine halts or the device goes does nothing. The engine starts and stops
// it with the gate held.
class Ticker {
public:
  ~Ticker() { Stop(); }
  void Start(const std::shared_ptr<DeviceGate>& gate, std::function<void()> tick) {
    Stop();
    const uint64_t run = ++run_;
    timer_ = ui::SetFreeTimer(kTickMs, [this, gate, run, tick = std::move(tick)] {
      std::lock_guard<std::mutex> hold(gate->mutex);
      // The engine, and this, are alive as long as the device is.
      if (!gate->gone && run_ == run && timer_) tick();
    });
  }
  void Stop() {
    if (timer_) ui::KillFreeTimer(timer_);
    timer_ = 0;
  }
  bool Running() const { return timer_ != 0; }

private:
  uint64_t run_ = 0;
  int timer_ = 0;
};

class FileInputEngine : public InputEngine {
public:
  FileInputEngine(const WaveFormat& format, std::unique_ptr<WavSource> source)
      : format_(format), source_(std::move(source)), pace_(format.samplesPerSec) {}
  ~FileInputEngine() override { Halt(); }
  int Begin(InputDevice& device) override {
    device_ = &device;
    pace_.Begin();
    ticker_.Start(device.Gate(), [this] { Tick(); });
    return kOk;
  }
  void Halt() override {
    if (!ticker_.Running()) return;
    Tick();  // what the clock says arrived until now
    ticker_.Stop();
  }

private:
  void Tick() {
    const uint64_t due = pace_.Due();
    if (!due || !device_) return;
    std::vector<uint8_t> bytes;
    if (source_) {
      source_->Read(due, bytes);
    } else {
      bytes.assign(due * format_.BlockAlign(), format_.bitsPerSample == 8 ? 0x80 : 0);
    }
    device_->Feed(bytes.data(), bytes.size());
  }
  WaveFormat format_;
  std::unique_ptr<WavSource> source_;
  Pace pace_;
  InputDevice* device_ = nullptr;
  Ticker ticker_;
};

// Writes a wave file with a 44-byte header whose sizes are set at the end.
class WavSink {
public:
  bool Open(const std::string& path, const WaveFormat& format) {
    format_ = format;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    WriteHeader();
    return true;
  }
  ~WavSink() { Finish(); }
  void Write(const uint8_t* p, size_t n) {
    if (file_ && std::fwrite(p, 1, n, file_) == n) bytes_ += n;
  }
  void Finish() {
    if (!file_) return;
    std::fseek(file_, 0, SEEK_SET);
    WriteHeader();
    std::fclose(file_);
    file_ = nullptr;
  }

private:
  void WriteHeader() {
    uint8_t h[44];
    const uint32_t data = uint32_t(std::min<uint64_t>(bytes_, 0xFFFFFFFFull - 36));
    std::memcpy(h, "RIFF", 4);
    Set32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Set32(h + 16, 16);
    Set16(h + 20, 1);
    Set16(h + 22, format_.channels);
    Set32(h + 24, format_.samplesPerSec);
    Set32(h + 28, format_.AvgBytesPerSec());
    Set16(h + 32, format_.BlockAlign());
    Set16(h + 34, format_.bitsPerSample);
    std::memcpy(h + 36, "data", 4);
    Set32(h + 40, data);
    std::fwrite(h, 1, 44, file_);
    std::fseek(file_, 0, SEEK_END);
  }
  std::FILE* file_ = nullptr;
  WaveFormat format_;
  uint64_t bytes_ = 0;
};

class FileOutputEngine : public OutputEngine {
public:
  FileOutputEngine(const WaveFormat& format, std::unique_ptr<WavSink> sink)
      : format_(format), sink_(std::move(sink)), pace_(format.samplesPerSec) {}
  int Begin(OutputDevice& device) override {
    device_ = &device;
    pace_.Begin();
    ticker_.Start(device.Gate(), [this] { Tick(); });
    return kOk;
  }
  void Halt() override {
    if (!ticker_.Running()) return;
    Tick();
    ticker_.Stop();
  }
  void Finish() override {
    if (sink_) sink_->Finish();
  }

private:
  void Tick() {
    const uint64_t due = pace_.Due();
    if (!due || !device_) return;
    device_->Consume(size_t(due * format_.BlockAlign()), [this](const uint8_t* p, size_t n) {
      if (sink_) sink_->Write(p, n);
    });
  }
  WaveFormat format_;
  std::unique_ptr<WavSink> sink_;
  Pace pace_;
  OutputDevice* device_ = nullptr;
  Ticker ticker_;
};

}  // namespace

int OpenFileInputEngine(const std::string& device, const WaveFormat& format,
                        std::unique_ptr<InputEngine>& out) {
  std::unique_ptr<WavSource> source;
  if (device != "null") {
    source = std::make_unique<WavSource>();
    const int r = source->Open(device, format);
    if (r != kOk) return r;
  }
  out = std::make_unique<FileInputEngine>(format, std::move(source));
  return kOk;
}

std::unique_ptr<OutputEngine> MakeFileOutputEngine(const std::string& device, const WaveFormat& format,
                                                   int& result) {
  std::unique_ptr<WavSink> sink;
  if (device != "null") {
    sink = std::make_unique<WavSink>();
    if (!sink->Open(device, format)) {
      result = kBadDeviceId;
      return nullptr;
    }
  }
  result = kOk;
  return std::make_unique<FileOutputEngine>(format, std::move(sink));
}

}  // namespace platform::audio
