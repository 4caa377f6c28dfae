// The narration library's view of the wave devices: device ids, format
// queries, device names, the peak-level meter and the warning box. Device
// id -1 (and 0) is the device the "\AddIn" settings "AudioInput" and
// "AudioOutput" choose: "default" (the sound card), "null" or a WAV file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/Audio.h"

class CWave;
struct WaveFormat;

// The last measured levels of the first and second channel.
extern volatile int PeakLevelLeft;
extern volatile int PeakLevelRight;

// Sets both levels from a block of frames: stretches of 1000 values, the
// levels of the block's last stretch kept; 16-bit: max / 128 (0..255);
// 8-bit: (max byte - 128) * 2.
void MeasurePeakLevels(const void* samples, uint32_t frames, int bytesPerSample, int channels);

// The device texts of the settings ("default" when not set).
std::string WaveInDeviceSetting();
std::string WaveOutDeviceSetting();
// The device of an id: the chosen one for -1 and 0, "" for any other.
std::string WaveInDeviceOf(int deviceId);
std::string WaveOutDeviceOf(int deviceId);

bool IsWaveInFormatSupported(int deviceId, const CWave& sound);
// The device's answer to the format query (a result code).
int QueryWaveInFormat(int deviceId, const CWave& sound);
bool IsWaveOutFormatSupported(int deviceId, const CWave& sound);
std::u16string GetWaveInDeviceName(int deviceId);
std::u16string GetWaveOutDeviceName(int deviceId);

platform::audio::WaveFormat ToDeviceFormat(const WaveFormat& format);

// The text formatted (printf style) in a box with the warning icon and OK.
void ShowWarningMessage(const char* pattern, ...);

// Opens a device of an id ("" device: kBadDeviceId).
int OpenWaveInById(int deviceId, const platform::audio::WaveFormat& format,
                   platform::audio::DoneCallback done, std::unique_ptr<platform::audio::WaveIn>& out);
int OpenWaveOutById(int deviceId, const platform::audio::WaveFormat& format,
                    platform::audio::DoneCallback done, std::unique_ptr<platform::audio::WaveOut>& out);
