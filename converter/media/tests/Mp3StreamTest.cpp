/*
 * Feeds MP3 frames built in memory to Mp3Stream and checks how it deals them out in blocks, one
 * for each movie frame. The stream keeps its position between calls: NextBlock moves it on until
 * IsFinished turns true, so the order of calls decides what a block holds. The tests also cover
 * the stream head and which sample rates SWF can carry.
 */
#include "converter/media/Mp3Stream.h"

#include <gtest/gtest.h>

#include "platform/fs/tests/TestScratch.h"

namespace {

// n frames of the given version bits / bit-rate index / rate index; each
// frame's 5th byte holds its number so blocks can be checked.
Mp3Info Frames(int n, int versionBits, int bitrateIndex, int rateIndex, bool mono) {
  // The header is sync bits, version and layer III, then bit rate and sample rate, then the
  // channel mode. Frames(40, 3, 9, 0, false) gives FF FA 90 00.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < n; ++i) {
    std::vector<uint8_t> f = {0xFF, static_cast<uint8_t>(0xE2 | (versionBits << 3)),
                              static_cast<uint8_t>((bitrateIndex << 4) | (rateIndex << 2)),
                              static_cast<uint8_t>(mono ? 0xC0 : 0)};
    Mp3FrameHeader h;
    EXPECT_TRUE(DecodeMp3FrameHeader(f, h));
    // The frame is padded to the size its own header states, so the next header lies where a
    // parser looks for it. The number goes in after that, as only four bytes existed before.
    f.resize(h.FrameSize(), 0);
    f[4] = static_cast<uint8_t>(i);
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  Mp3Info info;
  info.ReadBytes(bytes);
  return info;
}

}  // namespace

TEST(Mp3Stream, BlocksFollowTheTimelineAt44100Stereo) {
  Mp3Stream stream(Frames(40, 3, 9, 0, false));
  const auto head = stream.StreamHead(1764);
  // Rate code 3 in the upper bits, 2 for 16-bit samples and 1 for stereo make 15.
  EXPECT_EQ(head.playback, 3 * 4 + 2 + 1);
  EXPECT_EQ(head.streamRate, 3);
  EXPECT_EQ(head.type, 1);
  EXPECT_EQ(head.sampleCount, 1764);
  EXPECT_EQ(head.latencySeek, 0);

  // 1764 samples are one movie frame at 25 a second. By the end of block 2, 3528 samples are due
  // and three MP3 frames (3456) fit; one is already out, so it takes two. Its seek is its start
  // less the samples sent before: 1764 - 1152 = 612. Block 3 gives 3528 - 3456 = 72.
  const int frames[] = {1, 2, 1, 2, 1, 2};
  const int seeks[] = {0, 612, 72, 684, 144, 756};
  int next = 0;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const auto block = stream.NextBlock(1764);
    EXPECT_EQ(block.sampleCount, frames[i] * 1152);
    EXPECT_EQ(block.seekSamples, seeks[i]);
    ASSERT_EQ(block.data.size(), static_cast<size_t>(frames[i]) * 417);
    EXPECT_EQ(block.data[4], next);  // frames in order, none skipped
    next += frames[i];
  }
}

TEST(Mp3Stream, MonoMpeg2HeadAndBlocks) {
  Mp3Stream stream(Frames(5, 2, 8, 0, true));
  // Code 2 for 22050 Hz gives 8, 16-bit adds 2 and mono adds nothing. An MPEG-2 frame holds 576
  // samples, hence the divisor below.
  EXPECT_EQ(stream.StreamHead(882).playback, 0x0A);
  EXPECT_TRUE(stream.IsSwfRate());
  std::vector<int> taken;
  while (!stream.IsFinished()) taken.push_back(stream.NextBlock(882).sampleCount / 576);
  EXPECT_EQ(taken, (std::vector<int>{1, 2, 1, 1}));  // the last block takes what is left
}

TEST(Mp3Stream, StopsAfterTheLastFrame) {
  // The first block takes one frame; the second has room for two but gets the one that remains.
  Mp3Stream stream(Frames(2, 3, 9, 0, false));
  stream.NextBlock(1764);
  EXPECT_FALSE(stream.IsFinished());
  stream.NextBlock(1764);
  EXPECT_TRUE(stream.IsFinished());
}

TEST(Mp3Stream, SwfRatesAndRateCodes) {
  EXPECT_FALSE(Mp3Stream(Frames(1, 3, 9, 1, false)).IsSwfRate());  // 48 kHz
  EXPECT_FALSE(Mp3Stream(Frames(1, 3, 9, 2, false)).IsSwfRate());  // 32 kHz
  EXPECT_TRUE(Mp3Stream(Frames(1, 0, 4, 0, false)).IsSwfRate());   // 11.025 kHz
  EXPECT_FALSE(Mp3Stream(fw_test::ScratchPath("none.mp3")).IsSwfRate());
  // A rate between two steps takes the code of the lower one: 22049 gives 1 and 32000 gives 2.
  const std::pair<int, int> codes[] = {{5512, 0},  {11024, 0}, {11025, 1}, {22049, 1},
                                       {22050, 2}, {32000, 2}, {44100, 3}, {48000, 3}};
  for (auto [rate, code] : codes) EXPECT_EQ(SwfSoundRateCode(rate), code) << rate;
}
