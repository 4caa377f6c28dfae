/*
 * Turns small GIFs into SWF movies and checks the result byte by byte. The helpers write a GIF to
 * a scratch file, read the movie back and cut it into tags, which the tests then count by code: 36
 * for a bitmap, 32 for its shape, 26 for its placement, 1 for a shown frame. The cutting relies on
 * an uncompressed movie with a header of fixed size.
 */
#include "converter/media/AnimatedGIF2SWF.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "converter/base/ConversionLog.h"
#include "converter/media/tests/MediaFixtures.h"
#include "converter/base/tests/TestFiles.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le16;
using platform::base::Le32;

using namespace fixtures;

namespace {

struct Tag {
  int code;
  Bytes body;
};

// The tags of an uncompressed movie with the fixed 21-byte header.
std::vector<Tag> Tags(const Bytes& swf) {
  std::vector<Tag> out;
  // 8 bytes of signature, version and length, 9 of stage rectangle, 2 of frame rate and 2 of frame
  // count.
  std::size_t p = 21;
  while (p + 2 <= swf.size()) {
    unsigned head = Le16(swf.data() + p);
    // The low six bits are the length and the upper ten the code; 0x3F means that a 32-bit length
    // follows. A head of 0x0040 is code 1 with no body.
    std::size_t len = head & 0x3F;
    p += 2;
    if (len == 0x3F)
      len = Le32(swf.data() + p), p += 4;
    out.push_back({static_cast<int>(head >> 6), Bytes(swf.begin() + p, swf.begin() + p + len)});
    p += len;
  }
  return out;
}

int Count(const std::vector<Tag>& tags, int code) {
  int n = 0;
  for (auto& t : tags) n += t.code == code;
  return n;
}

Bytes ReadBytes(const std::string& path) {
  std::string s = ReadAll(path);
  return Bytes(s.begin(), s.end());
}

std::string WriteGif(const std::string& name, const std::vector<const img::Image*>& frames,
                     const std::vector<int>& delays) {
  auto gif = img::EncodeGif(frames, delays);
  std::string path = Scratch(name);
  WriteAll(path, std::string(gif.begin(), gif.end()));
  return path;
}

}  // namespace

TEST(AnimatedGIF2SWF, DelaysBecomeRepeatedFrames) {
  struct {
    // Delays are in hundredths of a second and a frame at 25 per second lasts 4 of them: 10 is 2.5
    // frames and gives 3, 6 is 1.5 and gives 2. A delay of 0 still gives one frame.
    int delay, frames;
  } cases[] = {{10, 3}, {0, 1}, {1, 1}, {2, 1}, {6, 2}, {100, 25}};
  for (auto& c : cases) EXPECT_EQ(GifDelayToFrames(c.delay), c.frames) << c.delay;
}

TEST(AnimatedGIF2SWF, OneBitmapShapeAndPlacementPerFrame) {
  img::Image a = Filled(3, 2, 0xFFFF0000u, true), b = Filled(3, 2, 0xFF0000FFu, true);
  a.SetPixel(2, 1, 0);  // transparent
  std::string gif = WriteGif("anim.gif", {&a, &b, &a}, {10, 0, 250});
  std::string out = Scratch("anim.swf");
  ASSERT_TRUE(AnimatedGIF2SWF(gif.c_str(), out.c_str(), nullptr));
  Bytes swf = ReadBytes(out);
  // The header and the two bytes of the End tag; the checks below index into them.
  ASSERT_GE(swf.size(), 23u);
  EXPECT_EQ(std::string(swf.begin(), swf.begin() + 3), "FWS");
  EXPECT_EQ(swf[3], 6);
  EXPECT_EQ(swf[18], 25);                           // frame rate
  // Delay 10 gives 3, 0 gives 1, and 250 is 62.5 frames and gives 63: 67 in all, the number of
  // ShowFrame tags too.
  EXPECT_EQ(Le16(swf.data() + 19), 3 + 1 + 63);  // the repeat counts summed
  auto tags = Tags(swf);
  EXPECT_EQ(Count(tags, 36), 3);
  EXPECT_EQ(Count(tags, 32), 3);
  EXPECT_EQ(Count(tags, 26), 3);
  EXPECT_EQ(Count(tags, 1), 67);
  std::vector<int> placeFlags;
  for (auto& t : tags)
    if (t.code == 26) placeFlags.push_back(t.body[0]);
  // 0x02 places a character; 0x03 adds the move bit, so a later frame replaces the picture at its
  // depth.
  EXPECT_EQ(placeFlags, (std::vector<int>{0x02, 0x03, 0x03}));

  // The first bitmap: format 5, 3 x 2, premultiplied; the clear pixel is 0 0 0 0.
  const Bytes& bm = tags[0].body;
  ASSERT_EQ(tags[0].code, 36);
  EXPECT_EQ(bm[2], 5);
  EXPECT_EQ(Le16(bm.data() + 3), 3);
  Bytes px(3 * 2 * 4);
  uLongf n = px.size();
  // The pixels follow 7 bytes: id (2), format (1), width (2) and height (2).
  ASSERT_EQ(uncompress(px.data(), &n, bm.data() + 7, bm.size() - 7), Z_OK);
  EXPECT_EQ(Bytes(px.begin(), px.begin() + 4), Bytes({255, 254, 0, 0}));
  EXPECT_EQ(Bytes(px.end() - 4, px.end()), Bytes({0, 0, 0, 0}));
}

