/*
 * Checks the conversion of sound files through the command-line programs sox and lame, and the
 * parsing of WAV headers. A three-digit quality code is decoded into rate, bit rate and channels,
 * these become an argument list, and a runner executes it; the conversion succeeds only if the
 * program exits with 0 in time and leaves an output file. The tests follow that path, first the
 * decoding and the lists alone, then whole conversions with a scripted runner, and last the
 * installed programs. Runner, program settings and work folder are shared by the whole process, so
 * tests that change them have to put them back.
 */
#include "shared/SoundTools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/fs/tests/TestScratch.h"
#include "platform/testing/TestSupport.h"
#include "shared/WavInfo.h"
#include "shared/FileUtil.h"

namespace fs = std::filesystem;

namespace {

// A minimal PCM wave: 44-byte header and a few samples.
std::vector<uint8_t> PcmWave(uint16_t tag = 1) {
  // Numbers are stored low byte first. The RIFF size 40 is the 48 bytes of the file less the first
  // 8. The format chunk's size is at offset 16 and the format tag at 20, followed by one channel,
  // 22050 samples and 22050 bytes a second, and 8 bits per sample. The "data" header starts at
  // offset 36 and the samples at 44. Tests below insert, cut and patch at these offsets, so the
  // layout must not shift.
  std::vector<uint8_t> w = {'R',
                            'I',
                            'F',
                            'F',
                            40,
                            0,
                            0,
                            0,
                            'W',
                            'A',
                            'V',
                            'E',
                            'f',
                            'm',
                            't',
                            ' ',
                            16,
                            0,
                            0,
                            0,
                            uint8_t(tag),
                            uint8_t(tag >> 8),
                            1,
                            0,
                            0x22,
                            0x56,
                            0,
                            0,
                            0x22,
                            0x56,
                            0,
                            0,
                            1,
                            0,
                            8,
                            0,
                            'd',
                            'a',
                            't',
                            'a',
                            4,
                            0,
                            0,
                            0,
                            1,
                            2,
                            3,
                            4};
  return w;
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete when the function returns.
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Records every run and answers as told; a successful run writes the output
// file (the second-to-last argument for sox with an effect, else the last).
class ScriptedTools : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fw_test::ScratchFolder();
    fs::create_directories(dir_);
    SetWorkFolder(dir_.string());  // sox's scratch wave goes here, whatever an earlier test left set
    SetSoundToolSettings({});
    // The runner holds a pointer to this fixture, which is why TearDown has to take it out before
    // the fixture is destroyed.
    SetSoundToolRunner([this](const std::vector<std::string>& argv, int timeoutMs) {
      runs_.push_back(argv);
      timeouts_.push_back(timeoutMs);
      SoundToolRun r = next_;
      // A run that exits with an error code still writes its output here. A test that then sees a
      // failure knows that the exit code decided it and not a missing file.
      if (r.started && !r.timedOut && writeOutput_) {
        // When sox resamples, the effect name "rate" comes last and the output path stands just
        // before it.
        const std::string& out = argv.back() == "rate" ? argv[argv.size() - 2] : argv.back();
        WriteFile(out, {1, 2, 3});
      }
      return r;
    });
  }
  void TearDown() override {
    // A null runner brings back the one that starts real processes, which the tests with the
    // installed programs need.
    SetSoundToolRunner(nullptr);
    SetWorkFolder(std::string());
  }
  std::u16string P(const char* name) const { return (dir_ / name).u16string(); }

  fs::path dir_;
  std::vector<std::vector<std::string>> runs_;
  std::vector<int> timeouts_;
  SoundToolRun next_{true, false, 0};
  bool writeOutput_ = true;
};

using Args = std::vector<std::string>;

}  // namespace

