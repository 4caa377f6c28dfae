/*
 * Checks the movie export against real files in a scratch folder, first on hand-built
 * presentations with stub slide exports, then on a binary deck that is built in memory and
 * imported. Constructing a SwfPresentation already runs the whole-slide export and collects each
 * slide's tags; Publish then writes the movies and slides.txt, and PublishSeparately calls the
 * per-slide export. Movies are compared byte for byte with ones saved through SwfMovie directly,
 * so tag order, stage size and save settings all count. Failures are checked through the call path
 * gathered in the WException.
 */
#include "converter/export/SwfPresentation.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "converter/base/WException.h"
#include "converter/export/PresentationModel.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/reader/tests/PptBuilder.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/Settings.h"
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
    // The index argument is evaluated before Add runs, so the first slide gets 0 and each later
    // one the position it is about to take.
    Slide& s = *p.slides.Add(std::make_unique<NormalSlide>(ref, p.slides.Count(), nullptr));
    s.SetMasterId(withTags ? 1 : 0);
    if (hidden) {
      auto t = std::make_unique<SlideTransition>(std::span<const uint8_t>());
      t->transitionType = SlideTransition::kHidden;
      s.SetTransition(std::move(t));
    }
  }
  // The second callback captures this, so the deck must outlive any SwfPresentation that uses
  // these exports.
  SlideMovieExports Exports() {
    return {[](Presentation&, Slide& s, List& tags) {
              // The master id serves only as a switch here. The slide id becomes the red
              // component, so ids must stay within 1..255 to tell the movies apart: slide 40
              // yields the colour 40, 2, 3.
              if (s.GetMasterId())
                tags.Add(std::make_unique<SwfObjectItem>(
                    std::make_unique<SwfSetBackgroundColor>(SwfColor{uint8_t(s.GetId()), 2, 3, 255})));
            },
            [this](Presentation&, Slide& s) { separately.push_back(s.GetId()); }};
  }
};

std::string ExpectedMovie(uint8_t red, int width, int height) {
  SwfMovie movie;
  // Red 0 stands for a movie without tags of its own, just the closing frame, which is what the
  // master movie is expected to hold.
  if (red) movie.AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor{red, 2, 3, 255}));
  movie.AddTag(std::make_unique<SwfShowFrame>());
  const std::string path = fw_test::ScratchPath("expected.swf");
  EXPECT_TRUE(movie.Save(path, width, height, 25, 6, 0, false));
  return ReadFile(path);
}

TEST(SwfPresentation, PublishWritesSlideMoviesMasterAndSlidesText) {
  TestDeck d;
  // Only the width is scaled: 16520 / 0.75 = 22026.67, cut to 22026, while the height stays 12400.
  // The master movie keeps 16520 x 12400 regardless.
  d.p.xScale = 0.75;
  d.AddSlide(40, true);
  d.AddSlide(41, false);  // no tags: no movie, still listed
  d.AddSlide(42, true, true);
  SwfPresentation test(d.p, d.Exports());
  // The number is the slide's id, not its position in the list.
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
  // Tags are collected on construction, so the slide added after the first object was made needs a
  // new one. The zero yScale still applies.
  SwfPresentation one(d.p, d.Exports());
  one.Publish();
  EXPECT_EQ(ReadFile(d.out + "/slide_000.swf"), ExpectedMovie(7, 16520, 12400));
}

TEST(SwfPresentation, SlidesTextHasNoSizeLimit) {
  // File numbers are padded to at least three digits and then grow. The four-digit entries take
  // 9000 x 28 characters and the five-digit ones 2000 x 30, together 312000, which already exceeds
  // the bound below.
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
  // A plain standard exception must come out as a WException with the general message, its stack
  // naming the outer operation first.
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
  // Construction stays outside the try block because it writes no files; the missing folder
  // matters only once Publish saves. Each caller puts its own name in front of the stack on the
  // way out.
  SwfPresentation test(d.p, d.Exports());
  try {
    test.Publish();
    FAIL() << "no exception";
  } catch (const WException& e) {
    EXPECT_EQ(e.GetStack(), "SwfPresentation::Publish->SwfSlide::Publish->SwfMovie::Save");
  }
}

}  // namespace

