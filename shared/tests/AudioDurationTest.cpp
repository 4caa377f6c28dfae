// Sound lengths by file kind: wave headers, MP3 frames (against ffprobe on
// files lame makes, where both are installed), and the extension rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/ByteOrder.h"
#include "shared/AudioDuration.h"
#include "shared/PathUtil.h"
#include "platform/testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Files from earlier runs stay in this folder, so whatever a test puts here has to overwrite.
fs::path Dir() {
  fs::path d = fs::path(FW_TEST_BINARY_DIR) / "audio-duration";
  fs::create_directories(d);
  return d;
}

std::u16string W(const fs::path& p) { return WidePathFromNative(p.string()); }

// Builds a 44-byte header followed by dataBytes zero bytes. The RIFF size leaves out the first 8
// bytes, hence 36 + dataBytes. With two 16-bit channels a sample frame takes 4 bytes, so the
// sample rate is byteRate / 4.
void WriteWave(const fs::path& path, uint32_t dataBytes, uint32_t byteRate) {
  std::string b = "RIFF";
  auto u32 = [&](uint32_t v) { platform::base::Put32(b, v); };
  u32(36 + dataBytes);
  b += "WAVEfmt ";
  u32(16);
  // The explicit length 4 keeps the zero bytes; built from the bare literal, the string would end
  // at the first one.
  b += std::string("\x01\x00\x02\x00", 4);
  u32(byteRate / 4), u32(byteRate);
  b += std::string("\x04\x00\x10\x00", 4);
  b += "data";
  u32(dataBytes);
  b.append(dataBytes, '\0');
  std::ofstream(path, std::ios::binary) << b;
}

TEST(AudioDuration, WaveLengthByHeaderAndKindByExtension) {
  const fs::path d = Dir();
  // 441000 bytes at 88200 bytes a second make exactly 5 seconds.
  WriteWave(d / "five.wav", 441000, 88200);
  EXPECT_DOUBLE_EQ(GetWavDurationMs(W(d / "five.wav")), 5000.0);
  struct Case {
    const char* name;
    float seconds;
  };
  // The same bytes under other names: only ".wav" and ".mp3" are measured.
  for (const Case& c :
       {Case{"song.WAV", 5.0f}, Case{"song.wave", 0.0f}, Case{"song.wav.txt", 0.0f}, Case{"wav", 0.0f}}) {
    fs::copy_file(d / "five.wav", d / c.name, fs::copy_options::overwrite_existing);
    EXPECT_FLOAT_EQ(GetAudioDurationSeconds(W(d / c.name)), c.seconds) << c.name;
  }
  // Unreadable or not sound at all: 0.
  std::ofstream(d / "junk.wav") << "not a wave";
  std::ofstream(d / "junk.mp3") << "not an mp3";
  EXPECT_EQ(GetAudioDurationSeconds(W(d / "junk.wav")), 0.0f);
  EXPECT_EQ(GetAudioDurationSeconds(W(d / "junk.mp3")), 0.0f);
  EXPECT_EQ(GetAudioDurationSeconds(W(d / "missing.mp3")), 0.0f);
  // A byte rate of 0 cannot serve as a divisor; the answer must be 0, not infinity.
  WriteWave(d / "norate.wav", 100, 0);
  EXPECT_EQ(GetAudioDurationSeconds(W(d / "norate.wav")), 0.0f);
}

TEST(AudioDuration, Mp3LengthsAgreeWithFfprobeWithinAFrame) {
  FW_NEED_TOOL(fw_test::Installed("lame") && fw_test::Installed("sox") && fw_test::Installed("ffprobe"),
               "needs lame, sox and ffprobe");
  const fs::path d = Dir();
  for (const char* rate : {"44.1", "22.05", "16", "8"}) {
    SCOPED_TRACE(rate);
    const fs::path wav = d / "tone.wav", mp3 = d / (std::string("tone") + rate + ".mp3"),
                   out = d / "probe.txt";
    // At each of the four rates 3.3 seconds is not a whole number of frames (145530 / 1152 is
    // about 126.3 at 44.1 kHz), so the encoder has to pad.
    ASSERT_EQ(
        std::system(
            ("sox -n -r 44100 -c 1 -b 16 '" + wav.string() + "' synth 3.3 sine 440 2>/dev/null").c_str()),
        0);
    // With -t lame writes no info tag, so no stored frame count can supply the length.
    ASSERT_EQ(std::system(("lame -t --quiet --resample " + std::string(rate) + " '" + wav.string() + "' '" +
                           mp3.string() + "'")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + mp3.string() +
                           "' >'" + out.string() + "'")
                              .c_str()),
              0);
    // If the probe's output holds no number this stays 0 and the comparisons below fail.
    double probed = 0;
    std::ifstream(out) >> probed;
    // An MPEG-1 Layer III frame holds 1152 samples, the lower-rate versions 576. That allows about
    // 26.1 ms at 44.1 kHz and 72 ms at 8 kHz.
    const double frameMs =
        (std::string(rate) == "44.1" ? 1152.0 : 576.0) * 1000.0 / (std::stod(rate) * 1000.0);
    EXPECT_NEAR(GetMp3DurationMs(W(mp3)), probed * 1000.0, frameMs + 0.5);
    EXPECT_NEAR(GetAudioDurationSeconds(W(mp3)) * 1000.0, probed * 1000.0, frameMs + 0.5);
  }
}

}  // namespace
