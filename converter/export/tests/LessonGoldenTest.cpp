#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/Progress.h"
#include "converter/export/LessonRecords.h"
#include "converter/export/SlideExport.h"
#include "converter/export/XMLCleanUp.h"
#include "converter/export/XMLFenwright.h"
#include "converter/media/tests/MediaFixtures.h"
#include "converter/reader/Animation.h"
#include "converter/reader/ExOleControl.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Multimedia.h"
#include "converter/reader/Picture.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Sound.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/timeline/InstanceInfo.h"
#include "converter/export/tests/ProgressLines.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

namespace {

namespace fs = std::filesystem;
namespace img = platform::imaging;

constexpr uint16_t kLineBooleans = 511, kFillBooleans = 447, kShadowBooleans = 575, kCropLeft = 258;
constexpr uint32_t kMasterId = 7;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A deck of two slides on one master: a paragraph-built text with an effect
// sound, a shadowed picture frame, a cropped picture, a sound object, a
// Flash object and three copies of one rectangle (two on the first slide,
// one on the second).
struct GoldenDeck {
  ConversionLog log;
  Presentation p;
  LessonRecords records;
  Slide* first = nullptr;
  Slide* second = nullptr;
  std::string folder = fw_test::ScratchFolder().string();

  GoldenDeck() : log(fw_test::ScratchPath("log.txt"), 1, 0, 9, 9) {
    Object::ResetIdCounter(0);
    Picture::ResetCounter(1);
    NormalSlide::ResetSlideNumbers();
    ClearShapeFillColors();
    p.SetLog(&log);
    p.SetFileName(u"golden.ppt");
    p.SetExportFolder(Utf8ToWide(folder));
    records.keepLessonFile = true;
    SlidePersistRef masterRef;
    masterRef.slideId = int32_t(kMasterId);
    p.mainMasters.Add(std::make_unique<MasterSlide>(masterRef, false, nullptr));
    first = &AddSlide(256);
    second = &AddSlide(257);

    fixtures::Bytes png = img::EncodePng(fixtures::Filled(20, 10, 0xFFFF0000));
    fixtures::Bytes body(17, 0);
    body.insert(body.end(), png.begin(), png.end());
    const Picture* picture =
        p.pictures.Add(std::make_unique<Picture>(std::span<const uint8_t>(), 0x6E0, body));
    Picture::ExportState& state = picture->GetExportState();
    state.optimumWidth = state.exportedWidth = 20, state.optimumHeight = state.exportedHeight = 10;

    auto sound = std::make_unique<Sound>();
    sound->refId = 5;
    sound->SetConverted(true);
    p.sounds.Add(std::move(sound));
    p.multimedia.Add(std::make_unique<Multimedia>(5, 100, 9, 0));
    auto control = std::make_unique<ExOleControl>(1, 2, 12, 0, 0, 0);
    control->SetConverted(true);
    p.multimedia.Add(std::make_unique<Multimedia>(std::move(control)));

    Shape& text = Add(*first, 77, 1, {0, 0, 576, 288});
    text.SetTextBox(std::make_unique<TextBox>(u"one\rtwo\rthree", 1, 0));
    auto build = std::make_unique<Animation>();
    build->buildType = 2, build->order = 1, build->effect = 12, build->soundRef = 5;
    text.SetAnimation(std::move(build));
    text.SetParagraphCount(3);

    Shape& framed = Add(*first, 41, 75, {720, 0, 1440, 360});
    framed.SetProperty(Shape::kPictureProperty, 1);
    framed.SetProperty(kLineBooleans, 0x80008);
    framed.SetProperty(kShadowBooleans, 0x2);

    Shape& cropped = Add(*first, 40, 75, {0, 720, 720, 1080});
    cropped.SetProperty(Shape::kPictureProperty, 1);
    cropped.SetProperty(kLineBooleans, 0x80000);
    cropped.SetProperty(kFillBooleans, 0x100000);
    cropped.SetProperty(kCropLeft, 16384);

    Add(*first, 50, 1, {1440, 720, 1584, 864}).SetExternalObjectRef(9);
    Add(*first, 60, 201, {1600, 720, 2000, 1000}).SetExternalObjectRef(12);
    for (Slide* s : {first, first, second}) {
      static uint32_t id = 90;
      Shape& r = Add(*s, id++, 1, {100, 1200, 400, 1400});
      r.SetProperty(385, 0x000000FF);
    }
  }
  Slide& AddSlide(int32_t id) {
    SlidePersistRef ref;
    ref.slideId = id;
    auto s = std::make_unique<NormalSlide>(ref, p.slides.Count(), nullptr);
    s->SetMasterId(kMasterId);
    return *p.slides.Add(std::move(s));
  }
  Shape& Add(Slide& slide, uint32_t id, uint32_t type, ShapeRect anchor) {
    auto s = std::make_unique<Shape>(id, Shape::kHasAnchorFlag, type);
    s->SetPropertyTable(std::make_unique<HashTable>());
    s->SetBoundsFromChildAnchor(anchor.left, anchor.top, anchor.right, anchor.bottom);
    return *slide.GetShapes().Add(std::move(s));
  }
  // What the media exports would have written: the sound's and the Flash
  // object's movies.
  void WriteMediaMovies() {
    std::ofstream(folder + "/sound_005.swf", std::ios::binary) << "sound";
    std::ofstream(folder + "/exobj_012.swf", std::ios::binary) << "flash";
  }
};

// The slide loops write the element movies, the lesson pass describes them
// and the clean-up keeps one file of identical ones.
void PublishAndDescribe(GoldenDeck& d) {
  PublishSlidesSeparately(d.p);
  d.WriteMediaMovies();
  XMLFenwright writer(&d.p, &d.records);
  ASSERT_TRUE(writer.Create());
  writer.CreateNarationXML();
  d.records.CleanUp().ProcessFileList(d.p);
  d.records.CleanUp().RemoveDuplicateFiles(d.p, d.records);
}

// Every file a shape's instance names is there after the clean-up: all
// records but the page records, whose movies the master and background
// export writes.
void ExpectEveryInstanceFile(const GoldenDeck& d) {
  for (Slide* s : {d.first, d.second})
    for (const auto& [name, record] : s->instances) {
      if (record->depth <= 2 && record->name.size() == 11 && record->name[2] == '_') continue;
      EXPECT_FALSE(record->elementFile.empty()) << name;
      EXPECT_TRUE(fs::exists(d.folder + "/" + record->elementFile)) << name << ": " << record->elementFile;
    }
}

// The lesson file matches the committed one (FW_UPDATE_GOLDEN=1 writes it
// anew).
TEST(LessonGolden, DeckOfEveryKindMatchesItsLessonFile) {
  GoldenDeck d;
  ProgressLines progress;
  PublishAndDescribe(d);

  // One progress line per shape in each loop; the effect sound's companion
  // joins the first slide's list after its element movies.
  EXPECT_EQ(progress.Count("nextshape"), 8);
  EXPECT_EQ(progress.Count("nextinstance"), 9);
  EXPECT_EQ(progress.Count("nextelement"), 9);

  const std::string text = ReadFile(XMLFenwright::LessonFilePath(d.p));
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS) << doc.ErrorStr();
  const std::string golden = std::string(FW_TEST_DATA_DIR) + "/golden_lesson.xml";
  if (const char* update = std::getenv("FW_UPDATE_GOLDEN"); update && std::string(update) == "1")
    std::ofstream(golden, std::ios::binary) << text;
  EXPECT_EQ(text, ReadFile(golden));

