/*
 * Checks how a presentation's sounds become streaming SWF movies: naming, splitting, rates,
 * durations, log messages and what is left on disk. One fixture swaps the external sound tools for
 * a script that records its command lines and writes prepared MP3 bytes, so the results follow
 * from frame counts chosen here. Movies are read back with a small tag parser and compared tag by
 * tag. A second fixture runs the real tools and measures the result with ffprobe. The tool runner
 * is shared state outside the fixtures, so it has to be set before an export and reset afterwards.
 */
#include "converter/media/MediaExport.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "converter/base/ConversionLog.h"
#include "platform/base/ByteOrder.h"
#include "platform/testing/TestSupport.h"
#include "converter/base/WException.h"
#include "converter/media/tests/HostileDecks.h"
#include "converter/media/tests/MediaFixtures.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/Mp3Info.h"
#include "shared/SoundTools.h"

using platform::base::Le16;
using platform::base::Le32;

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// n MPEG Layer III frames: version bits (3 MPEG-1, 2 MPEG-2), bit-rate and
// rate index, mono.
Bytes Mp3Frames(int n, int versionBits, int bitrateIndex, int rateIndex) {
  // The second byte holds sync bits, version and layer: version bits 2 give 0xF2, 3 give 0xFA. The
  // third holds the bit-rate index above the sample-rate index, so indexes 1 and 1 give 0x14.
  Bytes frame = {0xFF, uint8_t(0xE2 | versionBits << 3), uint8_t(bitrateIndex << 4 | rateIndex << 2), 0xC0};
  Mp3FrameHeader h;
  EXPECT_TRUE(DecodeMp3FrameHeader(frame, h));
  // Padding to the exact frame size puts the next header where a frame scanner expects it. A wrong
  // size would change the number of frames found, on which the expected movie lengths rest.
  frame.resize(h.FrameSize(), 0x55);
  Bytes out;
  out.reserve(frame.size() * n);
  for (int i = 0; i < n; ++i) out.insert(out.end(), frame.begin(), frame.end());
  return out;
}
Bytes Mp3At22050(int n) { return Mp3Frames(n, 2, 1, 0); }  // 8 kbit/s: 26-byte frames
// MPEG-1 frames hold 1152 samples against 576 for MPEG-2, so at 44.1 kHz one lasts as long as a
// 22.05 kHz frame, about 26.12 ms.
Bytes Mp3At44100(int n) { return Mp3Frames(n, 3, 1, 0); }
Bytes Mp3At48000(int n) { return Mp3Frames(n, 3, 1, 1); }

// Creates the parent folders first, so a case can name a deeper path without preparing it. An
// existing file is replaced.
void WriteFile(const fs::path& p, const Bytes& b) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A file that can't be opened gives empty bytes rather than a failure, so callers notice it
// through what they expect of the content.
Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const fs::path& p) {
  const Bytes b = ReadFile(p);
  return std::string(b.begin(), b.end());
}

// One parsed tag: its code and its body without the length header.
struct SwfTagBytes {
  int code;
  Bytes body;
};

// The header's frame count and the tags of an uncompressed SWF file.
std::vector<SwfTagBytes> Tags(const Bytes& swf, int* frameCount) {
  std::vector<SwfTagBytes> tags;
  EXPECT_GE(swf.size(), 21u);
  EXPECT_EQ(std::string(swf.begin(), swf.begin() + 3), "FWS");
  // The frame rectangle is bit-packed: five bits give the field width, then four fields of that
  // width follow, and the whole is rounded up to bytes. A width of 15 gives 5 + 60 = 65 bits,
  // hence 9 bytes.
  const size_t rect = (5 + 4 * (swf[8] >> 3) + 7) / 8;
  // Skips the 8 bytes of signature, version and file length, then the rectangle and the 2-byte
  // frame rate, which leaves the frame count next.
  size_t pos = 8 + rect + 2;
  *frameCount = Le16(swf.data() + pos);
  pos += 2;
  while (pos + 2 <= swf.size()) {
    // The low six bits are the body length and the upper ten the tag code. A length of 0x3F means
    // that the real length follows as 32 bits.
    const int word = Le16(swf.data() + pos);
    pos += 2;
    size_t len = word & 0x3F;
    if (len == 0x3F) {
      len = Le32(swf.data() + pos);
      pos += 4;
    }
    tags.push_back({word >> 6, Bytes(swf.begin() + pos, swf.begin() + pos + len)});
    pos += len;
    // The End tag is stored before the loop stops, so it is the last element. Callers that count
    // back from the end rely on this.
    if (word >> 6 == 0) break;
  }
  return tags;
}