namespace {

using namespace pptfix;

// Three slides, the second hidden in the slide show.
Bytes ThreeSlidesSecondHidden() {
  Edit e;
  Bytes list;
  for (uint32_t i = 0; i < 3; ++i) {
    // Persist ids 2, 3 and 4 must match the object keys given to the slides below, since the list
    // refers to them by these numbers.
    Bytes p = SlidePersist(2 + i, 256 + i);
    list.insert(list.end(), p.begin(), p.end());
  }
  e.objects[1] = Document({Rec(0x0FF0, list, 0, 0xF)});
  const char16_t* titles[] = {u"One", u"Two", u"Three"};
  for (uint32_t i = 0; i < 3; ++i) {
    Bytes slide = SlideWithText(0, titles[i]);
    Bytes info = Rec(0x03F9, U32s({0, 0, i == 1 ? 0x40000u : 0u, 0}));
    // The 8-byte record header is dropped and the body wrapped again, so the appended info record
    // lies inside the slide container and the new header's length covers it.
    Bytes body(slide.begin() + 8, slide.end());
    body.insert(body.end(), info.begin(), info.end());
    e.objects[2 + i] = Rec(0x03EE, body, 0, 0xF);
  }
  return BuildFile(BuildDocument({e}));
}

// The run's steps on an imported deck, with an empty settings home: the
// test output type and presentation.xml with its slide files.
TEST(PresentationModelOutput, TestOutputAndPresentationXmlOfAnImportedDeck) {
  const std::string folder = fw_test::ScratchFolder().string();
  setenv("FENWRIGHT_HOME", (folder + "/home").c_str(), 1);
  // Cached settings are dropped after the variable is set, so that values read under another home
  // don't leak into this run. The end of the test does the same in reverse.
  ResetSettingsCaches();
  const Bytes bytes = ThreeSlidesSecondHidden();
  // The temporary stream closes at the end of this statement, so the deck is completely on disk
  // before Import reads it.
  std::ofstream(folder + "/deck.ppt", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  PresentationModel model;
  ASSERT_TRUE(model.Import(folder + "/deck.ppt", folder + "/out"));
  model.PublishTest();
  EXPECT_EQ(ReadFile(folder + "/out/slides.txt"),
            "slideCount=3&slide0Url=slide_000.swf&slide1Url=slide_001.swf&slide2Url=slide_002.swf&done=true");
  EXPECT_TRUE(fs::exists(folder + "/out/master_slide.swf"));
  for (const char* movie : {"slide_000.swf", "slide_001.swf", "slide_002.swf"})
    EXPECT_TRUE(fs::exists(folder + "/out/" + movie)) << movie;
  model.WritePresentationXml();
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.LoadFile((folder + "/out/presentation.xml").c_str()), tinyxml2::XML_SUCCESS);
  std::vector<std::string> titles;
  for (auto* s = doc.RootElement()->FirstChildElement("slides")->FirstChildElement(); s;
       s = s->NextSiblingElement())
    titles.push_back(s->FirstChildElement("title")->GetText());
  // The hidden slide is left out here and the numbering closes up, so "Three" becomes 2 and there
  // is no slide_3.xml. The test output above still lists and writes all three.
  EXPECT_EQ(titles, (std::vector<std::string>{"1. One", "2. Three"}));
  EXPECT_TRUE(fs::exists(folder + "/out/slide_2.xml"));
  EXPECT_FALSE(fs::exists(folder + "/out/slide_3.xml"));
  unsetenv("FENWRIGHT_HOME");
  ResetSettingsCaches();
}

}  // namespace