  // The instance map: names, depths, positions, scales and masks.
  const InstanceInfo* cropped = FindInstance(*d.first, "p000000040");
  ASSERT_TRUE(cropped);
  EXPECT_TRUE(cropped->mask);
  EXPECT_DOUBLE_EQ(cropped->maskX, 5.0);
  EXPECT_EQ(cropped->elementFile, "picture_00001.swf");
  const InstanceInfo* shadow = FindInstance(*d.first, "p000000041");
  ASSERT_TRUE(shadow && shadow->cxform);
  EXPECT_EQ(d.first->instances.count("p000000041"), 2u);  // the shadow copy and the picture
  for (const std::string& piece : {PieceName(77, 0), std::string("0000000077_back")}) {
    const InstanceInfo* paragraph = FindInstance(*d.first, piece);
    ASSERT_TRUE(paragraph) << piece;
    EXPECT_TRUE(paragraph->HasRange()) << piece;
  }
  const InstanceInfo* flash = FindInstance(*d.first, "e000000012");
  ASSERT_TRUE(flash && flash->child);
  EXPECT_EQ(flash->elementFile, "exobj_012.swf");

  // After the clean-up the three rectangles show one file, and every file
  // an instance names is there, the paragraph pieces' included.
  const InstanceInfo* a = FindInstance(*d.first, "0000000090");
  const InstanceInfo* b = FindInstance(*d.first, "0000000091");
  const InstanceInfo* c = FindInstance(*d.second, "0000000092");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(b->elementFile, a->elementFile);
  EXPECT_EQ(c->elementFile, a->elementFile);
  const InstanceInfo* third = FindInstance(*d.first, PieceName(77, 2));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->elementFile, "shape_256_90000077_0002.swf");
  ExpectEveryInstanceFile(d);

  // Without the keep setting the lesson file is gone after the pass.
  d.records.keepLessonFile = false;
  XMLFenwright again(&d.p, &d.records);
  ASSERT_TRUE(again.Create());
  EXPECT_FALSE(fs::exists(XMLFenwright::LessonFilePath(d.p)));
}

