#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/export/MasterPublishing.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/tests/SwfTagReader.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

namespace {

using swfread::Bytes;

constexpr int kShowFrame = 1, kPlaceObject2 = 26, kDefineSprite = 39;

// A saved movie: its stage in twips, frame count and top-level tags.
struct Movie {
  int width = 0, height = 0, frames = 0;
  std::vector<std::pair<int, Bytes>> tags;
};

Movie ReadMovie(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(b.size(), 12u) << path;
  if (b.size() < 12) return {};
  EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "FWS");
  swfread::BitReader r(b, 8);
  const int bits = int(r.UB(5));
  const int xmin = r.SB(bits), xmax = r.SB(bits), ymin = r.SB(bits), ymax = r.SB(bits);
  r.Align();
  r.U16();  // frame rate
  Movie m;
  m.width = xmax - xmin, m.height = ymax - ymin;
  m.frames = int(r.U16());
  m.tags = swfread::SplitTags(b, r.Pos());
  if (!m.tags.empty() && m.tags.back().first == 0) m.tags.pop_back();
  return m;
}

// The depths placed inside the objects movie's sprite.
std::vector<int> SpritePlacements(const Movie& m) {
  std::vector<int> depths;
  for (const auto& [code, body] : m.tags)
    if (code == kDefineSprite)
      for (const auto& [inner, innerBody] : swfread::SpriteTags(body))
        if (inner == kPlaceObject2) depths.push_back(swfread::ReadPlace(innerBody).depth);
  return depths;
}

// A filled rectangle of the master.
std::unique_ptr<Shape> Rectangle(uint32_t id, uint32_t flags = 0) {
  auto s = std::make_unique<Shape>(id, flags | Shape::kHasAnchorFlag, 1);
  s->SetPropertyTable(std::make_unique<HashTable>());
  s->SetProperty(Shape::kFillBooleansProperty, 0x100010);
  s->SetBounds({0, 0, 576, 432});
  return s;
}

// A shape whose drawing fails with the converter's error or with another:
// the shape export asks each shape first whether it is a group.
class FailingShape : public Shape {
public:
  FailingShape(uint32_t id, bool converterError) : Shape(id, 0, 1), converterError_(converterError) {}
  bool IsGroup() const override {
    if (converterError_) throw WException("Cannot draw", "test", "Test::Draw", 1);
    throw std::runtime_error("not the converter's");
  }

private:
  bool converterError_;
};