// A canonical 16-bit PCM wave with two samples.
const Bytes kWave = {'R', 'I', 'F', 'F', 40,  0,   0,   0,   'W',  'A',  'V', 'E', 'f',  'm',  't', ' ',
                     16,  0,   0,   0,   1,   0,   1,   0,   0x22, 0x56, 0,   0,   0x44, 0xAC, 0,   0,
                     2,   0,   16,  0,   'd', 'a', 't', 'a', 4,    0,    0,   0,   1,    2,    3,   4};

// SWF tag codes: 45 is SoundStreamHead2 and 19 is SoundStreamBlock.
constexpr int kHead = 45, kBlock = 19, kDoAction = 12, kShowFrame = 1;
// Compared byte for byte with the second tag of a movie, the one right after the stream head.
const Bytes kStopAction = {0x96, 0x07, 0x00, 0x00, 0x00, 0x07, 0x04, 0x00, 0x00, 0x00,
                           0x22, 0x96, 0x05, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x49,
                           0x12, 0x9D, 0x02, 0x00, 0x01, 0x00, 0x07, 0x00};
// Compared byte for byte with the DoAction tag just ahead of the last sound block. A split sound
// must carry it once in each part.
const Bytes kCompletedAction = {0x96, 0x0B, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 't',  'h',  'i',  's',
                                0x00, 0x1C, 0x96, 0x12, 0x00, 0x00, 'o',  'n',  'S',  'o',  'u',  'n',  'd',
                                'C',  'o',  'm',  'p',  'l',  'e',  't',  'e',  'd',  0x00, 0x52, 0x17, 0x00};

// The sound tools answered by a script: lame writes the MP3 the test gives.
class SoundExport : public ::testing::Test {
protected:
  // Builds a fresh folder with "out" for the movies and "deck" as the presentation's place, then
  // installs the script. The script captures this fixture, so it must not stay installed after the
  // test.
  void SetUp() override {
    root_ = fw_test::ScratchFolder();
    fs::create_directories(root_ / "out");
    context_.exportFolder = (root_ / "out").u16string();
    context_.pptPath = (root_ / "deck" / "talk.ppt").u16string();
    context_.soundQuality = 232;
    SetSoundToolRunner([this](const std::vector<std::string>& argv, int) {
      runs_.push_back(argv);
      SoundToolRun r{true, false, exitCode_};
      // The output file is the last argument, unless the command ends in the effect "rate", where
      // it stands one place earlier. With a nonzero exit code nothing is written, as when a tool
      // fails before producing output.
      if (exitCode_ == 0) WriteFile(argv.back() == "rate" ? argv[argv.size() - 2] : argv.back(), lameOutput_);
      return r;
    });
  }
  // A null runner brings the real tools back, and it drops the script before the fixture it points
  // to is destroyed.
  void TearDown() override { SetSoundToolRunner(nullptr); }

  // Sorted because a directory iterator gives no fixed order, while the expected lists are
  // compared element by element.
  std::vector<std::string> OutputFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_ / "out")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The log lives in an inner scope, so it is closed before its file is read, and the context lets
  // go of it before it dies. The log file lies beside "out", not in it, and so doesn't show up in
  // OutputFiles.
  std::string ExportWithLog(Sound& sound, std::vector<std::string>* names = nullptr) {
    const fs::path logPath = root_ / "convertLog.html";
    {
      ConversionLog log(logPath.string(), ConversionLog::kOutputHtml, 1, 9, 9);
      context_.log = &log;
      Export(sound, context_, names);
      context_.log = nullptr;
    }
    return ReadText(logPath);
  }

  fs::path root_;
  MediaExportContext context_;
  // Argument lists in call order, with the tool's name first. An empty list proves that the export
  // needed no tool.
  std::vector<std::vector<std::string>> runs_;
  // Written as the result of whichever tool the script is asked to play, so it decides the
  // duration and frame count of the movie, whatever the source sound holds.
  Bytes lameOutput_;
  int exitCode_ = 0;
};

}  // namespace

