#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfStream.h"
#include "converter/timeline/FrameSequenceBuilder.h"
#include "converter/timeline/InstanceInfo.h"
#include "converter/timeline/SlideAnimation.h"
#include "converter/timeline/TimelineFrame.h"
#include "platform/fs/tests/TestScratch.h"

namespace {

std::vector<int32_t> Alphas(const CxformSequence& s) {
  std::vector<int32_t> out;
  for (const SwfCxform& c : s) out.push_back(c.mult[3]);
  return out;
}

SwfCxform Alpha(int32_t a) { return SwfCxform(true, true, 256, 256, 256, a, 0, 0, 0, 0); }

TEST(FrameSequences, InterpolateFramesAndOrder) {
  const FrameSequenceBuilder b(25.0);
  struct Case {
    double seconds;
    uint8_t flags;
    std::vector<int32_t> alphas;
  };
  for (const Case& c : {
           Case{0.0, 1, {0}},  // one element: the first frame when asked for, else the last
           Case{0.0, 2, {256}},
           Case{0.0, 0, {256}},
           Case{0.08, 3, {0, 128, 256}},  // halves round up
           Case{0.08, 0, {128}},
           Case{0.16, 3, {0, 64, 128, 192, 256}},
           Case{0.16, 7, {256, 192, 128, 64, 0}},  // reversed: the last frame first, the first frame last
           Case{0.16, 5, {192, 128, 64, 0}},
       }) {
    EXPECT_EQ(Alphas(b.Interpolate(c.seconds, Alpha(0), Alpha(256), c.flags)), c.alphas)
        << c.seconds << " " << int(c.flags);
  }
}

TEST(FrameSequences, InterpolateKeepsAbsentTerms) {
  const FrameSequenceBuilder b(25.0);
  const SwfCxform from(false, true, 0, 0, 0, 0, 9, 9, 9, 9);
  const SwfCxform to(false, true, 256, 256, 256, 256, 50, 50, 50, 50);
  const CxformSequence s = b.Interpolate(0.08, from, to, 3);
  ASSERT_EQ(s.Size(), 3u);
  EXPECT_FALSE(s[1].hasAdd);
  EXPECT_EQ(s[1].add[0], 0);
  EXPECT_EQ(s[1].mult[0], 128);
  const SwfCxform addOnly(true, false, 0, 0, 0, 0, 10, 20, 30, 40);
  const CxformSequence t = b.Interpolate(0.08, SwfCxform(), addOnly, 3);
  EXPECT_TRUE(t[1].hasAdd);
  EXPECT_FALSE(t[1].hasMult);
  EXPECT_EQ(t[1].add[3], 20);
  EXPECT_EQ(t[1].mult[3], 256);
}

// The frames between the two ends are written as their values say: a
// fade's middle frames, and the still frames of an appear, keep their
// terms in the movie instead of losing all but one bit of each.
TEST(FrameSequences, InterpolatedTransformsAreWrittenWithTheirValues) {
  const FrameSequenceBuilder b(25.0);
  auto bytes = [](const SwfCxform& c) {
    SwfStream out;
    c.Write(out);
    return out.ToBytes();
  };
  for (const CxformSequence& s : {b.Interpolate(0.2, Alpha(0), Alpha(256), 3),
                                  b.Interpolate(0.2, IdentityCxform(), IdentityCxform(), 1),
                                  b.Interpolate(0.2, SwfCxform(), SwfCxform(true, false, 0, 0, 0, 0, 200, 0, 0, 0), 3)}) {
    ASSERT_GE(s.Size(), 3u);
    for (const SwfCxform& c : s)
      if (c.hasAdd || c.hasMult)
        EXPECT_EQ(bytes(c), bytes(SwfCxform(c.hasAdd, c.hasMult, c.mult[0], c.mult[1], c.mult[2], c.mult[3],
                                            c.add[0], c.add[1], c.add[2], c.add[3])));
  }
}

TEST(FrameSequences, WindowsAndHiding) {
  const FrameSequenceBuilder b(25.0);
  // 0.2 s: 6 frames; a window of 2 is centred at frames 2 to 4.
  EXPECT_EQ(Alphas(b.VisibleWindow(0.2, 2)), (std::vector<int32_t>{0, 256, 256, 256, 0, 0}));
  // A window as long as the duration or longer shows every frame.
  EXPECT_EQ(Alphas(b.VisibleWindow(0.2, 6)), std::vector<int32_t>(6, 256));
  EXPECT_EQ(Alphas(b.VisibleWindow(0.2, 18)), std::vector<int32_t>(6, 256));
  EXPECT_EQ(Alphas(b.VisibleThenHidden(0.0)), (std::vector<int32_t>{256, 0}));
  EXPECT_EQ(Alphas(b.VisibleThenHidden(0.1)), (std::vector<int32_t>{256, 256, 256, 256, 0}));
  const CxformSequence r = FrameSequenceBuilder::Reverse(b.Interpolate(0.16, Alpha(0), Alpha(256), 3));
  EXPECT_EQ(Alphas(r), (std::vector<int32_t>{256, 192, 128, 64, 0}));
}

// A duration from a damaged file never asks for more frames than a movie
// can hold, nor for none.
TEST(FrameSequences, FrameCountIsBounded) {
  const FrameSequenceBuilder b(25.0);
  EXPECT_EQ(b.FrameCount(1.0), 26);
  EXPECT_EQ(b.FrameCount(-5.0), 1);
  EXPECT_EQ(b.FrameCount(std::numeric_limits<double>::quiet_NaN()), 1);
  EXPECT_EQ(b.FrameCount(1e300), FrameSequenceBuilder::kMaxFrames);
  EXPECT_EQ(b.VisibleThenHidden(1e12).Size(), size_t(FrameSequenceBuilder::kMaxFrames) + 1);
}

TEST(FrameSequences, OldEffectDurations) {
  struct Case {
    uint32_t effect, direction;
    int32_t ms;
  };
  for (const Case& c :
       {Case{0, 0, 500},    Case{2, 9, 500},    Case{13, 200, 500}, Case{1, 0, 0},    Case{4, 0, 0},
        Case{6, 0, 0},      Case{7, 0, 0},      Case{15, 0, 0},     Case{255, 0, 0},  Case{12, 12, 5000},
        Case{12, 15, 5000}, Case{12, 27, 5000}, Case{12, 28, 1000}, Case{12, 0, 500}, Case{12, 16, 500},
        Case{12, 29, 0},    Case{14, 0, 90},    Case{14, 1, 500},   Case{14, 2, 975}, Case{14, 3, 0}})
    EXPECT_EQ(GetEffectDurationMs(c.effect, c.direction), c.ms) << c.effect << "/" << c.direction;
}

TEST(FrameSequences, FrameCountOfMovieFiles) {
  EXPECT_EQ(ReadSwfFrameCount(fw_test::ScratchPath("missing.swf")), 0);
  for (bool compress : {false, true}) {
    SwfMovie movie;
    for (int i = 0; i < 300; ++i) movie.AddTag(std::make_unique<SwfShowFrame>());
    const std::string path = fw_test::ScratchPath(compress ? "c.swf" : "p.swf");
    ASSERT_TRUE(movie.Save(path, 16520, 12400, 25, 6, 0, compress)) << movie.SaveError();
    EXPECT_EQ(ReadSwfFrameCount(path), 300) << compress;
  }
  // Frame count at bytes 19 and 20 of a stage with 16-bit fields.
  std::vector<unsigned char> bytes(21, 0);
  bytes[0] = 'F', bytes[1] = 'W', bytes[2] = 'S', bytes[8] = 16 << 3;
  bytes[19] = 0x34, bytes[20] = 0x12;
  const std::string handmade = fw_test::ScratchPath("h.swf");
  std::ofstream(handmade, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 21);
  EXPECT_EQ(ReadSwfFrameCount(handmade), 0x1234);
  // A file that ends before its frame count has none.
  std::ofstream(handmade, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 20);
  EXPECT_EQ(ReadSwfFrameCount(handmade), 0);
  std::ofstream(handmade, std::ios::binary).write("CWS\x06\xff\xff\x00\x00garbage", 15);
  EXPECT_EQ(ReadSwfFrameCount(handmade), 0);
}

TEST(FrameModel, NewRecordsAndConstants) {
  TimelineFrame f;
  EXPECT_TRUE(f.placements.empty() && f.masks.empty() && f.definitions.empty() && f.objects.empty());
  EXPECT_FALSE(f.stop);
  MaskEffect m;
  EXPECT_EQ(m.objectNumber, 0);
  EXPECT_TRUE(m.name.empty());
  EXPECT_EQ(m.durationFrames, 0);
  m.SetName(std::string(300, 'x'));
  EXPECT_EQ(m.name.size(), MaskEffect::kMaxName);
  const SwfCxform& i = IdentityCxform();
  const SwfCxform& t = TransparentCxform();
  EXPECT_TRUE(i.hasAdd && i.hasMult && t.hasAdd && t.hasMult);
  EXPECT_EQ(i.mult[3], 256);
  EXPECT_EQ(t.mult[3], 0);
  EXPECT_EQ(t.mult[0], 256);
}

// The slide owns its timeline, instances and media: frames borrow the
// media, instances and media point at each other, and everything goes once
// with the slide (the sanitizer build checks the frees).
TEST(FrameModel, SlideOwnsTimelineInstancesAndMedia) {
  SlidePersistRef ref;
  auto slide = std::make_unique<NormalSlide>(ref, 0, nullptr);
  auto info = std::make_unique<InstanceInfo>(SwfRect{});
  info->name = "x";
  info->cxform = std::make_unique<SwfCxform>(TransparentCxform());
  InstanceInfo* holder = AddInstance(*slide, std::move(info));
  InteractiveObjectInfo* media = AddMedia(*slide, std::make_unique<InteractiveObjectInfo>(), holder);
  EXPECT_EQ(holder->child, media);
  EXPECT_EQ(media->instance, holder);
  auto part = std::make_unique<TimelinePart>();
  part->frames.push_back(BuildPlacementFrame(*slide, Presentation()));
  part->frames.back()->masks.push_back(std::make_unique<MaskEffect>());
  part->frames.back()->objects.push_back(media);
  slide->timeline.push_back(MakeExportOwned(std::move(part)));
  EXPECT_EQ(slide->timeline.front()->frames.front()->placements.size(), 1u);
  slide.reset();
}

}  // namespace