struct Deck {
  Deck() : log(fw_test::ScratchPath("log.html"), ConversionLog::kOutputHtml, 3, 9, 9) {
    p.SetLog(&log);
    p.SetExportFolder(Utf8ToWide(fw_test::ScratchFolder().string()));
    ClearShapeFillColors();
  }
  MasterSlide& AddMaster(int32_t id, bool title) {
    SlidePersistRef ref;
    ref.slideId = id;
    auto m = std::make_unique<MasterSlide>(ref, title, nullptr);
    MasterSlide& master = *m;
    (title ? p.titleMasters : p.mainMasters).Add(std::move(m));
    return master;
  }
  std::string Path(const std::string& name) const { return fw_test::ScratchPath(name); }
  std::string LogText() {
    log.Close();
    std::ifstream in(log.GetFileName());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  ConversionLog log;
  Presentation p;
};

// Hidden shapes, background shapes and header/footer fields stay out of the
// objects movie; every shape after the first is placed two above where the
// last drawn shape ended, so the shape behind a hidden one takes depth 4.
TEST(MasterSlideExport, ObjectsSkipHiddenBackgroundAndFieldShapes) {
  Deck d;
  MasterSlide& m = d.AddMaster(1, false);
  m.GetShapes().Add(Rectangle(10));
  Shape* hidden = m.GetShapes().Add(Rectangle(11));
  hidden->SetIsHidden();
  Shape* third = m.GetShapes().Add(Rectangle(12));
  Shape* field = m.GetShapes().Add(Rectangle(13));
  field->SetFieldFlag();
  m.GetShapes().Add(Rectangle(14, Shape::kBackgroundFlag));

  ExportMasterObjects2SWF(m, &d.p, d.Path("objects.swf"));
  EXPECT_EQ(third->GetDepth(), 4);
  EXPECT_EQ(third->GetNestingDepth(), 2);
  EXPECT_EQ(field->GetNestingDepth(), 0);
  const Movie movie = ReadMovie(d.Path("objects.swf"));
  EXPECT_EQ(SpritePlacements(movie), (std::vector<int>{2, 4}));
  ASSERT_EQ(movie.tags.size(), 3u);
  EXPECT_EQ(movie.tags[0].first, kDefineSprite);
  const swfread::Place place = swfread::ReadPlace(movie.tags[1].second);
  EXPECT_EQ(place.depth, 1);
  EXPECT_FALSE(place.hasMatrix);
  EXPECT_EQ(movie.tags[2].first, kShowFrame);
}

// Only visible background shapes are drawn into the background movie, each
// with its depth counter at 1; drawing one records the master's background
// colour.
TEST(MasterSlideExport, BackgroundDrawsVisibleBackgroundShapes) {
  Deck d;
  MasterSlide& m = d.AddMaster(1, false);
  m.GetShapes().Add(Rectangle(10));
  Shape* background = m.GetShapes().Add(Rectangle(11, Shape::kBackgroundFlag));
  background->SetProperty(385, 0x00336699);  // fill colour
  Shape* hidden = m.GetShapes().Add(Rectangle(12, Shape::kBackgroundFlag));
  hidden->SetIsHidden();

  ExportNewMasterBackground2SWF(m, &d.p, d.Path("background.swf"));
  EXPECT_EQ(m.backgroundColor, 0x00336699u);
  const Movie movie = ReadMovie(d.Path("background.swf"));
  EXPECT_EQ(movie.frames, 1);
  int placements = 0;
  for (const auto& tag : movie.tags) placements += tag.first == kPlaceObject2;
  EXPECT_EQ(placements, 1);
  EXPECT_EQ(background->GetDepth(), 1);
  EXPECT_EQ(hidden->GetDepth(), Shape::kFirstDepth);
}

// A shape that fails with the converter's error is logged once and the
// shapes around it are drawn; any other error ends the export.
TEST(MasterSlideExport, AFailingShapeIsLoggedAndTheOthersAreDrawn) {
  Deck d;
  MasterSlide& m = d.AddMaster(1, false);
  m.GetShapes().Add(Rectangle(10));
  m.GetShapes().Add(std::make_unique<FailingShape>(11, true));
  m.GetShapes().Add(Rectangle(12));
  ExportMasterObjects2SWF(m, &d.p, d.Path("objects.swf"));
  EXPECT_EQ(d.log.GetErrorCount(), 1);
  EXPECT_EQ(SpritePlacements(ReadMovie(d.Path("objects.swf"))), (std::vector<int>{2, 4}));
  EXPECT_NE(d.LogText().find("Stack=MasterSlide::ExportMasterObjects2SWF-&gt;Test::Draw"), std::string::npos);

  Deck other;
  MasterSlide& broken = other.AddMaster(2, false);
  broken.GetShapes().Add(std::make_unique<FailingShape>(11, false));
  try {
    ExportMasterObjects2SWF(broken, &other.p, other.Path("broken.swf"));
    FAIL() << "no error";
  } catch (const WException& e) {
    EXPECT_EQ(e.GetMessage(), kSystemErrorMessage);
    EXPECT_EQ(e.GetStack(), "MasterSlide::ExportMasterObjects2SWF");
  }
  EXPECT_FALSE(std::filesystem::exists(other.Path("broken.swf")));
}

// Every main master and title master gets both movies, even without
// shapes, named with its id ("%03d" pads, four digits stay), at the master
// movie size divided by the page factors.
TEST(MasterSlideExport, PublishNamesAndSizesBothMoviesOfEveryMaster) {
  struct Case {
    double x, y;
    int width, height;
  };
  for (const Case c : {Case{1.0, 1.0, 16520, 12400}, Case{0.75, 1.0, 22026, 12400}}) {
    Deck d;
    d.p.xScale = c.x, d.p.yScale = c.y;
    d.AddMaster(1234, false);
    d.AddMaster(7, true);
    PublishMasterSlides(d.p);
    for (const char* name : {"master_slide_background_1234.swf", "master_slide_objects_1234.swf",
                             "title_slide_background_007.swf", "title_slide_objects_007.swf"}) {
      const Movie movie = ReadMovie(d.Path(name));
      EXPECT_EQ(movie.width, c.width) << name << " at " << c.x;
      EXPECT_EQ(movie.height, c.height) << name << " at " << c.x;
      EXPECT_EQ(movie.frames, 1) << name;
    }
    EXPECT_EQ(SpritePlacements(ReadMovie(d.Path("title_slide_objects_007.swf"))), std::vector<int>{});
  }
}

}  // namespace
