#pragma once
// Wave input and output devices and the mixer. A device is chosen by a
// text: "default" is the sound card through ALSA, "null" drops what is
// played (and records silence), anything else is a WAV file: an input
// device plays the file into the recorder, an output device writes what it
// plays into the file. The file and null devices run at the pace of the ui
// clock, so tests move them on by advancing it.
//
// Devices work with queued buffers as the platform's wave devices do: the
// caller prepares a buffer, queues it, and gets it back through the done
// callback, marked done, on the device's own thread. Results are the
// platform's multimedia result codes.
//
// A device may be reset, closed or destroyed on any thread, also while it is
// handing buffers back on another: destruction waits for a delivery in
// progress, and nothing reaches the device once it is gone. The done
// callback may prepare, queue and unprepare buffers, but it must not start,
// stop, pause, reset, close or destroy its own device, nor wait on a thread
// that does (the delivery waits for the callback).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::audio {

// Result codes.
inline constexpr int kOk = 0;
inline constexpr int kError = 1;
inline constexpr int kBadDeviceId = 2;
inline constexpr int kInvalidHandle = 5;
inline constexpr int kNoDriver = 6;
inline constexpr int kNoMemory = 7;
inline constexpr int kInvalidParam = 11;
inline constexpr int kBadFormat = 32;
inline constexpr int kStillPlaying = 33;
inline constexpr int kUnprepared = 34;

// The text of a result code ("" for kOk).
std::string ResultText(int code);

struct WaveFormat {
  uint16_t formatTag = 1;  // PCM
  uint16_t channels = 1;
  uint32_t samplesPerSec = 44100;
  uint16_t bitsPerSample = 16;
  uint16_t BlockAlign() const { return uint16_t(channels * (bitsPerSample / 8)); }
  uint32_t AvgBytesPerSec() const { return samplesPerSec * BlockAlign(); }
  // PCM of 8 or 16 bits, 1 or 2 channels, 1000 to 192000 frames a second.
  bool IsPlayablePcm() const;
};

// Header flags.
inline constexpr uint32_t kBufferDone = 0x1;
inline constexpr uint32_t kBufferPrepared = 0x2;
inline constexpr uint32_t kBufferInQueue = 0x10;

// A buffer header: the caller owns the data and the header.
struct WaveBuffer {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  uint32_t bytesDone = 0;  // input: bytes recorded into it
  uint32_t flags = 0;
  uintptr_t user = 0;
};

using DoneCallback = std::function<void(WaveBuffer*)>;

// Operations shared by both directions.
class WaveDevice {
public:
  virtual ~WaveDevice() = default;
  virtual int Prepare(WaveBuffer* buffer) = 0;
  virtual int Unprepare(WaveBuffer* buffer) = 0;  // kStillPlaying while queued
  // Returns every queued buffer, marked done, through the callback before it
  // returns; an input buffer keeps the bytes it got so far.
  virtual int Reset() = 0;
  virtual int Close() = 0;  // kStillPlaying while buffers are queued
  virtual WaveFormat Format() const = 0;
};

class WaveIn : public WaveDevice {
public:
  virtual int AddBuffer(WaveBuffer* buffer) = 0;
  virtual int Start() = 0;
  // Stops input; the buffer being filled comes back with what it holds.
  virtual int Stop() = 0;
};

class WaveOut : public WaveDevice {
public:
  virtual int Write(WaveBuffer* buffer) = 0;  // queues for playing
  virtual int Pause() = 0;
  virtual int Restart() = 0;
};

// Format queries (kOk when the device takes the format), device names
// ("" when the device cannot be asked) and opening.
int QueryWaveIn(const std::string& device, const WaveFormat& format);
int QueryWaveOut(const std::string& device, const WaveFormat& format);
std::string WaveInName(const std::string& device);
std::string WaveOutName(const std::string& device);
int OpenWaveIn(const std::string& device, const WaveFormat& format, DoneCallback done,
               std::unique_ptr<WaveIn>& out);
int OpenWaveOut(const std::string& device, const WaveFormat& format, DoneCallback done,
                std::unique_ptr<WaveOut>& out);

// The ALSA device name used for "default" (tests point it at a device that
// does not exist to see the failure on machines with a card).
void SetAlsaDeviceName(const std::string& name);
std::string AlsaDeviceName();

// ---- mixer ----

// Line component types.
inline constexpr uint32_t kLineDstSpeakers = 4;
inline constexpr uint32_t kLineDstWaveIn = 7;
inline constexpr uint32_t kLineSrcMicrophone = 4099;
inline constexpr uint32_t kLineSrcWaveOut = 4104;
// Control types, class and units.
inline constexpr uint32_t kControlVolume = 0x50030001;
inline constexpr uint32_t kControlMute = 0x20010002;
inline constexpr uint32_t kControlClassMask = 0xF0000000;
inline constexpr uint32_t kControlClassFader = 0x50000000;
inline constexpr uint32_t kControlUnitsMask = 0x00FF0000;
inline constexpr uint32_t kUnitsBoolean = 0x00010000;
inline constexpr uint32_t kUnitsSigned = 0x00020000;
inline constexpr uint32_t kUnitsUnsigned = 0x00030000;
inline constexpr uint32_t kUnitsDecibels = 0x00040000;
inline constexpr uint32_t kUnitsPercent = 0x00050000;
// Control flags.
inline constexpr uint32_t kControlUniform = 0x1;
inline constexpr uint32_t kControlMultiple = 0x2;

struct MixerLine {
  uint32_t destination = 0;
  uint32_t source = 0;
  uint32_t lineId = 0;
  uint32_t componentType = 0;
  uint32_t channels = 0;
  uint32_t connections = 0;  // sources of a destination
  uint32_t controls = 0;
  std::string name;
};

struct MixerControl {
  uint32_t controlId = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  uint32_t items = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  uint32_t steps = 0;
  std::string name;
};

class Mixer {
public:
  virtual ~Mixer() = default;
  virtual uint32_t DestinationCount() = 0;
  virtual int LineByDestination(uint32_t destination, MixerLine& line) = 0;
  virtual int LineBySource(uint32_t destination, uint32_t source, MixerLine& line) = 0;
  virtual int ControlByType(uint32_t lineId, uint32_t type, MixerControl& control) = 0;
  // One value a channel (values.size() channels) of the control.
  virtual int GetValues(uint32_t controlId, std::vector<uint32_t>& values) = 0;
  virtual int SetValues(uint32_t controlId, const std::vector<uint32_t>& values) = 0;
};

// Told the control whose values changed (on any thread).
using MixerChange = std::function<void(uint32_t controlId)>;

// The mixer of the devices in use: the card's through ALSA when both
// devices are "default", else the file mixer. kBadDeviceId when there is
// none.
int OpenMixer(const std::string& inputDevice, const std::string& outputDevice, MixerChange onChange,
              std::unique_ptr<Mixer>& out);

// The file mixer keeps its levels for the process. Each line is a
// destination, or a source of the destination before it, with one volume
// control. Tests lay out their own lines; none means no mixer.
struct FileMixerLine {
  uint32_t componentType = 0;
  bool isSource = false;
  uint32_t channels = 2;
  bool uniform = false;
  uint32_t units = kUnitsUnsigned;
  int32_t minimum = 0;
  int32_t maximum = 65535;
  uint32_t steps = 100;
  std::vector<uint32_t> values;  // one a channel
};
void SetFileMixerLines(std::vector<FileMixerLine> lines);
std::vector<FileMixerLine> DefaultFileMixerLines();

}  // namespace platform::audio
