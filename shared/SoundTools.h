// The outside sound tools: sox changes rate, channels and sample size of wave
// files, lame encodes and decodes MP3. Both run as programs with an argument
// vector, never through a shell. A run fails when the program cannot start,
// runs past its time limit (it is then killed), exits with a status other
// than 0 or leaves no output file.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Where the tools are and how long they may run. The programs come from the
// "\AddIn" settings "SoxProgram" and "LameProgram" and default to the names
// on PATH.
struct SoundToolSettings {
  std::string soxProgram = "sox";
  std::string lameProgram = "lame";
  int soxTimeoutMs = 600000;
  int lameTimeoutMs = 300000;
};
const SoundToolSettings& GetSoundToolSettings();
void SetSoundToolSettings(const SoundToolSettings& settings);

// The outcome of one run of a tool.
struct SoundToolRun {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;
};
// Runs argv[0] with the arguments, waiting at most timeoutMs.
using SoundToolRunner = std::function<SoundToolRun(const std::vector<std::string>& argv, int timeoutMs)>;
// Replaces the runner (tests); an empty function restores the real one.
void SetSoundToolRunner(SoundToolRunner runner);

// The sound-quality code: units digit the MP3 bit rate, tens digit the sample
// rate, hundreds and above the channel mode (1 mono, 2 stereo).
struct ResampleOption {
  int rateHz = 22050;
  int bitRate = 32;  // kbit/s
  int channels = 1;
};
ResampleOption DecodeResampleOption(int code);

struct Mp3Option {
  double rateKhz = 44.1;
  int bitRate = 64;  // kbit/s
  int channels = 2;
};
// Code 0 leaves rate and bit rate as given; the channel mode is always set.
void DecodeMp3Option(int code, Mp3Option& option);

// The argument vectors the runners use.
std::vector<std::string> SoxResampleArgs(const std::u16string& in, const std::u16string& out, int code);
std::vector<std::string> SoxConvertArgs(const std::u16string& in, const std::u16string& out, int channels,
                                        int bytesPerSample, unsigned rateHz, int method);
std::vector<std::string> LameEncodeArgs(const std::u16string& in, const std::u16string& out, double rateKhz,
                                        int bitRate, int channels);
std::vector<std::string> LameDecodeArgs(const std::u16string& in, const std::u16string& out);

// sox: rate, channels and sample size from the quality code.
bool ResampleWithSox(const std::u16string& in, const std::u16string& out, int code);
// sox with explicit format; rate 0 keeps the input's rate. Every method runs
// the "rate" effect.
bool ConvertWithSox(const std::u16string& in, const std::u16string& out, int channels, int bytesPerSample,
                    unsigned rateHz, int method);
// lame at the given rate, bit rate and channel mode.
bool RunLameEncoder(const std::u16string& in, const std::u16string& out, double rateKhz, int bitRate,
                    int channels);
// lame from 44.1 kHz, 64 kbit/s, stereo, changed by the quality code.
bool EncodeWaveToMp3(const std::u16string& in, const std::u16string& out, int code);
// A RIFF/WAVE file goes to lame as it is; anything else is first brought to
// a scratch wave by sox, which is removed afterwards.
bool ConvertWaveToMp3(const std::u16string& in, const std::u16string& out, int code);
bool DecodeMp3ToWave(const std::u16string& in, const std::u16string& out);
// The same, for callers that want no exception at all.
bool RunLameEncoderSafe(const std::u16string& in, const std::u16string& out, double rateKhz, int bitRate,
                        int channels) noexcept;
bool DecodeMp3ToWaveSafe(const std::u16string& in, const std::u16string& out) noexcept;