TEST_F(SoundExport, EmbeddedWaveBecomesOneMovieAndScratchFilesGo) {
  lameOutput_ = Mp3At22050(383);
  Sound sound;
  sound.SetId(7);
  sound.data = kWave;
  std::vector<std::string> names;
  const std::string log = ExportWithLog(sound, &names);
  // A proper PCM wave goes straight to lame, with no sox step before it. The embedded bytes are
  // first put in a scratch file, which must be gone from "out" at the end.
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0][0], "lame");
  EXPECT_EQ(runs_[0][runs_[0].size() - 2], (root_ / "out" / "tmpsound.wav").string());
  EXPECT_EQ(OutputFiles(), std::vector<std::string>{"sound_007.swf"});
  EXPECT_EQ(names, std::vector<std::string>{"sound_007.swf"});
  EXPECT_TRUE(sound.IsExported());
  EXPECT_EQ(sound.GetMovieCount(), 1);
  EXPECT_EQ(sound.GetDuration(), 10005u);  // 383 x 576 / 22050 s, rounded
  for (const char* line :
       {"Exporting Sound#7, size=48", "Converting to mp3....",
        "Duration of this sound is 10005 with 383 frames", "Sound exported successfully."}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }

  int frames = 0;
  const auto tags = Tags(ReadFile(root_ / "out" / "sound_007.swf"), &frames);
  // The divisor is the MP3 frames per movie frame: at 25 movie frames a second, 22050 Hz gives 882
  // samples, and 882 / 576 = 1.53125. At 44.1 kHz it is 1764 / 1152, the same ratio. Here 383 /
  // 1.53125 is 250.12.
  EXPECT_EQ(frames, 250);  // trunc(383 / 1.53125)
  ASSERT_GE(tags.size(), 3u);
  EXPECT_EQ(tags[0].code, kHead);
  EXPECT_EQ(tags[0].body, (Bytes{0x0A, 0x2A, 0x72, 0x03, 0x00, 0x00}));  // 22 kHz mono MP3, 882 samples
  EXPECT_EQ(tags[1].code, kDoAction);
  EXPECT_EQ(tags[1].body, kStopAction);
  EXPECT_EQ(tags[2].code, kBlock);
  int blocks = 0, shows = 0;
  size_t mp3Bytes = 0;
  for (const SwfTagBytes& t : tags) {
    blocks += t.code == kBlock;
    shows += t.code == kShowFrame;
    // An MP3 block opens with two 16-bit fields, the sample count and the seek offset. Leaving out
    // these 4 bytes counts the MP3 data alone.
    if (t.code == kBlock) mp3Bytes += t.body.size() - 4;
  }
  EXPECT_EQ(blocks, 250);
  EXPECT_EQ(shows, 250);
  // 250 movie frames cover 250 x 1.53125 = 382.8 MP3 frames, so 382 whole ones are streamed and
  // the 383rd is dropped.
  EXPECT_EQ(mp3Bytes, 26u * 382);  // every frame the timeline reaches
  // Counting back from the end: End, ShowFrame, the last sound block, then this action. It
  // therefore runs in the movie's last frame.
  EXPECT_EQ(tags[tags.size() - 4].code, kDoAction);
  EXPECT_EQ(tags[tags.size() - 4].body, kCompletedAction);
}

