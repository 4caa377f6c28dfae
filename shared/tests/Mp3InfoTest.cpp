/*
 * Checks an MP3 frame scanner against streams made in memory, so that frame counts, sizes and
 * durations can be worked out by hand. A helper builds a four-byte header, lets the header decoder
 * compute the frame length and pads the body to it; a second helper strings copies together. The
 * tests feed these bytes to the scanner directly or through a file and then query it. One scanner
 * may read several inputs in turn, and each read must replace the results of the one before.
 */
#include "shared/Mp3Info.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fs/tests/TestScratch.h"

namespace {

// Builds one Layer III frame: version bits (3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5),
// bit-rate index, rate index, padding, mono; the body is filled with 0x11.
std::vector<uint8_t> Frame(int versionBits, int bitrateIndex, int rateIndex, bool padding = false,
                           bool mono = false) {
  // The layer bits are 01, which means Layer III in the header, while LayerCode() reports the same
  // layer as 2.
  std::vector<uint8_t> f = {0xFF, static_cast<uint8_t>(0xE0 | (versionBits << 3) | (1 << 1)),
                            static_cast<uint8_t>((bitrateIndex << 4) | (rateIndex << 2) | (padding ? 2 : 0)),
                            static_cast<uint8_t>(mono ? 0xC0 : 0x00)};
  Mp3FrameHeader h;
  // EXPECT is used because the ASSERT macros cannot return from a function that yields a value.
  EXPECT_TRUE(DecodeMp3FrameHeader(f, h));
  // The size comes from the decoder under test, so the literal sizes in the tests are what pin it
  // down. A body of 0x11 holds no 0xFF and so cannot look like another header.
  f.resize(h.FrameSize(), 0x11);
  return f;
}

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& frame, int n) {
  std::vector<uint8_t> out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

struct RateCase {
  int versionBits, bitrateIndex, rateIndex;
  int sampleRate, bitRate, samplesPerFrame;
  uint32_t frameSize;
};

}  // namespace

TEST(Mp3Info, DecodesEveryVersionAndRateWithTheTrueDuration) {
  const RateCase cases[] = {
      {3, 9, 0, 44100, 128000, 1152, 417},  // MPEG-1 44.1 kHz 128 kbit/s
      {3, 9, 1, 48000, 128000, 1152, 384},
      {3, 9, 2, 32000, 128000, 1152, 576},  // 32 kHz MPEG-1 still has 1152 samples
      {2, 8, 0, 22050, 64000, 576, 208},    // MPEG-2 22.05 kHz
      {2, 8, 1, 24000, 64000, 576, 192},
      {2, 8, 2, 16000, 64000, 576, 288},
      {0, 4, 0, 11025, 32000, 576, 208},  // MPEG-2.5
      {0, 4, 1, 12000, 32000, 576, 192},
      {0, 4, 2, 8000, 32000, 576, 288},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.sampleRate);
    Mp3Info info;
    // A thousand frames make a wrong samples-per-frame value or rounding per frame visible: 1000 ×
    // 1152 samples at 44100 Hz last about 26122.4 ms.
    info.ReadBytes(Repeat(Frame(c.versionBits, c.bitrateIndex, c.rateIndex), 1000));
    ASSERT_EQ(info.FrameCount(), 1000u);
    EXPECT_EQ(info.SampleRate(), c.sampleRate);
    EXPECT_EQ(info.BitRate(), c.bitRate);
    EXPECT_EQ(info.SamplesPerFrame(), c.samplesPerFrame);
    EXPECT_EQ(info.FrameSize(0), c.frameSize);
    EXPECT_EQ(info.LayerCode(), 2);
    EXPECT_FALSE(info.FramesDiffer());
    EXPECT_DOUBLE_EQ(info.GetDurationMs(), 1000.0 * c.samplesPerFrame * 1000.0 / c.sampleRate);
  }
}

TEST(Mp3Info, PaddingAddsOneByteAndFramesAreKeptInOrder) {
  auto a = Frame(3, 9, 0, true);
  auto b = Frame(3, 9, 0, false);
  // Byte 4 is the first one after the header, so this marks the second frame without changing how
  // it decodes.
  b[4] = 0x22;
  auto bytes = a;
  bytes.insert(bytes.end(), b.begin(), b.end());
  Mp3Info info;
  info.ReadBytes(bytes);
  ASSERT_EQ(info.FrameCount(), 2u);
  EXPECT_EQ(info.FrameSize(0), 418u);
  EXPECT_EQ(info.FrameSize(1), 417u);
  EXPECT_EQ(info.Frame(1)[4], 0x22);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), info.Frame(0).begin()));
}

