#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/Progress.h"
#include "converter/export/MasterPublishing.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Multimedia.h"
#include "converter/reader/Picture.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

namespace {

namespace fs = std::filesystem;

struct Deck {
  Deck() : log(fw_test::ScratchPath("log.html"), ConversionLog::kOutputHtml, 0, 9, 9) {
    p.SetLog(&log);
    p.SetExportFolder(Utf8ToWide(fw_test::ScratchPath("out")));
  }
  Slide& AddSlide(List& list, int32_t id, bool master, bool title = false) {
    SlidePersistRef ref;
    ref.slideId = id;
    std::unique_ptr<Slide> s;
    if (master)
      s = std::make_unique<MasterSlide>(ref, title, nullptr);
    else
      s = std::make_unique<NormalSlide>(ref, 0, nullptr);
    return *list.Add(std::move(s));
  }
  const Picture::ExportState& AddPicture() {
    return p.pictures
        .Add(std::make_unique<Picture>(std::span<const uint8_t>(), 0x6E0, std::vector<uint8_t>{}))
        ->GetExportState();
  }
  ConversionLog log;
  Presentation p;
};

// A picture frame of the picture at the place, width x height master units
// (36 units are 5 pixels), with the given properties.
std::unique_ptr<Shape> PictureFrame(uint32_t place, int32_t width, int32_t height,
                                    std::vector<std::pair<uint16_t, uint32_t>> props = {}) {
  auto s = std::make_unique<Shape>(place * 100 + uint32_t(width), Shape::kHasAnchorFlag, 75);
  s->SetPropertyTable(std::make_unique<HashTable>());
  s->SetProperty(Shape::kPictureProperty, place);
  for (auto [k, v] : props) s->SetProperty(k, v);
  s->SetBounds({100, 100, 100 + width, 100 + height});
  return s;
}

// Every picture is sized for the largest full (uncropped) size at which a
// visible shape of any slide, main master or title master shows it, inside
// groups too; the size never drops below 3 pixels. Crops that leave nothing
// of a picture give it no size and a warning.
TEST(PresentationExport, PicturesTakeTheLargestSizeAShapeShowsThemAt) {
  Deck d;
  const Picture::ExportState& shared = d.AddPicture();
  const Picture::ExportState& cropped = d.AddPicture();
  const Picture::ExportState& nothingLeft = d.AddPicture();
  Slide& slide = d.AddSlide(d.p.slides, 256, false);
  Slide& master = d.AddSlide(d.p.mainMasters, 1, true);
  Slide& title = d.AddSlide(d.p.titleMasters, 2, true, true);

  slide.GetShapes().Add(PictureFrame(1, 720, 360));  // 100 x 50 pixels
  Shape* hidden = slide.GetShapes().Add(PictureFrame(1, 3600, 3600));
  hidden->SetIsHidden();
  master.GetShapes().Add(PictureFrame(1, 1800, 144));  // 250 pixels wide
  auto group = std::make_unique<GroupShape>(50, Shape::kGroupFlag, 0);
  group->GetChildren()->Add(PictureFrame(1, 1296, 72));  // 180 pixels wide
  title.GetShapes().Add(std::move(group));
  // A quarter cropped on the left and on the right: 100 pixels shown of a
  // 200 pixel picture; 2 pixels high.
  slide.GetShapes().Add(PictureFrame(2, 720, 14, {{258, 0x4000}, {259, 0x4000}}));
  master.GetShapes().Add(PictureFrame(3, 720, 720, {{258, 0x8000}, {259, 0x8000}}));
  title.GetShapes().Add(std::make_unique<Shape>(60, 0, 1));  // no picture

  SetOptimumPicsWH(d.p);
  EXPECT_EQ(shared.optimumWidth, 250);
  EXPECT_EQ(shared.optimumHeight, 50);
  EXPECT_EQ(cropped.optimumWidth, 200);
  EXPECT_EQ(cropped.optimumHeight, 3);
  EXPECT_EQ(nothingLeft.optimumWidth, 0);
  EXPECT_EQ(nothingLeft.optimumHeight, 0);
  ASSERT_EQ(d.log.GetWarnings().size(), 1u);
  EXPECT_EQ(
      d.log.GetWarnings()[0],
      "<attribute name=\"Picture\" value=\"The crops of shape 1020 leave nothing of picture 3 to show\"/>");
}

// The progress lines of the video report, read back from a stream.
class VideoReport : public ::testing::Test {
protected:
  void SetUp() override {
    stream_ = std::tmpfile();
    ASSERT_NE(stream_, nullptr);
    SetProgressStream(stream_);
  }
  void TearDown() override {
    SetProgressStream(nullptr);
    std::fclose(stream_);
  }
  std::string Lines() {
    std::string out;
    std::rewind(stream_);
    char buf[256];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, stream_)) > 0;) out.append(buf, n);
    return out;
  }
  std::FILE* stream_ = nullptr;
};

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