// The link's folder doesn't exist here; the file is found by its name in the "external" folder
// next to the presentation. Its 44.1 kHz can be streamed as it is, so the requested quality causes
// no re-encoding.
TEST_F(SoundExport, LinkedMp3IsFoundBesideThePresentationAndStreamedUnchanged) {
  WriteFile(root_ / "deck" / "external" / "voice.mp3", Mp3At44100(100));
  Sound sound(u"C:\\Users\\someone\\voice.mp3");
  sound.SetId(-1);
  const std::string log = ExportWithLog(sound);
  EXPECT_TRUE(runs_.empty());
  EXPECT_NE(log.find("Sound is linked, size is not calculated yet."), std::string::npos);
  EXPECT_NE(log.find("NOT Resampling mp3"), std::string::npos);
  // The number is padded to three characters with the sign included, so -1 becomes "-01".
  EXPECT_EQ(OutputFiles(), std::vector<std::string>{"sound_-01.swf"});
  EXPECT_TRUE(fs::exists(root_ / "deck" / "external" / "voice.mp3"));  // never touched
}

TEST_F(SoundExport, Mp3AtARateSwfCannotStreamIsResampled) {
  WriteFile(root_ / "deck" / "voice.mp3", Mp3At48000(100));
  lameOutput_ = Mp3At44100(110);
  Sound sound((root_ / "deck" / "voice.mp3").u16string());
  sound.SetId(-2);
  context_.soundQuality = 147;  // 48 kHz asked: the stream gets 44.1 kHz
  const std::string log = ExportWithLog(sound);
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0][2], "44.100");
  // lame reads the linked file in place, without a scratch copy of the input.
  EXPECT_EQ(runs_[0][runs_[0].size() - 2], (root_ / "deck" / "voice.mp3").string());
  EXPECT_NE(log.find("mp3 target quality not available"), std::string::npos);
  EXPECT_NE(log.find("Resampling mp3"), std::string::npos);
  EXPECT_EQ(OutputFiles(), std::vector<std::string>{"sound_-02.swf"});
  int frames = 0;
  const auto tags = Tags(ReadFile(root_ / "out" / "sound_-02.swf"), &frames);
  // The rate in the stream head must come from the re-encoded MP3, not from the 48 kHz source.
  EXPECT_EQ(tags[0].body[0], 0x0E);  // the stream head says 44 kHz, 16-bit, mono
  EXPECT_EQ(frames, 71);             // trunc(110 / 1.53125)
}