TEST(SoundQualityCode, DecodesRateBitRateAndChannels) {
  struct Case {
    int code;
    int rate;
    int bitRate;
    int channels;
    double kHz;
    int lameRate;
  };
  // The hundreds digit picks the channels, the tens digit the rate and the units digit the bit
  // rate. Code 232 is stereo, 44100 Hz and 32, and code 147 is mono, 48000 Hz and 128. Digits out
  // of range do not fail: in 98 the missing hundreds give mono, tens 9 gives 22050 and units 8
  // gives 32.
  const Case cases[] = {
      {0, 5512, 16, 1, 44.1, 64},  // code 0 keeps lame's defaults
      {232, 44100, 32, 2, 44.1, 32},   {147, 48000, 128, 1, 48.0, 128},
      {131, 44100, 24, 1, 44.1, 24},   {31, 44100, 24, 1, 44.1, 24},  // channel mode clamped to 1
      {925, 22050, 96, 2, 22.05, 96},                                 // 9 hundreds clamps to stereo; tens 2
      {98, 22050, 32, 1, 22.05, 32},                                  // tens 9 and units 8 fall back
      {210, 11025, 16, 2, 11.025, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ResampleOption r = DecodeResampleOption(c.code);
    EXPECT_EQ(r.rateHz, c.rate);
    EXPECT_EQ(r.bitRate, c.bitRate);
    EXPECT_EQ(r.channels, c.channels);
    // Made anew for each code because the decoder fills in an existing option. Code 0 leaves it at
    // 44.1 kHz and 64, while the resample decoder turns the same code into 5512 Hz and 16.
    Mp3Option m;
    DecodeMp3Option(c.code, m);
    EXPECT_DOUBLE_EQ(m.rateKhz, c.kHz);
    EXPECT_EQ(m.bitRate, c.lameRate);
    EXPECT_EQ(m.channels, c.channels);
  }
}

TEST(SoundToolArgs, UseSox14OptionsAndLameOptions) {
  SetSoundToolSettings({});
  // The sample size follows from the channels: mono is written with 8 bits and stereo with 16.
  EXPECT_EQ(SoxResampleArgs(u"in put.wav", u"out.wav", 0),
            (Args{"sox", "in put.wav", "-c", "1", "-b", "8", "-r", "5512", "out.wav", "rate"}));
  EXPECT_EQ(SoxResampleArgs(u"a.wav", u"b.wav", 232),
            (Args{"sox", "a.wav", "-c", "2", "-b", "16", "-r", "44100", "b.wav", "rate"}));
  // A rate of 0 keeps the rate of the input, so both the "-r" option and the "rate" effect are
  // left out. The two belong together, as the next call with 8000 shows.
  EXPECT_EQ(SoxConvertArgs(u"a.wav", u"b.wav", 2, 2, 0, 1),
            (Args{"sox", "a.wav", "-c", "2", "-b", "16", "b.wav"}));
  EXPECT_EQ(SoxConvertArgs(u"a.wav", u"b.wav", 1, 1, 8000, 3),
            (Args{"sox", "a.wav", "-c", "1", "-b", "8", "-r", "8000", "b.wav", "rate"}));
  // The rate is given in kHz and printed with three decimals, so 5.5125 becomes "5.513". One
  // channel is passed as mode "m" and two as "s".
  EXPECT_EQ(LameEncodeArgs(u"a.wav", u"b.mp3", 5.5125, 16, 1),
            (Args{"lame", "--resample", "5.513", "-b", "16", "-t", "-m", "m", "-q", "2", "a.wav", "b.mp3"}));
  EXPECT_EQ(LameEncodeArgs(u"a.wav", u"b.mp3", 44.1, 32, 2),
            (Args{"lame", "--resample", "44.100", "-b", "32", "-t", "-m", "s", "-q", "2", "a.wav", "b.mp3"}));
  EXPECT_EQ(LameDecodeArgs(u"a.mp3", u"b.wav"), (Args{"lame", "--decode", "-q", "2", "a.mp3", "b.wav"}));
  // A path with a quote or a blank stays one argument, and the programs come
  // from the settings.
  SoundToolSettings s;
  s.lameProgram = "/opt/lame";
  SetSoundToolSettings(s);
  EXPECT_EQ(LameDecodeArgs(u"\"x y.mp3", u"o.wav")[0], "/opt/lame");
  EXPECT_EQ(LameDecodeArgs(u"\"x y.mp3", u"o.wav")[4], "\"x y.mp3");
  // There is no fixture here to restore the settings, and later tests expect the program name
  // "lame".
  SetSoundToolSettings({});
}

TEST_F(ScriptedTools, SuccessNeedsExitZeroInTimeAndAnOutputFile) {
  struct Case {
    SoundToolRun run;
    bool writes;
    bool ok;
  };
  // Each failing row departs from the first in one respect, so each condition is shown to be
  // enough for a failure by itself.
  const Case cases[] = {
      {{true, false, 0}, true, true},    {{true, false, 1}, true, false},  // non-zero exit
      {{true, true, 0}, true, false},                                      // timed out (and killed)
      {{false, false, -1}, true, false},                                   // could not start
      {{true, false, 0}, false, false},                                    // no output
  };
  for (const Case& c : cases) {
    next_ = c.run;
    writeOutput_ = c.writes;
    // The old file is written anew for each row. It matters in the last one, where the run
    // succeeds but writes nothing: a bare check that the file exists would take the old one for a
    // result.
    WriteFile(dir_ / "old.mp3", {9});  // a stale output does not count
    EXPECT_EQ(RunLameEncoder(P("in.wav"), P("old.mp3"), 44.1, 64, 2), c.ok);
    EXPECT_EQ(DecodeMp3ToWave(P("in.mp3"), P("old.mp3")), c.ok);
    EXPECT_EQ(ResampleWithSox(P("in.wav"), P("old.mp3"), 232), c.ok);
  }
  // Each row makes three runs, in the order encode, decode, resample. Index 0 is therefore lame's
  // limit of five minutes and index 2 is sox's of ten.
  EXPECT_EQ(timeouts_[0], 300000);
  EXPECT_EQ(timeouts_[2], 600000);
}

TEST_F(ScriptedTools, EncodeWaveStartsFromLameDefaults) {
  ASSERT_TRUE(EncodeWaveToMp3(P("a.wav"), P("a.mp3"), 0));
  // Code 0 keeps the default rate and bit rate but still sets the channels, hence mode "m".
  EXPECT_EQ(runs_.back(), (Args{"lame", "--resample", "44.100", "-b", "64", "-t", "-m", "m", "-q", "2",
                                (dir_ / "a.wav").string(), (dir_ / "a.mp3").string()}));
}

TEST_F(ScriptedTools, WaveGoesStraightToLameOtherInputThroughSoxFirst) {
  WriteFile(dir_ / "a.wav", PcmWave(2));  // any format tag
  ASSERT_TRUE(ConvertWaveToMp3(P("a.wav"), P("a.mp3"), 232));
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0][0], "lame");

  runs_.clear();
  // The file starts with "FORM" instead of "RIFF", so it is not taken for a wave. Eight bytes are
  // enough, since the scripted runner never reads its input.
  WriteFile(dir_ / "a.aiff", {'F', 'O', 'R', 'M', 0, 0, 0, 4});
  ASSERT_TRUE(ConvertWaveToMp3(P("a.aiff"), P("b.mp3"), 232));
  ASSERT_EQ(runs_.size(), 2u);
  EXPECT_EQ(runs_[0][0], "sox");
  // In the sox list for code 232 element 8 is the output, after three options with their values.
  // In the lame list element 10 is the input.
  const std::string scratch = runs_[0][8];
  EXPECT_EQ(fs::path(scratch).extension(), ".wav");
  EXPECT_EQ(runs_[1][10], scratch);   // lame reads sox's wave
  EXPECT_FALSE(fs::exists(scratch));  // and it is gone afterwards

  runs_.clear();
  // The scripted run still writes the scratch wave although it reports exit code 2, so the last
  // check shows that the wave is removed on the failing path as well.
  next_ = {true, false, 2};  // sox fails: lame never runs
  EXPECT_FALSE(ConvertWaveToMp3(P("a.aiff"), P("c.mp3"), 232));
  EXPECT_EQ(runs_.size(), 1u);
  EXPECT_FALSE(fs::exists(runs_[0][8]));
}

