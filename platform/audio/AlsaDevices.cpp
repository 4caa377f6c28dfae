// The sound card through ALSA: capture and playback threads of their own
// pace, and the simple mixer's capture and master volumes as the
// microphone and speaker lines.

#include <alsa/asoundlib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/DeviceCore.h"

namespace platform::audio {

namespace {

// 8-bit wave samples are unsigned and wider ones signed. Every width other than 8 is treated as 16
// bits, so callers must pass one of the two.
snd_pcm_format_t PcmFormat(const WaveFormat& f) {
  return f.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
}

// Opens in blocking mode and hands the handle to the caller, who must close it. A device that does
// not open and a format it does not take have different codes; in the second case the handle is
// closed here and set to null.
int OpenPcm(bool capture, const WaveFormat& format, snd_pcm_t** pcm) {
  const std::string name = AlsaDeviceName();
  if (snd_pcm_open(pcm, name.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, 0) < 0)
    return kBadDeviceId;
  // The 1 allows ALSA to resample, so a rate the card lacks can still be opened. The last number
  // is the wanted latency in microseconds, a tenth of a second.
  if (snd_pcm_set_params(*pcm, PcmFormat(format), SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                         format.samplesPerSec, 1, 100000) < 0) {
    snd_pcm_close(*pcm);
    *pcm = nullptr;
    return kBadFormat;
  }
  return kOk;
}

// Owns the handle. Begin starts a thread that reads blocks of up to 1024 frames and feeds them to
// the device, and Halt ends it. The handle must be non-blocking, as OpenAlsaInputEngine makes it.
class AlsaInputEngine : public InputEngine {
public:
  AlsaInputEngine(snd_pcm_t* pcm, const WaveFormat& format) : pcm_(pcm), format_(format) {}
  // Halt joins the thread first, since Loop still uses the handle until then.
  ~AlsaInputEngine() override {
    Halt();
    snd_pcm_close(pcm_);
  }
  int Begin(InputDevice& device) override {
    if (snd_pcm_prepare(pcm_) < 0 || snd_pcm_start(pcm_) < 0) return kError;
    // Set before the thread starts, or Loop could find it false and leave at once. The thread
    // keeps a reference to the device, which must therefore live until Halt has returned.
    running_ = true;
    thread_ = std::thread([this, &device] { Loop(device); });
    return kOk;
  }
  // Can be called again or without Begin, since only a joinable thread is joined. It must not be
  // called from within Feed, because a thread cannot join itself. The stream is dropped after the
  // join, when nobody reads from it any more.
  void Halt() override {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    snd_pcm_drop(pcm_);
  }

private:
  void Loop(InputDevice& device) {
    const size_t frames = 1024;
    std::vector<uint8_t> block(frames * format_.BlockAlign());
    while (running_) {
      // The wait ends after 100 ms at the latest, so a Halt is noticed soon though no frames
      // arrive.
      if (snd_pcm_wait(pcm_, 100) <= 0) continue;
      const snd_pcm_sframes_t n = snd_pcm_readi(pcm_, block.data(), frames);
      if (n == -EAGAIN) continue;
      if (n < 0) {
        // An overrun is recovered by preparing the stream again, which does not set it running.
        // The loop waits before it reads, so without the explicit start no frames would come. If
        // recovery fails the thread ends.
        if (snd_pcm_recover(pcm_, int(n), 1) < 0) break;
        snd_pcm_start(pcm_);
        continue;
      }
      device.Feed(block.data(), size_t(n) * format_.BlockAlign());
    }
  }
  snd_pcm_t* pcm_;
  WaveFormat format_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

// Owns the handle. The thread takes the device's front buffer, writes it while counting bytesDone,
// and hands it back through FinishFront. Blocking writes set the pace: they return as the card
// makes room.
class AlsaOutputEngine : public OutputEngine {
public:
  AlsaOutputEngine(snd_pcm_t* pcm, const WaveFormat& format) : pcm_(pcm), format_(format) {}
  ~AlsaOutputEngine() override {
    Halt();
    snd_pcm_close(pcm_);
  }
  int Begin(OutputDevice& device) override {
    // The thread reads this pointer, so it is set before the start, and the device must outlive
    // the thread.
    device_ = &device;
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
    return kOk;
  }
  void Halt() override {
    {
      // The flag is atomic, but it is changed under the mutex so that the change cannot fall
      // between the thread's check and its sleep, where the notice would be lost.
      std::lock_guard<std::mutex> hold(mutex_);
      running_ = false;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Discard() override {
    // Dropping throws away what the card has not played yet and stops the stream; preparing makes
    // it ready for writing again.
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
  }
  // Blocks until the frames already written have been heard.
  void Finish() override { snd_pcm_drain(pcm_); }
  void Wake() override { cv_.notify_all(); }

private:
  void Loop() {
    while (true) {
      WaveBuffer* b = nullptr;
      {
        std::unique_lock<std::mutex> hold(mutex_);
        // Wake notifies without taking the mutex, so its notice can slip in just before the wait
        // begins. The 50 ms limit makes the thread look again by itself. The mutex is released
        // before writing, which may take long.
        cv_.wait_for(hold, std::chrono::milliseconds(50), [&] { return !running_ || device_->Front(); });
        if (!running_) return;
        b = device_->Front();
      }
      if (!b) continue;
      const uint32_t align = format_.BlockAlign();
      // Only whole frames are written. With 4 bytes a frame and a length of 4098, 4096 bytes are
      // played and the last 2 are left, yet the buffer still counts as finished.
      while (running_ && b->bytesDone + align <= b->length) {
        // At most 1024 frames go out at once, so running_ is looked at between writes; at 8 kHz
        // that is 128 ms of sound.
        const snd_pcm_uframes_t want = std::min<uint32_t>((b->length - b->bytesDone) / align, 1024);
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, b->data + b->bytesDone, want);
        if (n < 0) {
          // After a recovered underrun the same position is written again. If recovery fails the
          // rest of the buffer is given up, but it is still handed back below.
          if (snd_pcm_recover(pcm_, int(n), 1) < 0) break;
          continue;
        }
        b->bytesDone += uint32_t(n) * align;
      }
      // A buffer interrupted by Halt is not reported as finished from here.
      if (!running_) return;
      device_->FinishFront(b);
    }
  }
  snd_pcm_t* pcm_;
  WaveFormat format_;
  OutputDevice* device_ = nullptr;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

// The simple mixer: destination 0 the speakers ("Master" playback volume),
// destination 1 the recording line with one source, the microphone
// ("Capture" volume). Values run 0..65535 in 100 steps.
class AlsaMixer : public Mixer {
public:
  // Takes over the mixer handle. "Mic" is the second choice where no "Capture" element has a
  // capture volume. The thread starts last, because Loop reads both elements and they do not
  // change afterwards.
  AlsaMixer(snd_mixer_t* mixer, MixerChange onChange) : mixer_(mixer), onChange_(std::move(onChange)) {
    master_ = Find("Master", false);
    capture_ = Find("Capture", true);
    if (!capture_) capture_ = Find("Mic", true);
    thread_ = std::thread([this] { Loop(); });
  }
  ~AlsaMixer() override {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    snd_mixer_close(mixer_);
  }
  // One of the two elements is enough; a missing one shows as a line with no channels or controls.
  bool Usable() const { return master_ || capture_; }
  uint32_t DestinationCount() override { return 2; }
  int LineByDestination(uint32_t destination, MixerLine& line) override {
    if (destination > 1) return kInvalidParam;
    line = MixerLine();
    line.destination = destination;
    line.lineId = destination == 0 ? 1 : 2;
    line.componentType = destination == 0 ? kLineDstSpeakers : kLineDstWaveIn;
    line.channels = destination == 0 ? Channels(master_, false) : 2;
    line.connections = destination == 0 ? 0 : 1;
    line.controls = destination == 0 && master_ ? 1 : 0;
    line.name = destination == 0 ? "Master" : "Recording";
    return kOk;
  }
  int LineBySource(uint32_t destination, uint32_t source, MixerLine& line) override {
    if (destination != 1 || source != 0) return kInvalidParam;
    line = MixerLine();
    line.destination = 1;
    line.lineId = 3;
    line.componentType = kLineSrcMicrophone;
    line.channels = Channels(capture_, true);
    line.controls = capture_ ? 1 : 0;
    line.name = "Capture";
    return kOk;
  }
  int ControlByType(uint32_t lineId, uint32_t type, MixerControl& control) override {
    // Control ids equal line ids, so an id found here goes straight into GetValues and SetValues.
    if (type != kControlVolume || (lineId != 1 && lineId != 3) || !Elem(lineId)) return kInvalidParam;
    control = MixerControl();
    control.controlId = lineId;
    control.type = kControlVolume;
    control.minimum = 0;
    control.maximum = 65535;
    control.steps = 100;
    control.name = "Volume";
    return kOk;
  }
  int GetValues(uint32_t controlId, std::vector<uint32_t>& values) override {
    std::lock_guard<std::mutex> hold(mutex_);
    snd_mixer_elem_t* e = Elem(controlId);
    if (!e) return kInvalidParam;
    const bool capture = controlId == 3;
    long lo = 0, hi = 0;
    capture ? snd_mixer_selem_get_capture_volume_range(e, &lo, &hi)
            : snd_mixer_selem_get_playback_volume_range(e, &lo, &hi);
    // An empty vector is sized to the element's channels; otherwise the caller's size stands, and
    // every entry after the first gets the right channel's volume.
    if (values.empty()) values.resize(Channels(e, capture));
    for (size_t c = 0; c < values.size(); ++c) {
      long v = 0;
      const auto ch = c == 0 ? SND_MIXER_SCHN_FRONT_LEFT : SND_MIXER_SCHN_FRONT_RIGHT;
      capture ? snd_mixer_selem_get_capture_volume(e, ch, &v)
              : snd_mixer_selem_get_playback_volume(e, ch, &v);
      // Scales the card's range to 0..65535, rounding down: with a range of 0 to 64, a volume of
      // 32 gives 32767. A range without width gives 0 and avoids the division by zero.
      values[c] = hi > lo ? uint32_t((v - lo) * 65535 / (hi - lo)) : 0;
    }
    return kOk;
  }
  int SetValues(uint32_t controlId, const std::vector<uint32_t>& values) override {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      snd_mixer_elem_t* e = Elem(controlId);
      if (!e || values.empty()) return kInvalidParam;
      const bool capture = controlId == 3;
      long lo = 0, hi = 0;
      capture ? snd_mixer_selem_get_capture_volume_range(e, &lo, &hi)
              : snd_mixer_selem_get_playback_volume_range(e, &lo, &hi);
      for (size_t c = 0; c < values.size() && c < 2; ++c) {
        // The way back: values above 65535 are cut to it, and with a range of 0 to 64, 32768 gives
        // 32. A single value sets all channels; entries beyond the second are ignored.
        const long v = lo + long(std::min<uint32_t>(values[c], 65535)) * (hi - lo) / 65535;
        const auto ch = c == 0 ? SND_MIXER_SCHN_FRONT_LEFT : SND_MIXER_SCHN_FRONT_RIGHT;
        if (values.size() == 1)
          capture ? snd_mixer_selem_set_capture_volume_all(e, v)
                  : snd_mixer_selem_set_playback_volume_all(e, v);
        else
          capture ? snd_mixer_selem_set_capture_volume(e, ch, v)
                  : snd_mixer_selem_set_playback_volume(e, ch, v);
      }
    }
    // Called after the mutex is released, so the callback may call GetValues; the mutex is not
    // recursive and would lock up otherwise. It runs on the caller's thread here and on the
    // mixer's own thread in Loop.
    if (onChange_) onChange_(controlId);
    return kOk;
  }

private:
  snd_mixer_elem_t* Find(const char* name, bool capture) {
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, name);
    snd_mixer_elem_t* e = snd_mixer_find_selem(mixer_, id);
    if (!e) return nullptr;
    // The name alone is not enough: an element may exist with only a switch, or with a volume for
    // the other direction. The element found belongs to the mixer and is not freed.
    if (capture ? !snd_mixer_selem_has_capture_volume(e) : !snd_mixer_selem_has_playback_volume(e))
      return nullptr;
    return e;
  }
  snd_mixer_elem_t* Elem(uint32_t id) const { return id == 1 ? master_ : id == 3 ? capture_ : nullptr; }
  static uint32_t Channels(snd_mixer_elem_t* e, bool capture) {
    if (!e) return 0;
    // Anything that is not mono counts as two channels, however many the card has.
    return capture ? (snd_mixer_selem_is_capture_mono(e) ? 1 : 2)
                   : (snd_mixer_selem_is_playback_mono(e) ? 1 : 2);
  }
  void Loop() {
    while (running_) {
      int r = 0;
      {
        std::lock_guard<std::mutex> hold(mutex_);
        r = snd_mixer_handle_events(mixer_);
      }
      // The return value only counts events and does not say which element changed, so both
      // volumes are reported.
      if (r > 0 && onChange_) {
        if (master_) onChange_(1);
        if (capture_) onChange_(3);
      }
      // Waits outside the mutex, so reading and setting volumes need not wait for it. The 100 ms
      // limit lets the destructor's join come through.
      snd_mixer_wait(mixer_, 100);
    }
  }
  snd_mixer_t* mixer_;
  MixerChange onChange_;
  snd_mixer_elem_t* master_ = nullptr;
  snd_mixer_elem_t* capture_ = nullptr;
  std::mutex mutex_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

// ALSA reports its own errors on standard error; the result codes say it.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// The error handler holds for the whole process, so it is set once. Each public function calls
// this before its first ALSA call.
void SilenceAlsa() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(&Quiet); });
}

}  // namespace