TEST_F(SoundExport, LongSoundSplitsAt16000Frames) {
  // 103360 / 1.53125 is 67500.4, cut to 67500: four full movies of 16000 frames and one of 3500.
  // With more than one movie, a part number counted from 000 joins the name.
  lameOutput_ = Mp3At22050(103360);  // 67500 SWF frames
  Sound sound;
  sound.SetId(7);
  sound.data = kWave;
  std::vector<std::string> names;
  Export(sound, context_, &names);
  const std::vector<std::string> expected = {"sound_007_000.swf", "sound_007_001.swf", "sound_007_002.swf",
                                             "sound_007_003.swf", "sound_007_004.swf"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(OutputFiles(), expected);
  EXPECT_EQ(sound.GetMovieCount(), 5);
  const int frameCounts[] = {16000, 16000, 16000, 16000, 3500};
  for (int i = 0; i < 5; ++i) {
    int frames = 0;
    const auto tags = Tags(ReadFile(root_ / "out" / expected[i]), &frames);
    EXPECT_EQ(frames, frameCounts[i]);
    // Each part has to play by itself, so it repeats the stream head and the stop action and
    // doesn't lean on the part before it.
    EXPECT_EQ(tags[0].code, kHead);
    EXPECT_EQ(tags[1].body, kStopAction);
    EXPECT_EQ(tags[tags.size() - 4].body, kCompletedAction);  // before the last block and ShowFrame
    int completed = 0;
    for (const SwfTagBytes& t : tags) completed += t.code == kDoAction && t.body == kCompletedAction;
    EXPECT_EQ(completed, 1);
  }
}

TEST_F(SoundExport, MissingLinkedFileIsAWarningAndNoMovie) {
  Sound sound(u"C:\\gone\\voice.mp3");
  sound.SetId(-3);
  const fs::path logPath = root_ / "convertLog.html";
  {
    // The log is held here instead of in ExportWithLog because its warning and error counts are
    // needed while it is alive. Its text is read after the scope has closed it.
    ConversionLog log(logPath.string(), ConversionLog::kOutputHtml, 1, 9, 9);
    context_.log = &log;
    EXPECT_NO_THROW(Export(sound, context_, nullptr));
    ASSERT_EQ(log.GetWarnings().size(), 1u);
    EXPECT_NE(log.GetWarnings()[0].find("voice.mp3 not found!"), std::string::npos);
    EXPECT_EQ(log.GetErrorCount(), 0);
  }
  EXPECT_NE(ReadText(logPath).find("Path of the linked sound is wrong!"), std::string::npos);
  EXPECT_TRUE(OutputFiles().empty());
  EXPECT_FALSE(sound.IsExported());
}

// The linked path's own folder is never searched, and a path that gives no
// file name is refused with a warning.
TEST_F(SoundExport, LinkedSoundIsLookedForByNameBesideThePresentationOnly) {
  // The file really exists at the linked path, so "not found" in the first case shows that the
  // path's folder was ignored and not merely empty.
  WriteFile(root_ / "elsewhere" / "voice.mp3", Mp3At44100(100));
  const struct {
    std::u16string path;
    std::string warning;
  } cases[] = {
      {(root_ / "elsewhere" / "voice.mp3").u16string(), "voice.mp3 not found!"},
      {u"..", " refused: it names no file!"},
      {u"C:\\sounds\\", " refused: it names no file!"},
      {(root_ / "elsewhere" / ".").u16string(), " refused: it names no file!"},
  };
  for (const auto& c : cases) {
    Sound sound(c.path);
    sound.SetId(-1);
    // A new log for each case keeps the warning count at one, whatever the cases before it
    // reported.
    ConversionLog log((root_ / "convertLog.html").string(), ConversionLog::kOutputHtml, 1, 9, 9);
    context_.log = &log;
    EXPECT_NO_THROW(Export(sound, context_, nullptr));
    context_.log = nullptr;
    ASSERT_EQ(log.GetWarnings().size(), 1u);
    EXPECT_NE(log.GetWarnings()[0].find(c.warning), std::string::npos) << log.GetWarnings()[0];
    EXPECT_TRUE(OutputFiles().empty());
  }
}

// The deck of tests/data links its sound by "../elsewhere/voice.mp3": a file
// there (seen from the working folder) is never used; the same name beside
// the presentation is.
TEST_F(SoundExport, HostileDeckUsesNoSoundOutsideThePresentationFolder) {
  const fs::path deck = root_ / "deck", work = root_ / "work";
  fs::create_directories(work);
  // Put where the relative link leads from the working folder. The two MP3s differ in length, so
  // the movie's frame count tells which was used: 100 / 1.53125 gives 65, 200 / 1.53125 gives 130.
  WriteFile(work / fs::path(hostile::kSoundElsewherePath), Mp3At44100(100));  // 65 SWF frames
  fs::create_directories(deck);
  fs::copy_file(fs::path(FW_TEST_DATA_DIR) / hostile::kSoundElsewhereDeck,
                deck / hostile::kSoundElsewhereDeck);
  fixtures::WorkingFolder cwd(work);
  // The order matters: the first pass needs the presentation folder without the sound and an empty
  // "out", and the second pass changes both.
  for (bool placedBeside : {false, true}) {
    SCOPED_TRACE(placedBeside);
    if (placedBeside) WriteFile(deck / hostile::kSoundName, Mp3At44100(200));  // 130 SWF frames
    ConversionLog log((root_ / "convertLog.html").string(), ConversionLog::kOutputHtml, 1, 9, 9);
    Presentation p;
    p.SetLog(&log);
    ASSERT_TRUE(p.Import((deck / hostile::kSoundElsewhereDeck).u16string(), (root_ / "out").u16string()));
    ASSERT_EQ(p.sounds.Count(), 1);
    auto* sound = static_cast<Sound*>(p.sounds.GetFirst());
    // Confirms that the deck still carries the outside path. Without this, the result below could
    // pass for a deck with a harmless link.
    EXPECT_EQ(sound->GetFileNameW(), hostile::kSoundElsewherePath);
    Export2SWF(*sound, &p);
    if (placedBeside) {
      ASSERT_EQ(OutputFiles(), std::vector<std::string>{"sound_-01.swf"});
      int frames = 0;
      Tags(ReadFile(root_ / "out" / "sound_-01.swf"), &frames);
      EXPECT_EQ(frames, 130);
      EXPECT_TRUE(log.GetWarnings().empty());
    } else {
      EXPECT_TRUE(OutputFiles().empty());
      ASSERT_EQ(log.GetWarnings().size(), 1u);
      EXPECT_NE(log.GetWarnings()[0].find("voice.mp3 not found!"), std::string::npos);
    }
  }
}

TEST_F(SoundExport, FailedConversionRaisesAnErrorAndLeavesNothing) {
  const struct {
    int exitCode;
    // Two ways to fail: a nonzero exit code with no output file, and an apparent success whose
    // output holds no MP3 frame. Both must raise an error and clear the scratch files from "out".
    Bytes output;
  } cases[] = {{1, {}}, {0, Bytes{1, 2, 3}}};  // lame fails; no frames
  for (const auto& c : cases) {
    exitCode_ = c.exitCode;
    lameOutput_ = c.output;
    Sound sound;
    sound.SetId(3);
    sound.data = {1, 2, 3};
    EXPECT_THROW(Export(sound, context_, nullptr), WException);
    EXPECT_FALSE(sound.IsExported());
    EXPECT_TRUE(OutputFiles().empty());
  }
  // An MP3 SWF cannot stream whose re-encoding fails gives no movie either.
  WriteFile(root_ / "deck" / "voice.mp3", Mp3At48000(10));
  // There is no fallback to the unconverted 48 kHz file, since the stream can't carry that rate.
  exitCode_ = 1;
  Sound linked((root_ / "deck" / "voice.mp3").u16string());
  EXPECT_THROW(Export(linked, context_, nullptr), WException);
  EXPECT_TRUE(OutputFiles().empty());
}

TEST_F(SoundExport, MovieThatCannotBeSavedIsAnError) {
  // A 44.1 kHz MP3 needs no tool, which leaves the missing export folder as the cause of the
  // error.
  WriteFile(root_ / "deck" / "voice.mp3", Mp3At44100(100));
  Sound sound((root_ / "deck" / "voice.mp3").u16string());
  sound.SetId(-1);
  context_.exportFolder = (root_ / "no such folder").u16string();
  EXPECT_THROW(Export(sound, context_, nullptr), WException);
  EXPECT_FALSE(sound.IsExported());
}

TEST(IsMp3File, ComparesTheExtensionIgnoringCase) {
  EXPECT_TRUE(IsMp3File(u"a/b.MP3"));
  EXPECT_TRUE(IsMp3File(u"C:\\x\\b.mp3"));
  // The last extension decides, and a bare "mp3" without a dot has none.
  EXPECT_FALSE(IsMp3File(u"b.mp3.wav"));
  EXPECT_FALSE(IsMp3File(u"mp3"));
  EXPECT_FALSE(IsMp3File(u"b.mp4"));
}

// ---- with the real sox, lame and ffprobe ----

#include "platform/process/Process.h"

namespace {

// The MP3 stream of a movie as ffprobe reads it: sample rate and the end of
// its last packet in seconds.
struct Probe {
  int sampleRate = 0;
  double seconds = 0;
};

Probe ProbeStream(const fs::path& movie) {
  Probe p;
  const auto rate =
      platform::process::Run({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                              "stream=codec_name,sample_rate", "-of", "default=nw=1", movie.string()});
  EXPECT_TRUE(rate.Succeeded()) << rate.output;
  EXPECT_NE(rate.output.find("codec_name=mp3"), std::string::npos) << rate.output;
  const size_t at = rate.output.find("sample_rate=");
  // 12 is the length of "sample_rate="; atoi then stops at the end of the line.
  if (at != std::string::npos) p.sampleRate = std::atoi(rate.output.c_str() + at + 12);
  const auto packets =
      platform::process::Run({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                              "packet=pts_time,duration_time", "-of", "csv=p=0", movie.string()});
  EXPECT_TRUE(packets.Succeeded());
  // The search starts before the closing newline, so it finds the break ahead of the last line.
  // With a single line there is none, and reading starts at 0.
  const size_t last = packets.output.find_last_of('\n', packets.output.size() - 2);
  double pts = 0, duration = 0;
  std::sscanf(packets.output.c_str() + (last == std::string::npos ? 0 : last + 1), "%lf,%lf", &pts,
              &duration);
  // The last packet's start plus its length is the end of the stream, which serves as its duration
  // because the stream starts near zero.
  p.seconds = pts + duration;
  return p;
}

class RealSoundExport : public ::testing::Test {
protected:
  void SetUp() override {
    FW_NEED_TOOL(fw_test::Installed("sox") && fw_test::Installed("lame") && fw_test::Installed("ffprobe"),
                 "needs sox, lame and ffprobe");
    // Selects the real tools even if another test had left a script installed.
    SetSoundToolRunner(nullptr);
    root_ = fw_test::ScratchFolder();
    fs::create_directories(root_ / "out");
    fs::create_directories(root_ / "deck");
    context_.exportFolder = (root_ / "out").u16string();
    context_.pptPath = (root_ / "deck" / "talk.ppt").u16string();
  }
  // Makes a mono 16-bit sine tone of known rate and length, the yardstick for the probed movie.
  fs::path Synth(const fs::path& p, int rate, double seconds) {
    EXPECT_TRUE(
        platform::process::Run({"sox", "-n", "-r", std::to_string(rate), "-c", "1", "-b", "16", p.string(),
                                "synth", std::to_string(seconds), "sine", "330", "vol", "0.5"})
            .Succeeded());
    return p;
  }
  std::vector<std::string> Files(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path root_;
  MediaExportContext context_;
};

}  // namespace

TEST_F(RealSoundExport, EmbeddedWaveAndLinkedMp3StreamAtTheRightRateAndLength) {
  const double seconds = 2.0;
  struct Case {
    bool linked;
    int rate;
    int code;
    // The rate ffprobe should find in the movie, which may differ from the source's.
    int streamRate;
  };
  // Code 221 asks for 22.05 kHz, yet the linked 44.1 kHz MP3 keeps its rate because it can be
  // streamed unchanged. The linked 48 kHz one has to be re-encoded and so does drop to 22.05 kHz.
  // Embedded waves are encoded in any case and follow the code.
  const Case cases[] = {
      {false, 22050, 221, 22050}, {false, 44100, 232, 44100}, {false, 48000, 131, 44100},
      {true, 22050, 221, 22050},  {true, 44100, 221, 44100},  {true, 48000, 221, 22050},
  };
  int id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + (c.linked ? " linked mp3" : " embedded wave"));
    // The tone is kept outside "out", so that the closing list shows what the export itself left
    // there.
    const fs::path wave = Synth(root_ / ("tone" + std::to_string(id) + ".wav"), c.rate, seconds);
    Sound sound;
    if (c.linked) {
      // lame keeps the wave's rate; the export must bring 48 kHz to a rate SWF streams.
      const fs::path mp3 = root_ / "deck" / ("voice" + std::to_string(id) + ".mp3");
      ASSERT_TRUE(platform::process::Run({"lame", "-t", "-b", "64", "--quiet", wave.string(), mp3.string()})
                      .Succeeded());
      // Makes sure lame kept the rate; otherwise the 48 kHz case would no longer force a
      // re-encoding.
      ASSERT_EQ(Mp3Info(mp3.u16string()).SampleRate(), c.rate);
      sound = Sound(u"D:\\old place\\" + mp3.filename().u16string());
      sound.SetId(-id);
    } else {
      std::ifstream in(wave, std::ios::binary);
      sound.data.assign(std::istreambuf_iterator<char>(in), {});
      sound.SetId(id);
    }
    context_.soundQuality = c.code;
    std::vector<std::string> names;
    Export(sound, context_, &names);
    ASSERT_EQ(names.size(), 1u);
    char expected[32];
    std::snprintf(expected, sizeof expected, "sound_%03d.swf", sound.GetId());
    EXPECT_EQ(names[0], expected);
    const Probe p = ProbeStream(root_ / "out" / names[0]);
    EXPECT_EQ(p.sampleRate, c.streamRate);
    // The tolerance allows for encoder padding, MP3 frames of about 26 ms and movie frames of 40
    // ms, which keep the length from being exactly 2 seconds.
    EXPECT_NEAR(p.seconds, seconds, 0.15);
    EXPECT_NEAR(sound.GetDuration(), seconds * 1000, 150);
    ++id;
  }
  // Only the movies are left: no scratch file of the export.
  std::vector<std::string> movies = Files(root_ / "out");
  // '-' sorts before '0', so the linked sounds with negative ids come first.
  EXPECT_EQ(movies, (std::vector<std::string>{"sound_-04.swf", "sound_-05.swf", "sound_-06.swf",
                                              "sound_001.swf", "sound_002.swf", "sound_003.swf"}));
}