TEST(WavInfo, ParsesChunksAndReportsCodes) {
  const fs::path dir = fw_test::ScratchFolder();
  auto wave = PcmWave(0x11);
  // A LIST chunk between "fmt " and "data" is walked over.
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
  // Offset 36 is the start of the "data" header. The inserted chunk takes 12 bytes, an 8-byte
  // header and 4 bytes of content, which moves the samples from 44 to the 56 expected below.
  wave.insert(wave.begin() + 36, list.begin(), list.end());
  WriteFile(dir / "list.wav", wave);
  uint16_t tag = 7;
  EXPECT_TRUE(GetWavFormatTag((dir / "list.wav").u16string(), tag));
  EXPECT_EQ(tag, 0x11);
  auto info = WavInfoOpen((dir / "list.wav").u16string());
  ASSERT_EQ(WavInfoParse(info.get()), 0);
  EXPECT_EQ(info->dataSize, 4u);
  EXPECT_EQ(info->dataOffset, 56);
  EXPECT_EQ(info->AverageBytesPerSecond(), 22050u);

  // A chunk of odd size is followed by a pad byte, which is not a chunk.
  auto odd = PcmWave(0x11);
  // The size field says 3, but the chunk takes 12 bytes with its header and pad. If the pad were
  // not skipped, the next header would be read from offset 47 instead of 48 and "data" would not
  // be recognized.
  const std::vector<uint8_t> oddList = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  odd.insert(odd.begin() + 36, oddList.begin(), oddList.end());
  WriteFile(dir / "odd.wav", odd);
  auto oddInfo = WavInfoOpen((dir / "odd.wav").u16string());
  ASSERT_EQ(WavInfoParse(oddInfo.get()), 0);
  EXPECT_EQ(oddInfo->dataOffset, 56);
  EXPECT_EQ(oddInfo->dataSize, 4u);

  struct Case {
    std::vector<uint8_t> bytes;
    int code;
  };
  auto noData = PcmWave();
  // Cuts the file exactly before the "data" header, so the format chunk is still whole and just
  // the samples' chunk is absent.
  noData.resize(36);
  auto hugeFmt = PcmWave();
  // Byte 18 is the third byte of the format chunk's size, so the size becomes 0x100010, or
  // 1048592, far more than the file holds.
  hugeFmt[18] = 0x10;  // fmt size of 1 MB
  // The codes tell the stages apart: -11 for a header that is too short or not "RIFF", -12 for a
  // RIFF size that is too small, -13 for a type other than "WAVE", -14 for no data chunk and -2
  // for an oversized format chunk.
  const Case cases[] = {
      {{'R', 'I', 'F'}, -11},
      {{'R', 'I', 'F', 'X', 40, 0, 0, 0, 'W', 'A', 'V', 'E'}, -11},
      {{'R', 'I', 'F', 'F', 3, 0, 0, 0, 'W', 'A', 'V', 'E'}, -12},
      {{'R', 'I', 'F', 'F', 40, 0, 0, 0, 'A', 'V', 'I', ' '}, -13},
      {noData, -14},
      {hugeFmt, -2},
  };
  for (const Case& c : cases) {
    WriteFile(dir / "bad.wav", c.bytes);
    auto bad = WavInfoOpen((dir / "bad.wav").u16string());
    EXPECT_EQ(WavInfoParse(bad.get()), c.code);
    EXPECT_FALSE(GetWavFormatTag((dir / "bad.wav").u16string(), tag));
    // The tag still held 0x11 from the good file before the first row, so a failed read sets the
    // output to 0 and does not leave the old value standing.
    EXPECT_EQ(tag, 0);
  }
  // Parsing accepts null and reports -15. Since opening gives null for an empty path or a missing
  // file, a caller may pass its result straight on and look at the code alone.
  EXPECT_EQ(WavInfoParse(nullptr), -15);
  EXPECT_EQ(WavInfoOpen(u""), nullptr);
  EXPECT_EQ(WavInfoOpen((dir / "missing.wav").u16string()), nullptr);
}