// Asks whether the device takes the format without starting a stream. Opening is non-blocking, so
// a device in use gives kBadDeviceId instead of making the caller wait. The rate is not tested;
// OpenPcm allows resampling.
int QueryAlsa(bool capture, const WaveFormat& format) {
  SilenceAlsa();
  snd_pcm_t* pcm = nullptr;
  const std::string name = AlsaDeviceName();
  if (snd_pcm_open(&pcm, name.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                   SND_PCM_NONBLOCK) < 0)
    return kBadDeviceId;
  snd_pcm_hw_params_t* params = nullptr;
  snd_pcm_hw_params_alloca(&params);
  int r = kOk;
  if (snd_pcm_hw_params_any(pcm, params) < 0 ||
      snd_pcm_hw_params_test_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_test_format(pcm, params, PcmFormat(format)) < 0 ||
      snd_pcm_hw_params_test_channels(pcm, params, format.channels) < 0)
    r = kBadFormat;
  snd_pcm_close(pcm);
  return r;
}

std::string AlsaName(bool capture) {
  SilenceAlsa();
  snd_pcm_t* pcm = nullptr;
  const std::string name = AlsaDeviceName();
  if (snd_pcm_open(&pcm, name.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                   SND_PCM_NONBLOCK) < 0)
    return "";
  snd_pcm_info_t* info = nullptr;
  snd_pcm_info_alloca(&info);
  // The configured device name stands in when the card gives none; an empty result means that the
  // device could not be opened.
  std::string result = name;
  if (snd_pcm_info(pcm, info) >= 0 && snd_pcm_info_get_name(info)) result = snd_pcm_info_get_name(info);
  snd_pcm_close(pcm);
  return result;
}

