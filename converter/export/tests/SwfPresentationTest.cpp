#include "converter/export/SwfPresentation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "converter/base/WException.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A presentation whose slide export gives each slide with a non-zero
// master id one background colour tag, and records what is exported.
struct TestDeck {
  std::string out = fw_test::ScratchFolder().string();
  Presentation p;
  std::vector<int32_t> separately;

  TestDeck() { p.SetExportFolder(Utf8ToWide(out)); }
  void AddSlide(int32_t id, bool withTags, bool hidden = false) {
    SlidePersistRef ref;
    ref.slideId = id;
    Slide& s = *p.slides.Add(std::make_unique<NormalSlide>(ref, p.slides.Count(), nullptr));
    s.SetMasterId(withTags ? 1 : 0);
    if (hidden) {
      auto t = std::make_unique<SlideTransition>(std::span<const uint8_t>());
      t->transitionType = SlideTransition::kHidden;
      s.SetTransition(std::move(t));
    }
  }
  SlideMovieExports Exports() {
    return {[](Presentation&, Slide& s, List& tags) {
              if (s.GetMasterId())
                tags.Add(std::make_unique<SwfObjectItem>(
                    std::make_unique<SwfSetBackgroundColor>(SwfColor{uint8_t(s.GetId()), 2, 3, 255})));
            },
            [this](Presentation&, Slide& s) { separately.push_back(s.GetId()); }};
  }
};

std::string ExpectedMovie(uint8_t red, int width, int height) {
  SwfMovie movie;
  if (red) movie.AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor{red, 2, 3, 255}));
  movie.AddTag(std::make_unique<SwfShowFrame>());
  const std::string path = fw_test::ScratchPath("expected.swf");
  EXPECT_TRUE(movie.Save(path, width, height, 25, 6, 0, false));
  return ReadFile(path);
}

TEST(SwfPresentation, PublishWritesSlideMoviesMasterAndSlidesText) {
  TestDeck d;
  d.p.xScale = 0.75;
  d.AddSlide(40, true);
  d.AddSlide(41, false);  // no tags: no movie, still listed
  d.AddSlide(42, true, true);
  SwfPresentation test(d.p, d.Exports());
  EXPECT_EQ(test.Slides()[2]->number, 42);
  test.Publish();
  test.PublishSeparately();

  EXPECT_EQ(ReadFile(d.out + "/slides.txt"),
            "slideCount=3&slide0Url=slide_000.swf&slide1Url=slide_001.swf&slide2Url=slide_002.swf&done=true");
  EXPECT_EQ(ReadFile(d.out + "/slide_000.swf"), ExpectedMovie(40, 22026, 12400));
  EXPECT_FALSE(fs::exists(d.out + "/slide_001.swf"));
  // Hidden slides are published and listed, but not exported separately.
  EXPECT_EQ(ReadFile(d.out + "/slide_002.swf"), ExpectedMovie(42, 22026, 12400));
  EXPECT_EQ(d.separately, (std::vector<int32_t>{40, 41}));
  EXPECT_EQ(ReadFile(d.out + "/master_slide.swf"), ExpectedMovie(0, 16520, 12400));
}

TEST(SwfPresentation, NoSlidesAndZeroScale) {
  TestDeck d;
  d.p.yScale = 0;  // keeps the stage height rather than dividing by zero
  SwfPresentation empty(d.p, d.Exports());
  empty.Publish();
  EXPECT_EQ(ReadFile(d.out + "/slides.txt"), "slideCount=0&done=true");
  EXPECT_TRUE(fs::exists(d.out + "/master_slide.swf"));
  d.AddSlide(7, true);
  SwfPresentation one(d.p, d.Exports());
  one.Publish();
  EXPECT_EQ(ReadFile(d.out + "/slide_000.swf"), ExpectedMovie(7, 16520, 12400));
}

TEST(SwfPresentation, SlidesTextHasNoSizeLimit) {
  const std::string text = SwfPresentation::SlidesText(12000);
  EXPECT_EQ(text.rfind("slideCount=12000&slide0Url=slide_000.swf&", 0), 0u);
  const std::string tail = "&slide11999Url=slide_11999.swf&done=true";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_GT(text.size(), 262144u);
}

TEST(SwfPresentation, FailuresNameTheirOperation) {
  TestDeck d;
  d.AddSlide(1, true);
  SlideMovieExports failing = d.Exports();
  failing.whole = [](Presentation&, Slide&, List&) { throw std::runtime_error("boom"); };
  try {
    SwfPresentation test(d.p, failing);
    FAIL() << "no exception";
  } catch (const WException& e) {
    EXPECT_EQ(e.GetMessage(), "System error occurred!");
    EXPECT_EQ(e.GetStack(), "SwfPresentation::SwfPresentation->SwfSlide::SwfSlide");
  }
  // An export folder that does not exist: the slide movie cannot be saved.
  d.p.SetExportFolder(Utf8ToWide(d.out + "/missing"));
  SwfPresentation test(d.p, d.Exports());
  try {
    test.Publish();
    FAIL() << "no exception";
  } catch (const WException& e) {
    EXPECT_EQ(e.GetStack(), "SwfPresentation::Publish->SwfSlide::Publish->SwfMovie::Save");
  }
}

}  // namespace
