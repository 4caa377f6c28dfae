/*
 * Picks a back end from the device text and wraps the engine it yields in the shared device
 * classes. The empty text and "default" go to the ALSA functions; other texts open through the
 * file functions. Opening a wave device clears the caller's pointer, checks the format, makes the
 * engine and builds the device last, so a failure leaves the pointer null. The queries and names
 * make the same choice without an engine. The one state kept here is the ALSA name, behind its own
 * mutex.
 */
#include "platform/audio/Audio.h"

#include <filesystem>
#include <mutex>

#include "platform/audio/DeviceCore.h"

namespace platform::audio {

namespace {

bool IsAlsa(const std::string& device) { return device.empty() || device == "default"; }

// A function static is built on first use, so the name can also be used during static
// initialization of other files.
std::mutex& NameMutex() {
  static std::mutex m;
  return m;
}
std::string& AlsaNameSetting() {
  static std::string name = "default";
  return name;
}

}  // namespace

void SetAlsaDeviceName(const std::string& name) {
  std::lock_guard<std::mutex> hold(NameMutex());
  AlsaNameSetting() = name.empty() ? "default" : name;
}

// Returns a copy made under the lock, so a later change on another thread cannot touch it.
std::string AlsaDeviceName() {
  std::lock_guard<std::mutex> hold(NameMutex());
  return AlsaNameSetting();
}

std::string ResultText(int code) {
  switch (code) {
    case kOk:
      return "";
    case kBadDeviceId:
      return "The specified device identifier is out of range.";
    case kInvalidHandle:
      return "The specified device handle is invalid.";
    case kNoDriver:
      return "No device driver is present.";
    case kNoMemory:
      return "Unable to allocate or lock memory.";
    case kInvalidParam:
      return "An invalid parameter was passed to a system function.";
    case kBadFormat:
      return "The specified format is not supported or cannot be translated.";
    case kStillPlaying:
      return "Cannot perform this operation while media data is still playing.";
    case kUnprepared:
      return "The wave header was not prepared.";
    default:
      return "An unspecified error occurred.";
  }
}

bool WaveFormat::IsPlayablePcm() const {
  // The ranges include their ends. At the top, 2 channels of 16 bits give 4 bytes a frame, and
  // 192000 * 4 = 768000 bytes a second.
  return formatTag == 1 && (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
         samplesPerSec >= 1000 && samplesPerSec <= 192000;
}

int QueryWaveIn(const std::string& device, const WaveFormat& format) {
  if (!format.IsPlayablePcm()) return kBadFormat;
  if (IsAlsa(device)) return QueryAlsa(true, format);
  if (device == "null") return kOk;
  std::error_code ec;
  // This overload does not throw: a path that cannot be examined counts as no file and gives
  // kBadDeviceId.
  return std::filesystem::is_regular_file(device, ec) ? kOk : kBadDeviceId;
}

int QueryWaveOut(const std::string& device, const WaveFormat& format) {
  if (!format.IsPlayablePcm()) return kBadFormat;
  if (IsAlsa(device)) return QueryAlsa(false, format);
  // An output file need not exist yet, so its path is not examined.
  return kOk;
}

std::string WaveInName(const std::string& device) {
  if (IsAlsa(device)) return AlsaName(true);
  if (device == "null") return "Silence";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(device, ec)) return "";
  return "Wave file " + std::filesystem::path(device).filename().string();
}

std::string WaveOutName(const std::string& device) {
  if (IsAlsa(device)) return AlsaName(false);
  if (device == "null") return "No output";
  return "Wave file " + std::filesystem::path(device).filename().string();
}

int OpenWaveIn(const std::string& device, const WaveFormat& format, DoneCallback done,
               std::unique_ptr<WaveIn>& out) {
  out.reset();
  if (!format.IsPlayablePcm()) return kBadFormat;
  std::unique_ptr<InputEngine> engine;
  const int r =
      IsAlsa(device) ? OpenAlsaInputEngine(format, engine) : OpenFileInputEngine(device, format, engine);
  if (r != kOk) return r;
  out = std::make_unique<InputDevice>(format, std::move(done), std::move(engine));
  return kOk;
}

int OpenWaveOut(const std::string& device, const WaveFormat& format, DoneCallback done,
                std::unique_ptr<WaveOut>& out) {
  out.reset();
  if (!format.IsPlayablePcm()) return kBadFormat;
  std::unique_ptr<OutputEngine> engine;
  int r = kOk;
  if (IsAlsa(device))
    r = OpenAlsaOutputEngine(format, engine);
  else
    engine = MakeFileOutputEngine(device, format, r);
  // The file engine reports failure through r, not through its return value.
  if (r != kOk) return r;
  out = std::make_unique<OutputDevice>(format, std::move(done), std::move(engine));
  return kOk;
}

int OpenMixer(const std::string& inputDevice, const std::string& outputDevice, MixerChange onChange,
              std::unique_ptr<Mixer>& out) {
  out.reset();
  // One "default" is not enough: "default" with "null" gets the file mixer.
  if (IsAlsa(inputDevice) && IsAlsa(outputDevice)) return OpenAlsaMixer(std::move(onChange), out);
  return OpenFileMixer(std::move(onChange), out);
}

}  // namespace platform::audio