#include "converter/media/SoundList.h"

TEST_F(SoundExport, PresentationSoundsReportProgressAndSkipFailures) {
  FW_NEED_CORPUS();
  const fs::path ppt = fw_test::CorpusFolder() / "sound.ppt";
  ASSERT_TRUE(fs::exists(ppt)) << ppt;
  lameOutput_ = Mp3At22050(100);
  // Replaces the fixture's script, because here the tools must answer differently: sox fails while
  // lame succeeds. One run then holds both a good and a broken sound.
  SetSoundToolRunner([this](const std::vector<std::string>& argv, int) {
    if (argv[0] == "sox") return SoundToolRun{true, false, 2};
    WriteFile(argv.back(), lameOutput_);
    return SoundToolRun{true, false, 0};
  });
  const fs::path logPath = root_ / "convertLog.html";
  std::string out;
  {
    ConversionLog log(logPath.string(), ConversionLog::kOutputHtml, 1, 9, 9);
    Presentation p;
    ASSERT_TRUE(p.Import(ppt.u16string(), (root_ / "out").u16string()));
    // Set after the import, so nothing the import reports can enter the counts below.
    p.SetLog(&log);
    p.soundQuality = 221;
    ASSERT_EQ(p.sounds.Count(), 1);
    // A link to a missing file gives a warning, while the broken data added next gives the one
    // error. Neither may stop the run or leave a movie.
    p.sounds.Add(std::make_unique<Sound>(u"C:\\gone\\voice.mp3"))->SetId(-1);
    auto broken = std::make_unique<Sound>();
    broken->SetId(9);
    broken->data = {1, 2, 3};  // no wave: sox is asked and fails
    p.sounds.Add(std::move(broken));
    testing::internal::CaptureStdout();
    ExportPresentationSounds(p);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.GetErrorCount(), 1);
    EXPECT_EQ(log.GetWarnings().size(), 2u);
    EXPECT_TRUE(static_cast<Sound*>(p.sounds.GetFirst())->data.empty());  // released once exported
  }
  // The whole output is compared, so any other print to stdout during the export breaks this.
  // Three sounds give two nextsound lines.
  EXPECT_EQ(out,
            ":wstart:converter:numofsounds:3:wend:\n"
            ":wstart:converter:nextsound:wend:\n"
            ":wstart:converter:nextsound:wend:\n");
  const std::string log = ReadText(logPath);
  // The log is HTML, so the ">" of the arrow appears escaped.
  EXPECT_NE(log.find("Presentation::ExportSounds2SWF-&gt;Sound::export2SWF"), std::string::npos) << log;
  EXPECT_EQ(OutputFiles(), std::vector<std::string>{"sound_001.swf"});

  // With no sounds, not even the count line is printed.
  Presentation empty;
  testing::internal::CaptureStdout();
  ExportPresentationSounds(empty);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
