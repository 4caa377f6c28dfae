/*
 * Converts sound files by running the external programs sox and lame. Each conversion builds an
 * argument list from the settings and hands it to RunTool, which calls the replaceable runner and
 * then checks the output file. Sound formats arrive as one decimal code whose digits select
 * channels, sample rate and bit rate. The settings and the runner are shared by the whole process
 * and held without a lock, so replace them only while no conversion runs.
 */
#include "shared/SoundTools.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/process/Process.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/WavInfo.h"

namespace fs = std::filesystem;

namespace {

// Read once from the "\AddIn" values "SoxProgram" and "LameProgram"; empty
// values keep the names on PATH.
SoundToolSettings& Settings() {
  // The values are read on first use; SetSoundToolSettings later overwrites this same object, and
  // the stored values are not read again.
  static SoundToolSettings settings = [] {
    SoundToolSettings s;
    if (std::string sox = ReadAddInSetting(std::string("SoxProgram")); !sox.empty())
      s.soxProgram = NativePath(sox);
    if (std::string lame = ReadAddInSetting(std::string("LameProgram")); !lame.empty())
      s.lameProgram = NativePath(lame);
    return s;
  }();
  return settings;
}

// The tools' own output is dropped: the converter's standard output carries
// its progress lines.
SoundToolRun RunWithPlatformProcess(const std::vector<std::string>& argv, int timeoutMs) {
  platform::process::Options options;
  options.output = platform::process::OutputMode::Discard;
  options.errors = platform::process::ErrorMode::Discard;
  const platform::process::RunResult r = platform::process::Run(argv, options, timeoutMs);
  return {r.started, r.timedOut, r.exitCode};
}

SoundToolRunner& Runner() {
  static SoundToolRunner runner = RunWithPlatformProcess;
  return runner;
}

std::string Native(const std::u16string& path) { return NativePath(path); }

bool OutputExists(const std::u16string& out) {
  std::error_code ec;
  // The error_code forms keep a missing file from throwing. The size call returns a huge value on
  // failure, which passes the test above 0, so ec has to be checked after it. An empty file counts
  // as no output.
  return fs::is_regular_file(fs::path(out), ec) && fs::file_size(fs::path(out), ec) > 0 && !ec;
}

// Runs a tool that writes `out`: an old file of that name is removed first,
// so that a missing output tells the run failed.
bool RunTool(const std::vector<std::string>& argv, int timeoutMs, const std::u16string& out) {
  std::error_code ec;
  // This happens before the tool reads its input, so in and out must be different files. A failed
  // removal is ignored.
  fs::remove(fs::path(out), ec);
  const SoundToolRun run = Runner()(argv, timeoutMs);
  return run.started && !run.timedOut && run.exitCode == 0 && OutputExists(out);
}

// Units 2 has no case of its own: it shares the 32 of the default with 8, 9 and negative digits.
int BitRateOfUnits(int units) {
  switch (units) {
    case 0:
      return 16;
    case 1:
      return 24;
    case 3:
      return 64;
    case 4:
      return 80;
    case 5:
      return 96;
    case 6:
      return 112;
    case 7:
      return 128;
    default:
      return 32;
  }
}

// Tens above 4 fall back to 22050, the same rate as 2.
int RateOfTens(int tens) {
  switch (tens) {
    case 0:
      return 5512;
    case 1:
      return 11025;
    case 2:
      return 22050;
    case 3:
      return 44100;
    case 4:
      return 48000;
    default:
      return 22050;
  }
}

// Codes below 200 give one channel, 200 and above give two; the clamp also covers a missing
// hundreds digit and values such as 350.
int ChannelsOfCode(int code) { return std::clamp(code / 100, 1, 2); }

std::string Format(const char* pattern, double value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

}  // namespace

// The reference is to the live settings, so one kept by a caller shows later changes.
const SoundToolSettings& GetSoundToolSettings() { return Settings(); }
void SetSoundToolSettings(const SoundToolSettings& settings) { Settings() = settings; }

void SetSoundToolRunner(SoundToolRunner runner) {
  // An empty function restores the real process runner; stored as it is, it would throw at the
  // next conversion.
  Runner() = runner ? std::move(runner) : SoundToolRunner(RunWithPlatformProcess);
}

// Code 237 splits into 7, 3 and 2: bit rate 128, 44100 Hz, two channels.
ResampleOption DecodeResampleOption(int code) {
  ResampleOption o;
  o.bitRate = BitRateOfUnits(code % 10);
  o.rateHz = RateOfTens(code / 10 % 10);
  o.channels = ChannelsOfCode(code);
  return o;
}

void DecodeMp3Option(int code, Mp3Option& option) {
  // Code 0 keeps the bit rate and sample rate already in option, so the caller must have set them
  // or rely on their defaults. The channels are set regardless, to one for code 0.
  if (code != 0) {
    option.bitRate = BitRateOfUnits(code % 10);
    option.rateKhz = RateOfTens(code / 10 % 10) / 1000.0;
  }
  option.channels = ChannelsOfCode(code);
}

std::vector<std::string> SoxResampleArgs(const std::u16string& in, const std::u16string& out, int code) {
  const ResampleOption o = DecodeResampleOption(code);
  // Position matters to sox: options between the two file names describe the output, and the
  // effect "rate" follows the output name. The sample size comes from the channels, not from the
  // code: code 237 asks for two channels of 16 bits at 44100 Hz, code 137 for one channel of 8
  // bits.
  return {Settings().soxProgram,
          Native(in),
          "-c",
          std::to_string(o.channels),
          "-b",
          o.channels == 2 ? "16" : "8",
          "-r",
          std::to_string(o.rateHz),
          Native(out),
          "rate"};
}

std::vector<std::string> SoxConvertArgs(const std::u16string& in, const std::u16string& out, int channels,
                                        int bytesPerSample, unsigned rateHz, int method) {
  std::vector<std::string> args = {Settings().soxProgram,    Native(in), "-c",
                                   std::to_string(channels), "-b",       bytesPerSample == 2 ? "16" : "8"};
  // A rate of 0 keeps the input's sample rate, so both the option and the effect are left out;
  // otherwise the two go together.
  if (rateHz != 0) args.insert(args.end(), {"-r", std::to_string(rateHz)});
  args.push_back(Native(out));
  if (rateHz != 0) args.push_back("rate");
  return args;
}

std::vector<std::string> LameEncodeArgs(const std::u16string& in, const std::u16string& out, double rateKhz,
                                        int bitRate, int channels) {
  // The sample rate is in kHz here, not in Hz as for sox: 11025 Hz arrives as 11.025, and three
  // decimals carry it exactly. A channel count other than 1 is encoded as stereo.
  return {Settings().lameProgram,
          "--resample",
          Format("%.03f", rateKhz),
          "-b",
          std::to_string(bitRate),
          "-t",
          "-m",
          channels == 1 ? "m" : "s",
          "-q",
          "2",
          Native(in),
          Native(out)};
}

std::vector<std::string> LameDecodeArgs(const std::u16string& in, const std::u16string& out) {
  return {Settings().lameProgram, "--decode", "-q", "2", Native(in), Native(out)};
}

bool ResampleWithSox(const std::u16string& in, const std::u16string& out, int code) {
  return RunTool(SoxResampleArgs(in, out, code), Settings().soxTimeoutMs, out);
}

bool ConvertWithSox(const std::u16string& in, const std::u16string& out, int channels, int bytesPerSample,
                    unsigned rateHz, int method) {
  return RunTool(SoxConvertArgs(in, out, channels, bytesPerSample, rateHz, method), Settings().soxTimeoutMs,
                 out);
}

bool RunLameEncoder(const std::u16string& in, const std::u16string& out, double rateKhz, int bitRate,
                    int channels) {
  return RunTool(LameEncodeArgs(in, out, rateKhz, bitRate, channels), Settings().lameTimeoutMs, out);
}

bool EncodeWaveToMp3(const std::u16string& in, const std::u16string& out, int code) {
  // For code 0 the rates are those a fresh Mp3Option starts with.
  Mp3Option o;
  DecodeMp3Option(code, o);
  return RunLameEncoder(in, out, o.rateKhz, o.bitRate, o.channels);
}

bool ConvertWaveToMp3(const std::u16string& in, const std::u16string& out, int code) {
  uint16_t tag = 0;
  // A readable format tag is enough to go straight to lame; its value is not examined. Other input
  // first becomes a temporary WAV file through sox.
  if (GetWavFormatTag(in, tag)) return EncodeWaveToMp3(in, out, code);
  const std::u16string wave = MakeUniqueWorkFilePath(std::u16string(u"wave.wav"));
  if (wave.empty()) return false;
  // The same code serves both steps: 125 makes an 8-bit mono file at 22050 Hz, then an MP3 at
  // 22.05 kHz and bit rate 96. Encoding is skipped when resampling fails.
  bool ok = ResampleWithSox(in, wave, code) && EncodeWaveToMp3(wave, out, code);
  std::error_code ec;
  // Runs after success and failure alike; an error in removing the file does not change the
  // result.
  fs::remove(fs::path(wave), ec);
  return ok;
}

bool DecodeMp3ToWave(const std::u16string& in, const std::u16string& out) {
  return RunTool(LameDecodeArgs(in, out), Settings().lameTimeoutMs, out);
}

bool RunLameEncoderSafe(const std::u16string& in, const std::u16string& out, double rateKhz, int bitRate,
                        int channels) noexcept {
  // Building paths and arguments or calling the runner may throw, which would end the program in a
  // noexcept function. The caller sees false and cannot tell this from a failed run.
  try {
    return RunLameEncoder(in, out, rateKhz, bitRate, channels);
  } catch (...) {
    return false;
  }
}

bool DecodeMp3ToWaveSafe(const std::u16string& in, const std::u16string& out) noexcept {
  // The same barrier as in RunLameEncoderSafe, for decoding.
  try {
    return DecodeMp3ToWave(in, out);
  } catch (...) {
    return false;
  }
}