TEST(AnimatedGIF2SWF, SingleFrameGif) {
  img::Image a = Filled(2, 2, 0xFF00FF00u);
  std::string out = Scratch("single.swf");
  ASSERT_TRUE(AnimatedGIF2SWF(WriteGif("single.gif", {&a}, {0}).c_str(), out.c_str(), nullptr));
  auto tags = Tags(ReadBytes(out));
  EXPECT_EQ(Count(tags, 36), 1);
  EXPECT_EQ(Count(tags, 32), 1);
  EXPECT_EQ(Count(tags, 26), 1);
  EXPECT_EQ(Count(tags, 1), 1);
}

TEST(AnimatedGIF2SWF, UnreadableOrOversizedGifGivesFalse) {
  ConversionLog log(Scratch("gif.html"), ConversionLog::kOutputHtml, 3, 5, 5);
  std::string out = Scratch("never.swf");
  EXPECT_FALSE(AnimatedGIF2SWF(Scratch("missing.gif").c_str(), out.c_str(), &log));
  WriteAll(Scratch("junk.gif"), "GIF89a\x01");
  EXPECT_FALSE(AnimatedGIF2SWF(Scratch("junk.gif").c_str(), out.c_str(), &log));
  // Neither unreadable file counts as an error in the log; the false result alone reports it.
  EXPECT_EQ(log.GetErrorCount(), 0);
  img::Image wide = Filled(1700, 1, 0xFF000000u);  // 34000 twips: past the movie header
  EXPECT_FALSE(AnimatedGIF2SWF(WriteGif("wide.gif", {&wide}, {0}).c_str(), out.c_str(), &log));
  EXPECT_FALSE(FileExists(out));
  img::Image a = Filled(2, 2, 0xFF00FF00u);
  EXPECT_FALSE(
      AnimatedGIF2SWF(WriteGif("ok.gif", {&a}, {0}).c_str(), Scratch("no/such/dir/x.swf").c_str(), &log));
}

#include "converter/media/BLIPData.h"

TEST(AnimatedGIF2SWF, GifKeptInsideAPngPictureBecomesAMovie) {
  std::string dir = Scratch("pngwithgif");
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  img::Image a = Filled(4, 4, 0xFFFF0000u), b = Filled(4, 4, 0xFF00FF00u);
  auto gif = img::EncodeGif({&a, &b}, {20, 20});
  // The GIF does not start the chunk's data, so it has to be found behind these three bytes.
  Bytes chunk = {0, 0, 0};
  chunk.insert(chunk.end(), gif.begin(), gif.end());
  auto png = WithChunk(img::EncodePng(a), "msOG", chunk);
  BLIPData picture(png.data(), png.size(), kBlipPng);
  ASSERT_TRUE(picture.HasEmbeddedGif());
  std::string out = dir + "/picture_00001.swf";
  ASSERT_TRUE(AnimatedGIF2SWF(picture.GetEmbeddedGif(), out.c_str(), nullptr));
  auto tags = Tags(ReadBytes(out));
  EXPECT_EQ(Count(tags, 36), 2);
  // Each delay of 20 gives 5 frames.
  EXPECT_EQ(Count(tags, 1), 10);
}