// ---- the real tools (Debian's sox and lame) ----

#include "platform/process/Process.h"
#include "shared/FileUtil.h"
#include "shared/Mp3Info.h"

namespace {

class RealTools : public ::testing::Test {
protected:
  void SetUp() override {
    FW_NEED_TOOL(fw_test::Installed("sox") && fw_test::Installed("lame"), "needs sox and lame");
    dir_ = fw_test::ScratchFolder();
    fs::create_directories(dir_ / "work");
    // The work folder is a subfolder of its own, apart from inputs and results, so that a test can
    // check that it is empty after a conversion.
    SetWorkFolder((dir_ / "work").u16string());
    SetSoundToolSettings({});
    SetSoundToolRunner(nullptr);
  }
  void TearDown() override { SetWorkFolder(std::u16string()); }
  // A sine tone made by sox.
  fs::path Synth(const std::string& name, int rate, int channels, double seconds) {
    const fs::path p = dir_ / name;
    // Calls sox directly and not through the functions under test, so a fault in those cannot
    // spoil the input. Sox takes the file type from the extension, which lets the same helper make
    // both WAV and AIFF files.
    const auto r = platform::process::Run({"sox", "-n", "-r", std::to_string(rate), "-c",
                                           std::to_string(channels), "-b", "16", p.string(), "synth",
                                           std::to_string(seconds), "sine", "440", "vol", "0.5"});
    EXPECT_TRUE(r.Succeeded()) << r.output;
    return p;
  }
  std::u16string P(const std::string& name) const { return (dir_ / name).u16string(); }
  fs::path dir_;
};

}  // namespace