TEST(Mp3Info, SkipsJunkAndHeadersItCannotUse) {
  // The two trailing 0xFF bytes run into the next header, so false starts overlap real ones. The
  // good frame begins at byte 30 (6 + 6 × 4), which a scan from byte 0 in steps of four would
  // miss.
  std::vector<uint8_t> bytes = {'I', 'D', '3', 0, 0xFF, 0xFF};
  // Each entry differs from the usable header FF FB 90 00 in a single field, so each rejection
  // rule is tested by itself.
  const std::vector<std::vector<uint8_t>> bad = {
      {0xFF, 0xFB, 0x00, 0x00},  // bit-rate index 0 (free format)
      {0xFF, 0xFB, 0xF0, 0x00},  // bit-rate index 15
      {0xFF, 0xFD, 0x90, 0x00},  // Layer II
      {0xFF, 0xFF, 0x90, 0x00},  // Layer I
      {0xFF, 0xEB, 0x90, 0x00},  // reserved version
      {0xFF, 0xFB, 0x9C, 0x00},  // reserved rate index
  };
  for (const auto& h : bad) bytes.insert(bytes.end(), h.begin(), h.end());
  const auto good = Frame(3, 9, 0);
  bytes.insert(bytes.end(), good.begin(), good.end());
  Mp3Info info;
  info.ReadBytes(bytes);
  ASSERT_EQ(info.FrameCount(), 1u);
  EXPECT_EQ(info.Frame(0)[0], 0xFF);
  EXPECT_EQ(info.FrameSize(0), 417u);
}

TEST(Mp3Info, FlagsFramesThatDifferEvenFromMonoToStereo) {
  Mp3Info info;
  auto bytes = Frame(3, 9, 0, false, true);
  auto stereo = Frame(3, 9, 0);
  bytes.insert(bytes.end(), stereo.begin(), stereo.end());
  info.ReadBytes(bytes);
  EXPECT_TRUE(info.FramesDiffer());
  // With mixed input the getters give the second frame's values: stereo here, and 160000 rather
  // than 128000 below.
  EXPECT_EQ(info.Stereo(), 1);

  // Reading again must forget the earlier frames, or the difference found above would still be
  // reported.
  info.ReadBytes(Repeat(Frame(3, 9, 0, false, true), 3));
  EXPECT_FALSE(info.FramesDiffer());
  EXPECT_EQ(info.Stereo(), 0);

  auto vbr = Frame(3, 9, 0);
  auto other = Frame(3, 10, 0);
  vbr.insert(vbr.end(), other.begin(), other.end());
  info.ReadBytes(vbr);
  EXPECT_TRUE(info.FramesDiffer());
  EXPECT_EQ(info.BitRate(), 160000);
}

TEST(Mp3Info, LastFrameCutShortKeepsOnlyTheBytesThatAreThere) {
  auto bytes = Repeat(Frame(2, 8, 0), 2);
  // Two frames make 416 bytes and 316 remain; the second starts at 208, which leaves it 108. It
  // still counts as a frame, so callers must use its stored size and not the one its header
  // implies.
  bytes.resize(bytes.size() - 100);
  Mp3Info info;
  info.ReadBytes(bytes);
  ASSERT_EQ(info.FrameCount(), 2u);
  EXPECT_EQ(info.FrameSize(1), 208u - 100u);
  EXPECT_EQ(info.Frame(1).size(), 108u);
}

TEST(Mp3Info, EmptyMissingAndTinyFilesGiveAnEmptyScanner) {
  const std::string dir = fw_test::ScratchFolder().string();
  std::ofstream(dir + "/empty.mp3", std::ios::binary).close();
  // These are the first three bytes of a valid header, one short of the four needed to decode it.
  // The explicit length writes exactly these bytes.
  std::ofstream(dir + "/three.mp3", std::ios::binary).write("\xFF\xFB\x90", 3);
  for (const char* name : {"/empty.mp3", "/three.mp3", "/missing.mp3"}) {
    Mp3Info info(std::filesystem::path(dir + name).u16string());
    EXPECT_EQ(info.FrameCount(), 0u) << name;
    EXPECT_EQ(info.SamplesPerFrame(), 0);
    // An exact zero also rules out NaN from dividing by a missing sample rate.
    EXPECT_EQ(info.GetDurationMs(), 0.0);
  }
}

TEST(Mp3Info, ReadsAFileFromDisk) {
  const std::string path = fw_test::ScratchPath("frames.mp3");
  const auto bytes = Repeat(Frame(2, 8, 0), 383);
  // The temporary stream is closed at the end of this statement, so the data is on disk before the
  // scanner opens the file.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  Mp3Info info(std::filesystem::path(path).u16string());
  EXPECT_EQ(info.FrameCount(), 383u);
  EXPECT_EQ(info.SampleRate(), 22050);
  EXPECT_DOUBLE_EQ(info.GetDurationMs(), 383 * 576 * 1000.0 / 22050);
}

TEST(Mp3Info, BitrateTableClampsItsArguments) {
  // The first argument is a table index, 0 for MPEG-1 and 1 for MPEG-2, not the version bits of
  // the header. The second counts layers from 0, so 2 is Layer III.
  EXPECT_EQ(Mp3BitrateKbps(0, 2, 14), 320);
  EXPECT_EQ(Mp3BitrateKbps(1, 2, 14), 160);
  EXPECT_EQ(Mp3BitrateKbps(5, 9, 99), 0);    // clamped to index 15
  EXPECT_EQ(Mp3BitrateKbps(-1, -1, 1), 32);  // MPEG-1 Layer I index 1
}
