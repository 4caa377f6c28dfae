/*
 * Builds small wave files chunk by chunk in the fixture's directory, opens them through CWave and
 * CWaveFile, and checks offsets, lengths and samples down to the byte. Edited sounds are saved
 * with SaveRange and opened again, so what is checked is the file a reader would get and not just
 * the state in memory. Header sizes recur in the numbers: 44 bytes with a 16-byte fmt chunk, 46
 * with the 18-byte one that CWaveFile writes. One test has soxi and Python read a saved file,
 * while the conversion test puts its own runner in place of the tools and looks at their
 * arguments.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "narration/CWave.h"
#include "narration/CWaveFile.h"
#include "narration/NarrationRun.h"
#include "platform/base/ByteOrder.h"
#include "shared/SoundTools.h"
#include "narration/tests/NarrationTestSupport.h"
#include "platform/process/Process.h"

using platform::base::Le32;

using namespace narrtest;

namespace {

class WaveFileTest : public NarrationTest {
protected:
  fs::path Wave(const std::string& name, const std::vector<Chunk>& chunks) {
    fs::path p = dir / name;
    WriteBytes(p, RiffImage(chunks));
    return p;
  }
  // What a tool prints for the file, or empty when it is not installed.
  std::string Run(std::vector<std::string> argv) {
    // A tool that starts but exits with an error also gives an empty string. Callers that parse
    // the text check for that first, since std::stoi throws on empty input.
    platform::process::Options options;
    options.output = platform::process::OutputMode::Capture;
    auto r = platform::process::Run(argv, options, 20000);
    return r.started && r.exitCode == 0 ? r.output : std::string();
  }
};

TEST_F(WaveFileTest, CanonicalFileRoundTripsAndOpensAsEditableSound) {
  CWave wave;
  wave.SetFormat(1, 8000, 16);
  const std::string ramp = Ramp16(100);
  wave.Attach(std::vector<uint8_t>(ramp.begin(), ramp.end()), 100, false);
  wave.SaveToFile(W(dir / "c.wav"));
  const std::string bytes = ReadBytes(dir / "c.wav");
  // 100 mono samples of 2 bytes make 200 data bytes behind a 44-byte header. The RIFF size leaves
  // out its own first 8 bytes: 244 - 8 = 236, or 0xEC. The data tag stands at 12 + 8 + 16 = 36,
  // and its size 200 is 0xC8. The expected strings are given their lengths because they contain
  // zero bytes.
  ASSERT_EQ(bytes.size(), 44u + 200u);
  EXPECT_EQ(bytes.substr(0, 16), std::string("RIFF\xEC\0\0\0WAVEfmt ", 16));
  EXPECT_EQ(bytes.substr(36, 8), std::string("data\xC8\0\0\0", 8));

  // The second path reads from an open stream and saves again. Comparing whole files catches a
  // changed header as well as changed samples.
  CWave back;
  std::FILE* f = std::fopen((dir / "c.wav").c_str(), "rb");
  back.Read(f);
  std::fclose(f);
  back.SaveToFile(W(dir / "d.wav"));
  EXPECT_EQ(ReadBytes(dir / "d.wav"), bytes);

  CWaveFile sound(W(dir / "c.wav"), true);
  EXPECT_EQ(sound.GetError(), 0);
  EXPECT_EQ(sound.GetDataOffset(), 44);
  EXPECT_EQ(sound.GetDataLength(), 200);
  EXPECT_EQ(sound.Format().extraSize, 0);
  // The file itself has a 44-byte header, but a newly built one has 46: its fmt body carries the
  // two-byte extra size field, here 0.
  EXPECT_EQ(sound.BuildHeader().size(), 46u);
}

TEST_F(WaveFileTest, NotRiffRaisesInvalidFile) {
  WriteBytes(dir / "x.wav", "RIFX....WAVEfmt ");
  std::FILE* f = std::fopen((dir / "x.wav").c_str(), "rb");
  CWave wave;
  // The stream stays the caller's when Read throws, so the test closes it afterwards.
  EXPECT_THROW(wave.Read(f, u"x.wav"), CFileException);
  std::fclose(f);
  // A file that cannot be read leaves an unusable default format.
  CWave loaded;
  // LoadFromFile does not throw for a missing file, unlike Read on a bad one; the caller has to
  // look at the frame count or the format.
  loaded.LoadFromFile(W(dir / "none.wav"));
  EXPECT_EQ(loaded.GetFrameCount(), 0u);
  EXPECT_EQ(loaded.GetFormat().samplesPerSec, 1u);
}

TEST_F(WaveFileTest, ChunkWalkOfTheEditableSound) {
  const std::string data = Ramp16(8);
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;
    int error;
    int64_t offset, length;
    uint16_t channels;
  };
  // Offsets follow from the chunk sizes. Plain: 12 for the RIFF head, 8 + 16 for fmt, 8 for the
  // data head, so 44. The 40-byte fmt adds 24, giving 68. LIST adds 8 + 8, giving 60. The odd
  // chunk adds 8 + 3 + 1 pad byte, giving 56. The length is 16 throughout, 8 samples of 2 bytes,
  // except where there is no data chunk.
  const Case cases[] = {
      {"plain", {{"fmt ", FmtBody(1, 8000, 16)}, {"data", data}}, 0, 44, 16, 1},
      // An extensible fmt of 40 bytes: 18 kept, the walk goes on behind 40.
      {"fmt40", {{"fmt ", FmtBody(2, 8000, 16, 40)}, {"data", data}}, 0, 68, 16, 2},
      {"list", {{"fmt ", FmtBody(1, 8000, 16)}, {"LIST", "INFOabcd"}, {"data", data}}, 0, 60, 16, 1},
      // An odd chunk's pad byte is skipped.
      {"odd", {{"fmt ", FmtBody(1, 8000, 16)}, {"junk", "abc"}, {"data", data}}, 0, 56, 16, 1},
      // Without "data" the sound opens with an empty data part.
      {"nodata", {{"fmt ", FmtBody(1, 8000, 16)}}, 0, 0, 0, 1},
      // Trailing chunks after the data are not sound.
      {"tail", {{"fmt ", FmtBody(1, 8000, 16)}, {"data", data}, {"LIST", "INFOabcd"}}, 0, 44, 16, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWaveFile sound(W(Wave(std::string(c.name) + ".wav", c.chunks)), true);
    EXPECT_EQ(sound.GetError(), c.error);
    EXPECT_EQ(sound.GetDataOffset(), c.offset);
    EXPECT_EQ(sound.GetDataLength(), c.length);
    EXPECT_EQ(sound.GetChannels(), c.channels);
    // Reading the samples back proves that the offset points at them; a walk that forgot the pad
    // byte would be one byte off.
    if (c.length) {
      std::string got(size_t(c.length), '\0');
      EXPECT_EQ(sound.ReadData(got.data(), 0, c.length), c.length);
      EXPECT_EQ(got, data);
    }
  }
  // The two failures have codes of their own. The first file has the right form type but a RIFF
  // size of 2, less than the four bytes of that type. The second has a size of 32 but is not of
  // the WAVE form.
  WriteBytes(dir / "bad.wav", std::string("RIFF\x02\0\0\0WAVE", 12));
  EXPECT_EQ(CWaveFile(W(dir / "bad.wav"), true).GetError(), -12);
  WriteBytes(dir / "avi.wav", std::string("RIFF\x20\0\0\0AVI ", 12));
  EXPECT_EQ(CWaveFile(W(dir / "avi.wav"), true).GetError(), -13);
}

TEST_F(WaveFileTest, SavedHeaderIs46BytesAndOtherToolsReadIt) {
  FW_NEED_TOOL(fw_test::Installed("soxi") && fw_test::Installed("python3"), "needs soxi and python3");
  const std::string data = Ramp16(4410);
  CWaveFile sound(W(Wave("in.wav", {{"fmt ", FmtBody(1, 44100, 16)}, {"data", data}})), true);
  ASSERT_TRUE(sound.SaveRange(W(dir / "out.wav"), 0, -1));
  const std::string out = ReadBytes(dir / "out.wav");
  ASSERT_EQ(out.size(), 46u + data.size());
  const auto* b = reinterpret_cast<const uint8_t*>(out.data());
  // The RIFF size is the whole file less 8: 46 + data - 8 = data + 38. With an fmt body of 18
  // bytes the data tag moves to 12 + 8 + 18 = 38 and the samples to 46.
  EXPECT_EQ(Le32(b + 4), data.size() + 38);
  EXPECT_EQ(Le32(b + 16), 18u);
  EXPECT_EQ(out.substr(38, 4), "data");
  EXPECT_EQ(out.substr(46), data);

  const std::string soxi = Run({"soxi", "-s", (dir / "out.wav").string()});
  ASSERT_FALSE(soxi.empty()) << "soxi cannot read the file";
  EXPECT_EQ(std::stoi(soxi), 4410);
  const std::string py = Run({"python3", "-c",
                              "import sys,wave; w=wave.open(sys.argv[1]); "
                              "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())",
                              (dir / "out.wav").string()});
  // Channels, bytes per sample, rate and frames: the 2 is a width in bytes, not a channel count.
  EXPECT_EQ(py, "1 2 44100 4410\n");
}

TEST_F(WaveFileTest, TimeFiguresAt44100Mono16) {
  CWaveFile sound;
  ASSERT_TRUE(sound.Create(u"", 1, 16, 44100));
  // One second is 88200 bytes, so 1 ms is 88.2 bytes and comes down to 44 whole frames, 88 bytes.
  // 0.01 ms is less than half a frame and still gives one frame of 2 bytes. Negative times give 0.
  EXPECT_EQ(sound.MsToBytes(1), 88);
  EXPECT_NEAR(sound.BytesToMs(88), 0.99773, 1e-5);
  EXPECT_EQ(sound.MsToBytes(0.01), 2);
  EXPECT_EQ(sound.MsToBytes(-5), 0);
}

TEST_F(WaveFileTest, SilenceIsZeroAndOldPatternStillReadsSilent) {
  auto silence = CWaveFile::MakeSilence(10000, 1, 16, 44100);
  ASSERT_TRUE(silence);
  EXPECT_EQ(silence->GetDataLength(), 882000);
  // Filled with a non-zero byte first, so that a read which delivers nothing cannot pass for
  // silence.
  std::string head(4, '\x7F');
  silence->ReadData(head.data(), 0, 4);
  EXPECT_EQ(head, std::string(4, '\0'));
  EXPECT_TRUE(silence->IsAllSilent());

  std::string old;
  // The bytes 80 00 are the 16-bit value 128 in every sample, not zero, and must count as silent
  // too.
  for (int i = 0; i < 4410; ++i) old += std::string("\x80\x00", 2);
  CWaveFile oldSilent(W(Wave("old.wav", {{"fmt ", FmtBody(1, 44100, 16)}, {"data", old}})), true);
  EXPECT_TRUE(oldSilent.IsAllSilent());
  // 10 ms are 441 frames, so the probes fall on frames 0, 441, 882, 1323 and 1764. The changed
  // sample is now 5, nearer to zero than 128, yet it counts as sound. The range of 0 to 30 ms
  // below ends before it.
  old[1764 * 2] = 5;  // on the fifth 10 ms probe
  CWaveFile loud(W(Wave("loud.wav", {{"fmt ", FmtBody(1, 44100, 16)}, {"data", old}})), true);
  EXPECT_FALSE(loud.IsAllSilent());
  EXPECT_TRUE(loud.IsSilent(0, 30));

  // Very low rates still step forward.
  CWaveFile slow;
  // At 50 Hz a 10 ms step is half a frame. Rounded down to nothing it would keep the scan on the
  // same frame for ever.
  ASSERT_TRUE(slow.Create(u"", 1, 8, 50));
  slow.WriteData("\x80\x80\x80", 3);
  EXPECT_TRUE(slow.IsAllSilent());

  // 25 s of silence: three pieces of the cached 10 s, each put at the same
  // place. A sound made only of its cached silence is silent without reading.
  CWaveFile sound;
  ASSERT_TRUE(sound.Create(u"", 1, 16, 22050));
  ASSERT_TRUE(sound.InsertSilence(-1, 25000));
  EXPECT_EQ(sound.GetDataLength(), sound.MsToBytes(25000));
  auto* clip = dynamic_cast<CScratchClip*>(sound.GetClip());
  ASSERT_EQ(clip->Segments().size(), 3u);
  // The pieces go in as 10, 10 and 5 seconds at one place, each pushing the earlier ones back, so
  // the short last piece comes first.
  EXPECT_EQ(clip->Segments()[0]->Length(), sound.MsToBytes(5000));
  EXPECT_TRUE(sound.IsAllSilent(sound.GetSilence()));
  // Beyond what a wave file can hold: refused at once, nothing added.
  EXPECT_FALSE(sound.InsertSilence(-1, 1e12));
  EXPECT_EQ(sound.GetDataLength(), sound.MsToBytes(25000));
}

TEST_F(WaveFileTest, EditsKeepTheSourceAndScratchFilesGoWhenUnused) {
  const fs::path in = Wave("src.wav", {{"fmt ", FmtBody(1, 8000, 16)}, {"data", Ramp16(8000)}});
  const std::string original = ReadBytes(in);
  {
    CWaveFile sound(W(in), false);
    ASSERT_EQ(sound.GetDurationMs(), 1000);
    auto copy = sound.CopyRange(0, 250);
    ASSERT_TRUE(sound.DeleteRange(0, 500));
    ASSERT_TRUE(sound.InsertFrom(*copy, 0, 0, -1));
    ASSERT_TRUE(sound.InsertSilence(100, 50));
    // 1000 ms less 500, plus the copied 250 and the 50 of silence, is 800. The result holds 100 ms
    // of the copy, 50 ms of silence, the other 150 ms of the copy, and from 300 ms on the source
    // from its 500th ms, which is sample 4000. The reads below sample these parts.
    EXPECT_DOUBLE_EQ(sound.GetDurationMs(), 800);
    ASSERT_TRUE(sound.SaveRange(W(dir / "edited.wav"), 0, -1));
    CWaveFile edited(W(dir / "edited.wav"), true);
    std::string s(4, '\0');
    edited.ReadData(s.data(), 0, 4);
    EXPECT_EQ(s, Ramp16(2));
    edited.ReadData(s.data(), sound.MsToBytes(100), 4);
    EXPECT_EQ(s, std::string(4, '\0'));
    edited.ReadData(s.data(), sound.MsToBytes(300), 4);
    EXPECT_EQ(s, Ramp16(4002).substr(8000));

    // The header written back into the clip takes the old 44 bytes' place:
    // the data after it is untouched.
    ASSERT_TRUE(sound.WriteHeader(nullptr));
    EXPECT_EQ(sound.GetDataOffset(), 46);
    EXPECT_FALSE(sound.IsDirty());
    std::string first(4, '\0');
    sound.ReadData(first.data(), 0, 4);
    EXPECT_EQ(first, Ramp16(2));
    EXPECT_DOUBLE_EQ(sound.GetDurationMs(), 800);

    // The whole data part deleted leaves the header bytes in the clip.
    ASSERT_TRUE(sound.DeleteRange(0, -1));
    EXPECT_EQ(sound.GetDataLength(), 0);
    EXPECT_EQ(sound.GetClip()->length, 46);
  }
  // Checked after the block, when the sounds and the copy have been destroyed and no longer hold
  // their clips.
  EXPECT_EQ(ReadBytes(in), original);
  EXPECT_EQ(CountFiles(dir, "scw"), 0u);
}

TEST_F(WaveFileTest, EqualsAndPartialSave) {
  const fs::path in = Wave("e.wav", {{"fmt ", FmtBody(1, 8000, 16)}, {"data", Ramp16(800)}});
  CWaveFile a(W(in), true);
  auto b = a.Clone();
  EXPECT_TRUE(a.Equals(*b));
  // The edit goes to the clone alone. One millisecond less is enough to make the two unequal.
  b->DeleteRange(0, 1);
  EXPECT_FALSE(a.Equals(*b));
  auto part = a.CopyRange(0, -1);  // headerless, other data offset
  EXPECT_TRUE(a.Equals(*part));

  ASSERT_TRUE(a.SaveRange(W(dir / "part.wav"), 50, 60));
  // 10 ms at 16 bytes per ms are 160 bytes, behind a full 46-byte header.
  EXPECT_EQ(ReadBytes(dir / "part.wav").size(), 46u + 160u);
  // The folder "no" does not exist; saving reports that by its result and does not create it.
  EXPECT_FALSE(a.SaveRange(W(dir / "no" / "x.wav"), 0, -1));
}

// sox and lame as they are asked; the run "succeeds" by writing the output.
TEST_F(WaveFileTest, FormatConversionAndMp3GoThroughTheTools) {
  std::vector<std::vector<std::string>> runs;
  bool scratchThere = false;
  // Stands in for sox and lame: it notes the arguments and writes a small output file, so the
  // callers find a result where they asked for it.
  SetSoundToolRunner([&](const std::vector<std::string>& argv, int) {
    runs.push_back(argv);
    // sox has its input right after the program name, lame as the last but one argument. The input
    // is examined during the run because the scratch wave is deleted once lame returns.
    const std::string in = argv[0] == "sox" ? argv[1] : argv[argv.size() - 2];
    scratchThere = fs::exists(in) && ReadBytes(in).size() >= 46;
    // sox takes effects after the output name, so with a trailing "rate" the output is the
    // argument before it.
    WriteBytes(argv[0] == "sox" ? argv[argv[argv.size() - 1] == "rate" ? argv.size() - 2 : argv.size() - 1]
                                : argv.back(),
               "out");
    return SoundToolRun{true, false, 0};
  });
  const fs::path in = Wave("in.wav", {{"fmt ", FmtBody(1, 22050, 16)}, {"data", Ramp16(100)}});
  CWaveFile target;
  ASSERT_TRUE(target.Create(u"", 2, 16, 22050));
  ASSERT_TRUE(ConvertWaveToFormat(W(in), W(dir / "same.wav"), target));
  // The target has the source's rate, so no -r is passed; only channels and bits are named.
  EXPECT_EQ(runs.back(), (std::vector<std::string>{"sox", in.string(), "-c", "2", "-b", "16",
                                                   (dir / "same.wav").string()}));
  ASSERT_TRUE(target.Create(u"", 1, 8, 44100));
  ASSERT_TRUE(ConvertWaveToFormat(W(in), W(dir / "other.wav"), target));
  EXPECT_EQ(runs.back()[6], "-r");
  EXPECT_EQ(runs.back()[7], "44100");

  std::string fmt = FmtBody(1, 22050, 16);
  // The tag's low byte is the first byte of the fmt body, and 1 becomes 3.
  fmt[0] = 3;  // another format tag: sox is not asked
  const fs::path floaty = Wave("float.wav", {{"fmt ", fmt}, {"data", Ramp16(100)}});
  const size_t before = runs.size();
  EXPECT_FALSE(ConvertWaveToFormat(W(floaty), W(dir / "x.wav"), target));
  EXPECT_EQ(runs.size(), before);

  // The sound is saved to a scratch wave for lame, which goes afterwards.
  CWaveFile sound(W(in), true);
  ASSERT_TRUE(sound.EncodeToMp3(W(dir / "o.mp3"), 22.05, 32, 1));
  EXPECT_EQ(runs.back()[0], "lame");
  EXPECT_TRUE(scratchThere);
  EXPECT_FALSE(fs::exists(runs.back()[runs.back().size() - 2]));
  // The runner refers to this test's local variables, so it is taken out before they go.
  SetSoundToolRunner(nullptr);
}

}  // namespace