TEST_F(RealTools, WaveBecomesMp3AtTheRateAndChannelsOfTheCode) {
  Synth("tone.wav", 48000, 2, 1.0);
  // The source is 48000 Hz stereo, a rate that none of the codes asks for, so each row has to
  // resample. Code 121 must also mix the two channels into one.
  const struct {
    int code;
    int rate;
    int stereo;
  } cases[] = {{232, 44100, 1}, {121, 22050, 0}, {211, 11025, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(ConvertWaveToMp3(P("tone.wav"), P("tone.mp3"), c.code));
    Mp3Info info(P("tone.mp3"));
    EXPECT_EQ(info.SampleRate(), c.rate);
    EXPECT_EQ(info.Stereo(), c.stereo);
    // lame adds its encoder delay and padding: up to three frames.
    const double frameMs = info.SamplesPerFrame() * 1000.0 / c.rate;
    EXPECT_GE(info.GetDurationMs(), 1000.0);
    EXPECT_LE(info.GetDurationMs(), 1000.0 + 3 * frameMs);
  }
}

TEST_F(RealTools, OtherInputGoesThroughSoxAndLeavesNoScratchWave) {
  Synth("tone.aiff", 22050, 1, 0.5);
  ASSERT_TRUE(ConvertWaveToMp3(P("tone.aiff"), P("tone.mp3"), 121));
  EXPECT_EQ(Mp3Info(P("tone.mp3")).SampleRate(), 22050);
  EXPECT_TRUE(fs::is_empty(dir_ / "work"));
  // sox-14 options for the sox-12 line: 8-bit mono and 16-bit stereo waves.
  ASSERT_TRUE(ResampleWithSox(P("tone.aiff"), P("mono.wav"), 121));
  ASSERT_TRUE(ResampleWithSox(P("tone.aiff"), P("stereo.wav"), 232));
  auto mono = WavInfoOpen(P("mono.wav"));
  auto stereo = WavInfoOpen(P("stereo.wav"));
  ASSERT_EQ(WavInfoParse(mono.get()), 0);
  ASSERT_EQ(WavInfoParse(stereo.get()), 0);
  EXPECT_EQ(mono->AverageBytesPerSecond(), 22050u);        // 1 channel x 1 byte
  EXPECT_EQ(stereo->AverageBytesPerSecond(), 44100u * 4);  // 2 channels x 2 bytes
  ASSERT_TRUE(ConvertWithSox(P("stereo.wav"), P("same.wav"), 1, 2, 0, 2));
  ASSERT_TRUE(ConvertWithSox(P("stereo.wav"), P("low.wav"), 1, 2, 8000, 1));
  auto low = WavInfoOpen(P("low.wav"));
  ASSERT_EQ(WavInfoParse(low.get()), 0);
  // 8000 samples a second with two bytes for each moment in time, over all channels, make 16000.
  EXPECT_EQ(low->AverageBytesPerSecond(), 16000u);
}

TEST_F(RealTools, DecodesMp3BackToWave) {
  Synth("tone.wav", 44100, 1, 0.5);
  ASSERT_TRUE(EncodeWaveToMp3(P("tone.wav"), P("tone.mp3"), 131));
  ASSERT_TRUE(DecodeMp3ToWave(P("tone.mp3"), P("back.wav")));
  uint16_t tag = 0;
  EXPECT_TRUE(GetWavFormatTag(P("back.wav"), tag));
  // Tag 1 is plain PCM in the WAV format, so the decoder's result is an uncompressed wave.
  EXPECT_EQ(tag, 1);
}

TEST_F(RealTools, FailuresAndTimeOutsAreFailures) {
  EXPECT_FALSE(ConvertWaveToMp3(P("missing.wav"), P("x.mp3"), 232));  // sox exits non-zero
  EXPECT_FALSE(DecodeMp3ToWave(P("missing.mp3"), P("x.wav")));        // lame exits non-zero
  EXPECT_FALSE(fs::exists(dir_ / "x.wav"));
  SoundToolSettings s;
  s.lameProgram = (dir_ / "no-such-lame").string();
  SetSoundToolSettings(s);
  // Still works with the lame program set to a missing one, because the helper starts sox itself
  // and does not use these settings.
  Synth("tone.wav", 22050, 1, 0.2);
  EXPECT_FALSE(EncodeWaveToMp3(P("tone.wav"), P("x.mp3"), 121));  // cannot start
  // A tool that hangs is killed at its time limit.
  const fs::path slow = dir_ / "slow-lame";
  // With exec the shell is replaced by sleep, so the process that is killed at the limit is the
  // one that hangs and no child is left running. The temporary stream is closed here, before the
  // file is started as a program.
  std::ofstream(slow) << "#!/bin/sh\nexec sleep 60\n";
  fs::permissions(slow, fs::perms::owner_all);
  s.lameProgram = slow.string();
  // 300 ms against a sleep of 60 seconds: the call can return early only by ending the program at
  // its limit.
  s.lameTimeoutMs = 300;
  SetSoundToolSettings(s);
  EXPECT_FALSE(EncodeWaveToMp3(P("tone.wav"), P("x.mp3"), 121));
  // TearDown resets the work folder but not these settings, so without this line later tests would
  // still start the slow script.
  SetSoundToolSettings({});
}
