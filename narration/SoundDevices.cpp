/*
 * Turns device ids into device texts from the add-in settings and hands those to the platform
 * audio layer for format queries, names and opening. The calls that take an id resolve it first,
 * and an empty text means no such device, so they answer without reaching the audio layer. The
 * settings are asked again on each call and no device text is kept here. The level meter stands
 * apart: it scans a block of samples and leaves its result in two globals.
 */
#include "narration/SoundDevices.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "narration/CWave.h"
#include "narration/NarrationMessages.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiDriver.h"
#include "shared/Settings.h"

namespace audio = platform::audio;

volatile int PeakLevelLeft = 0;
volatile int PeakLevelRight = 0;

namespace {

// Values looked at before the levels are stored.
constexpr uint32_t kStretch = 1000;

// 8-bit samples are unsigned with silence at 128, so 255 gives 254 and 192 gives 128. 16-bit
// samples are signed: 32767 gives 255 and 16384 gives 128.
int Level(int maximum, int bytesPerSample) {
  return bytesPerSample == 1 ? (maximum - 128) * 2 : maximum / 128;
}

std::string DeviceSetting(const char* name) {
  std::string v = ReadAddInSetting(std::string(name));
  return v.empty() ? "default" : v;
}

}  // namespace

// Samples are interleaved by channel. Only the first two channels are measured, but values of
// further channels still count towards a stretch, so a stereo stretch spans 500 frames.
void MeasurePeakLevels(const void* samples, uint32_t frames, int bytesPerSample, int channels) {
  if (!samples || frames == 0 || channels < 1) return;
  const uint8_t* p = static_cast<const uint8_t*>(samples);
  // Widened before multiplying, since frames times channels can exceed 32 bits.
  const uint64_t values = uint64_t(frames) * uint32_t(channels);
  int maxima[2] = {0, 0};
  uint32_t inStretch = 0;
  auto store = [&] {
    PeakLevelLeft = Level(maxima[0], bytesPerSample);
    PeakLevelRight = channels > 1 ? Level(maxima[1], bytesPerSample) : 0;
  };
  for (uint64_t i = 0; i < values; ++i) {
    int v;
    if (bytesPerSample == 1) {
      v = p[i];
    } else {
      int16_t s;
      // Copied bytewise because the block need not be aligned for 16-bit access.
      std::memcpy(&s, p + 2 * i, 2);
      v = s;
    }
    const int c = int(i % uint32_t(channels));
    if (c < 2 && v > maxima[c]) maxima[c] = v;
    if (++inStretch == kStretch) {
      store();
      maxima[0] = maxima[1] = 0;
      inStretch = 0;
    }
  }
  // Stores a short last stretch: 2500 values store at 1000, at 2000 and here for the last 500.
  // After exactly 2000 the maxima are already reset, and storing again would overwrite the
  // measured levels.
  if (inStretch) store();
}

std::string WaveInDeviceSetting() { return DeviceSetting("AudioInput"); }
std::string WaveOutDeviceSetting() { return DeviceSetting("AudioOutput"); }

std::string WaveInDeviceOf(int deviceId) {
  return deviceId == -1 || deviceId == 0 ? WaveInDeviceSetting() : std::string();
}
std::string WaveOutDeviceOf(int deviceId) {
  return deviceId == -1 || deviceId == 0 ? WaveOutDeviceSetting() : std::string();
}

audio::WaveFormat ToDeviceFormat(const WaveFormat& format) {
  audio::WaveFormat f;
  f.formatTag = format.formatTag;
  f.channels = format.channels;
  f.samplesPerSec = format.samplesPerSec;
  f.bitsPerSample = format.bitsPerSample;
  return f;
}

int QueryWaveInFormat(int deviceId, const CWave& sound) {
  const std::string device = WaveInDeviceOf(deviceId);
  return device.empty() ? audio::kBadDeviceId : audio::QueryWaveIn(device, ToDeviceFormat(sound.GetFormat()));
}

bool IsWaveInFormatSupported(int deviceId, const CWave& sound) {
  return QueryWaveInFormat(deviceId, sound) == audio::kOk;
}

bool IsWaveOutFormatSupported(int deviceId, const CWave& sound) {
  const std::string device = WaveOutDeviceOf(deviceId);
  return !device.empty() && audio::QueryWaveOut(device, ToDeviceFormat(sound.GetFormat())) == audio::kOk;
}

std::u16string GetWaveInDeviceName(int deviceId) {
  const std::string device = WaveInDeviceOf(deviceId);
  return device.empty() ? u"" : platform::ui::FromUtf8(audio::WaveInName(device));
}

std::u16string GetWaveOutDeviceName(int deviceId) {
  const std::string device = WaveOutDeviceOf(deviceId);
  return device.empty() ? u"" : platform::ui::FromUtf8(audio::WaveOutName(device));
}

void ShowWarningMessage(const char* pattern, ...) {
  char text[1024];
  va_list args;
  va_start(args, pattern);
  // Text beyond 1023 bytes is cut off; the result stays terminated.
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  NarrationMessage(nullptr, platform::ui::FromUtf8(text),
                   platform::ui::kMbOk | platform::ui::kMbIconExclamation);
}

int OpenWaveInById(int deviceId, const audio::WaveFormat& format, audio::DoneCallback done,
                   std::unique_ptr<audio::WaveIn>& out) {
  const std::string device = WaveInDeviceOf(deviceId);
  // An unknown id returns before the callback is moved or the output pointer touched.
  if (device.empty()) return audio::kBadDeviceId;
  return audio::OpenWaveIn(device, format, std::move(done), out);
}

int OpenWaveOutById(int deviceId, const audio::WaveFormat& format, audio::DoneCallback done,
                    std::unique_ptr<audio::WaveOut>& out) {
  const std::string device = WaveOutDeviceOf(deviceId);
  if (device.empty()) return audio::kBadDeviceId;
  return audio::OpenWaveOut(device, format, std::move(done), out);
}