int OpenAlsaInputEngine(const WaveFormat& format, std::unique_ptr<InputEngine>& out) {
  SilenceAlsa();
  snd_pcm_t* pcm = nullptr;
  const int r = OpenPcm(true, format, &pcm);
  if (r != kOk) return r;
  // Made non-blocking only after the parameters are set. Loop relies on it: a read without data
  // returns -EAGAIN and does not hold up Halt.
  snd_pcm_nonblock(pcm, 1);
  out = std::make_unique<AlsaInputEngine>(pcm, format);
  return kOk;
}

int OpenAlsaOutputEngine(const WaveFormat& format, std::unique_ptr<OutputEngine>& out) {
  SilenceAlsa();
  snd_pcm_t* pcm = nullptr;
  const int r = OpenPcm(false, format, &pcm);
  if (r != kOk) return r;
  // The handle stays blocking here, as the output loop needs. The engine closes it from now on,
  // and out is touched only on success.
  out = std::make_unique<AlsaOutputEngine>(pcm, format);
  return kOk;
}

int OpenAlsaMixer(MixerChange onChange, std::unique_ptr<Mixer>& out) {
  SilenceAlsa();
  snd_mixer_t* mixer = nullptr;
  if (snd_mixer_open(&mixer, 0) < 0) return kBadDeviceId;
  const std::string name = AlsaDeviceName();
  if (snd_mixer_attach(mixer, name.c_str()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
      snd_mixer_load(mixer) < 0) {
    // Until AlsaMixer exists the handle must be closed by hand; after that its destructor does it,
    // also when an unusable mixer is refused below.
    snd_mixer_close(mixer);
    return kBadDeviceId;
  }
  auto m = std::make_unique<AlsaMixer>(mixer, std::move(onChange));
  if (!m->Usable()) return kBadDeviceId;
  out = std::move(m);
  return kOk;
}

}  // namespace platform::audio