TEST_F(VideoReport, NoMultimediaWritesNothingAndEntriesWithoutVideosCountNone) {
  Deck d;
  ExportVideos2SWF(d.p);
  EXPECT_EQ(Lines(), "");
  d.p.multimedia.Add(std::make_unique<Multimedia>(3, 100, 7, 0));
  ExportVideos2SWF(d.p);
  EXPECT_EQ(Lines(), ":wstart:converter:numofvideos:0:wend:\n");
  for (const Multimedia* m : d.p.multimedia.Items<Multimedia>()) EXPECT_EQ(m->GetKind(), Multimedia::kSound);
  EXPECT_TRUE(d.log.GetWarnings().empty());
}

// A linked video is looked for by its file name alone: in the folder the
// deck names (beside the presentation when relative), the presentation's
// folder and its externalTemp, external and converted folders; a folder of
// the name does not count. Found or not, it is reported and not converted.
TEST_F(VideoReport, LinkedVideosAreFoundByNameAndReportedUnsupported) {
  Deck d;
  const fs::path folder = fw_test::ScratchFolder() / "talk";
  d.p.SetFileName(Utf8ToWide((folder / "talk.ppt").string()));
  Touch(folder / "clip.avi");
  Touch(folder / "media" / "inner.mpg");
  Touch(folder / "converted" / "late.wmv");
  fs::create_directories(folder / "dir.avi");
  const std::u16string linked[] = {u"C:\\Videos\\clip.avi", u"media\\inner.mpg", u"D:/x/late.wmv",
                                   u"C:\\gone.avi", u"C:\\dir.avi"};
  for (uint32_t i = 0; i < 5; ++i) d.p.multimedia.Add(std::make_unique<Multimedia>(linked[i], 10 + i, 0));
  d.p.multimedia.Add(std::make_unique<Multimedia>(3, 100, 7, 0));

  ExportVideos2SWF(d.p);
  std::string expected = ":wstart:converter:numofvideos:5:wend:\n";
  for (int i = 0; i < 5; ++i) expected += ":wstart:converter:nextvideo:wend:\n";
  EXPECT_EQ(Lines(), expected);
  const std::vector<std::string> warnings = {
      R"(<attribute name="Video" value="Unsupported file type for file: C:\Videos\clip.avi"/>)",
      R"(<attribute name="Video" value="Unsupported file type for file: media\inner.mpg"/>)",
      R"(<attribute name="Video" value="Unsupported file type for file: D:/x/late.wmv"/>)",
      R"(<attribute name="Video" value="File not found: gone.avi"/>)",
      R"(<attribute name="Video" value="File not found: dir.avi"/>)"};
  EXPECT_EQ(d.log.GetWarnings(), warnings);
  std::vector<Multimedia::Kind> kinds;
  for (const Multimedia* m : d.p.multimedia.Items<Multimedia>()) kinds.push_back(m->GetKind());
  std::vector<Multimedia::Kind> reported(5, Multimedia::kNone);
  reported.push_back(Multimedia::kSound);
  EXPECT_EQ(kinds, reported);
  EXPECT_EQ(d.log.GetStatistics()->totalVideos, 5);
  EXPECT_FALSE(fs::exists(fw_test::ScratchPath("out")));  // no movie
}

}  // namespace