// One picture shown in colour and in grey, and in grey by two shapes: each
// grey shape has its own copy, the colour shapes share one movie whatever
// their brightness (which goes with the instance), and every file an
// instance names is there.
TEST(LessonGolden, PictureInColourAndGreyFindsEveryFile) {
  GoldenDeck d;
  constexpr uint16_t kBooleans = 319, kBrightness = 265;
  auto picture = [&](Slide& s, uint32_t id, uint32_t booleans, uint32_t brightness) {
    Shape& shape = d.Add(s, id, 75, {720, 720, 1080, 900});
    shape.SetProperty(Shape::kPictureProperty, 1);
    shape.SetProperty(kLineBooleans, 0x80000);
    shape.SetProperty(kFillBooleans, 0x100000);
    if (booleans) shape.SetProperty(kBooleans, booleans);
    if (brightness) shape.SetProperty(kBrightness, brightness);
  };
  picture(*d.second, 42, 0x4, 0);
  picture(*d.second, 43, 0x4, 0x2000);
  picture(*d.second, 44, 0, 0x4000);
  picture(*d.second, 45, 0x2, 0);
  PublishAndDescribe(d);
  ExpectEveryInstanceFile(d);
  const InstanceInfo* grey = FindInstance(*d.second, "p000000042");
  const InstanceInfo* greyToo = FindInstance(*d.second, "p000000043");
  const InstanceInfo* bright = FindInstance(*d.second, "p000000044");
  const InstanceInfo* biLevel = FindInstance(*d.second, "p000000045");
  ASSERT_TRUE(grey && greyToo && bright && biLevel);
  EXPECT_EQ(grey->elementFile, "picture_00001_0000000042.swf");
  EXPECT_EQ(greyToo->elementFile, "picture_00001_0000000043.swf");
  EXPECT_EQ(biLevel->elementFile, "picture_00001_0000000045.swf");
  EXPECT_EQ(bright->elementFile, "picture_00001.swf");
  EXPECT_EQ(FindInstance(*d.first, "p000000040")->elementFile, "picture_00001.swf");
  ASSERT_TRUE(bright->cxform);
  EXPECT_TRUE(bright->cxform->hasAdd);
  EXPECT_GT(bright->cxform->add[0], 0);
  EXPECT_FALSE(grey->cxform);
}

}  // namespace
