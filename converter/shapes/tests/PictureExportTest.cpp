#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "converter/base/ConversionLog.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/media/tests/MediaFixtures.h"
#include "converter/metafile/tests/MetafileTestSupport.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Picture.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/SwfStyles.h"
#include "converter/swf/SwfTag.h"
#include "converter/swf/tests/SwfTagReader.h"
#include "platform/base/ByteOrder.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

using platform::base::Le16;

namespace {

using swfread::Bytes;
using swfread::SplitTags;
using swfread::TagBytes;
namespace img = platform::imaging;

constexpr int kDefineShape = 2, kPlaceObject2 = 26, kDefineShape3 = 32, kDefineSprite = 39;
constexpr int kLossless = 20, kLossless2 = 36, kJpeg2 = 21;

// A presentation with a log in the scratch folder and one slide.
struct Deck {
  Deck() : log(fw_test::ScratchPath("pictures.txt"), 1, 0, 9, 9) {
    p.SetLog(&log);
    p.SetExportFolder(Utf8ToWide(fw_test::ScratchFolder().string()));
    SlidePersistRef ref;
    ref.slideId = 3;
    auto s = std::make_unique<NormalSlide>(ref, 0, nullptr);
    slide = s.get();
    p.slides.Add(std::move(s));
    ClearShapeFillColors();
  }
  // A picture of the store from picture-file bytes behind a BLIP header.
  void AddPicture(uint16_t blipType, const Bytes& file) {
    Bytes body(17, 0);
    body.insert(body.end(), file.begin(), file.end());
    p.pictures.Add(std::make_unique<Picture>(std::span<const uint8_t>(), blipType, body));
  }
  ConversionLog log;
  Presentation p;
  NormalSlide* slide;
};

// A 20 x 15 picture, opaque red: enough pixels to stay a lossless bitmap.
Bytes RedPng() { return img::EncodePng(fixtures::Filled(20, 15, 0xFFFF0000)); }

// A picture frame of picture 1 whose frame (line and fill) is off, unless
// other properties say otherwise.
std::unique_ptr<Shape> PictureShape(uint32_t id, ShapeRect anchor,
                                    std::vector<std::pair<uint16_t, uint32_t>> props = {},
                                    uint32_t flags = 0) {
  auto s = std::make_unique<Shape>(id, flags | Shape::kHasAnchorFlag, 75);
  auto table = std::make_unique<HashTable>();
  s->SetPropertyTable(std::move(table));
  s->SetProperty(Shape::kPictureProperty, 1);
  s->SetProperty(Shape::kFillBooleansProperty, 0x100000);
  s->SetProperty(Shape::kLineBooleansProperty, 0x80000);
  for (auto [k, v] : props) s->SetProperty(k, v);
  s->SetBounds(anchor);
  return s;
}

std::vector<std::pair<int, Bytes>> ListTags(List& list) {
  std::vector<std::pair<int, Bytes>> out;
  for (SwfObjectItem* item : list.Items<SwfObjectItem>())
    for (auto& t : SplitTags(TagBytes(*item->GetTag()))) out.push_back(std::move(t));
  return out;
}

std::vector<std::pair<int, Bytes>> OfCode(const std::vector<std::pair<int, Bytes>>& tags, int code) {
  std::vector<std::pair<int, Bytes>> out;
  for (const auto& t : tags)
    if (t.first == code) out.push_back(t);
  return out;
}

// The tags of a saved (uncompressed) movie.
std::vector<std::pair<int, Bytes>> MovieTags(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const Bytes movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (movie.size() < 9) return {};
  const int bits = movie[8] >> 3;  // the stage rectangle's field width
  return SplitTags(movie, 8 + (5 + 4 * bits + 7) / 8 + 4);
}

// A PNG picture in a list: a bitmap of the picture's id at its own size
// (the frame is larger), a DefineShape3 whose second fill shows it scaled
// to the full picture and shifted by the crop, and a placement at the
// shape's depth. A negative crop shows the whole picture inside the frame.
TEST(PictureExport, BitmapInFrameWithCrop) {
  struct Case {
    const char* name;
    int32_t cropLeft;  // 16.16
    int fullWidth, pictureLeft, xmin, xmax;
  };
  // The frame is 576 x 432 master units: 1600 x 1200 twips, 80 x 60 pixels.
  const Case cases[] = {{"uncropped", 0, 1600, 0, 0, 1600},
                        {"left quarter cropped", 0x4000, 2133, -533, 0, 1600},
                        {"negative crop", -0x4000, 1280, 320, 320, 1600}};
  for (const Case& c : cases) {
    Deck d;
    d.AddPicture(0x6E0, RedPng());
    auto shape = PictureShape(5, {0, 0, 576, 432}, {{258, uint32_t(c.cropLeft)}});
    List list;
    PictureExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
    auto tags = ListTags(list);
    ASSERT_EQ(tags.size(), 3u) << c.name;
    ASSERT_TRUE(tags[0].first == kLossless || tags[0].first == kLossless2) << c.name;
    const auto bitmap = swfread::ReadBitmap(tags[0].first, tags[0].second);
    EXPECT_EQ(bitmap.id, 1) << c.name;
    EXPECT_EQ(bitmap.width, 20) << c.name;  // never enlarged to the frame
    EXPECT_EQ(bitmap.height, 15) << c.name;

    ASSERT_EQ(tags[1].first, kDefineShape3) << c.name;
    const auto frame = swfread::ReadShape(tags[1].second, true);
    ASSERT_EQ(frame.fills.size(), 2u) << c.name;
    EXPECT_EQ(frame.fills[0].bitmapId, 0xFFFF) << c.name;  // the placeholder
    EXPECT_EQ(frame.fills[1].type, 0x41) << c.name;
    EXPECT_EQ(frame.fills[1].bitmapId, 1) << c.name;
    EXPECT_EQ(frame.fills[1].matrix.sx, int(c.fullWidth / 400.0 * 0x140000)) << c.name;
    EXPECT_EQ(frame.fills[1].matrix.sy, int(1200 / 300.0 * 0x140000)) << c.name;
    EXPECT_EQ(frame.fills[1].matrix.tx, c.pictureLeft) << c.name;
    ASSERT_FALSE(frame.records.empty());
    EXPECT_EQ(frame.records[0].fill1, 2) << c.name;
    EXPECT_EQ(frame.records[0].x, c.xmax) << c.name;
    EXPECT_EQ(frame.records[1].x, c.xmin - c.xmax) << c.name;  // the first side runs to xmin

    ASSERT_EQ(tags[2].first, kPlaceObject2) << c.name;
    const auto place = swfread::ReadPlace(tags[2].second);
    EXPECT_EQ(place.id, frame.id) << c.name;
    EXPECT_EQ(place.depth, shape->GetDepth()) << c.name;
    EXPECT_FALSE(place.hasMatrix) << c.name;
    EXPECT_EQ(shape->GetSwfBounds().xmin, c.xmin) << c.name;
  }
}

// Brightness of a colour picture travels as the placement's colour
// transform; a flipped picture is mirrored about its frame's centre and a
// turned one turned in the slide movie; the line draws the frame's outline.
TEST(PictureExport, PlacementCarriesColourFlipsTurnAndLine) {
  Deck d;
  d.AddPicture(0x6E0, RedPng());
  auto bright = PictureShape(5, {0, 0, 576, 432}, {{265, 0x4000}});
  List list;
  PictureExport2SWF(*bright, &d.p, d.slide, &list, nullptr, 0);
  auto tags = ListTags(list);
  ASSERT_EQ(tags.back().first, kPlaceObject2);
  EXPECT_TRUE(tags.back().second[0] & 0x08);  // has a colour transform

  auto flipped = PictureShape(6, {36, 0, 576, 432}, {}, Shape::kFlipHorizontalFlag);
  List flipList;
  PictureExport2SWF(*flipped, &d.p, d.slide, &flipList, nullptr, 0);
  auto place = swfread::ReadPlace(ListTags(flipList).back().second);
  ASSERT_TRUE(place.hasMatrix);
  EXPECT_EQ(place.matrix.sx, -65536);
  EXPECT_EQ(place.matrix.tx, 100 + 1600);                    // x -> (100 + 1600) - x
  EXPECT_FALSE(ListTags(flipList).back().second[0] & 0x08);  // no brightness, no transform

  d.p.slideMovieMode = true;
  auto turned = PictureShape(7, {0, 0, 576, 576}, {{4, 90u << 16}, {511, 0x80008}, {459, 25400}});
  List turnList;
  PictureExport2SWF(*turned, &d.p, d.slide, &turnList, nullptr, 0);
  auto turnTags = ListTags(turnList);
  place = swfread::ReadPlace(turnTags.back().second);
  ASSERT_TRUE(place.matrix.hasRotate);
  EXPECT_EQ(place.matrix.sx, 0);
  EXPECT_NE(place.matrix.r0, 0);
  const auto frame = swfread::ReadShape(OfCode(turnTags, kDefineShape3).back().second, true);
  ASSERT_EQ(frame.lines.size(), 1u);
  EXPECT_EQ(frame.lines[0].width, 40);  // 2 points
  EXPECT_EQ(frame.Edges(), 8);          // the picture's sides and the outline's
}

// The shapes of one group share the picture's bitmap: it is defined once
// in the group's movie, and both frames fill with it.
TEST(PictureExport, PictureDefinedOnceInAGroup) {
  Deck d;
  d.AddPicture(0x6E0, RedPng());
  GroupShape group(100, Shape::kGroupFlag, 0);
  group.MakeDefinedPictures();
  List list;
  std::vector<std::unique_ptr<Shape>> shapes;
  for (uint32_t id : {5u, 6u}) {
    shapes.push_back(PictureShape(id, {0, 0, 576, 432}));
    shapes.back()->SetParent(&group);
    PictureExport2SWF(*shapes.back(), &d.p, d.slide, &list, nullptr, 0);
  }
  auto tags = ListTags(list);
  EXPECT_EQ(OfCode(tags, kLossless).size() + OfCode(tags, kLossless2).size(), 1u);
  const auto frames = OfCode(tags, kDefineShape3);
  ASSERT_EQ(frames.size(), 2u);
  for (const auto& f : frames) EXPECT_EQ(swfread::ReadShape(f.second, true).fills[1].bitmapId, 1);
  EXPECT_NE(group.GetDefinedPictures()->FindObject(1), nullptr);
}

// A grey picture is converted in its pixels; a picture shown smaller than
// its own size is made smaller.
TEST(PictureExport, GreyAndResizedPixels) {
  Deck d;
  d.AddPicture(0x6E0, img::EncodePng(fixtures::Filled(80, 30, 0xFFFF0000)));
  auto shape = PictureShape(5, {0, 0, 288, 72}, {{319, 0x4}});  // 40 x 10 pixels
  List list;
  PictureExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
  auto tags = ListTags(list);
  ASSERT_FALSE(tags.empty());
  const auto& [code, body] = tags[0];
  ASSERT_NE(code, kDefineShape3);
  const auto bitmap = swfread::ReadBitmap(code, body);
  EXPECT_EQ(bitmap.width, 40);
  EXPECT_EQ(bitmap.height, 10);
  ASSERT_GE(bitmap.data.size(), 4u);
  // 32-bit pixels: alpha, red, green, blue, all three at red's luminance.
  EXPECT_EQ(bitmap.data[1], bitmap.data[2]);
  EXPECT_EQ(bitmap.data[2], bitmap.data[3]);
  EXPECT_NEAR(bitmap.data[1], 76, 2);
}

// A picture whose bytes cannot be decoded: a logged error, the shape is
// drawn as its frame, and the export goes on with the next picture.
TEST(PictureExport, BrokenPictureIsLoggedAndDrawnAsFrame) {
  Deck d;
  d.AddPicture(0x6E0, Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
  d.AddPicture(0x6E0, RedPng());
  auto broken = PictureShape(5, {0, 0, 576, 432});
  List list;
  PictureExport2SWF(*broken, &d.p, d.slide, &list, nullptr, 0);
  EXPECT_GE(d.log.GetErrorCount(), 1);
  auto tags = ListTags(list);
  EXPECT_EQ(OfCode(tags, kDefineSprite).size(), 1u);  // the frame's outline
  EXPECT_TRUE(OfCode(tags, kLossless).empty());

  auto good = PictureShape(6, {0, 0, 576, 432}, {{260, 2}});
  List next;
  PictureExport2SWF(*good, &d.p, d.slide, &next, nullptr, 0);
  EXPECT_EQ(OfCode(ListTags(next), kDefineShape3).size(), 1u);
}

// A PICT picture is not drawn; each shape that shows one is named once in
// the warnings, with its slide, and counts no error.
TEST(PictureExport, PictPicturesAreLeftOutWithAWarningNamingTheSlide) {
  Deck d;
  d.AddPicture(0x542, Bytes(64, 0x11));
  for (uint32_t id : {21u, 22u}) {
    auto shape = PictureShape(id, {0, 0, 576, 432});
    for (int pass = 0; pass < 2; ++pass) {
      List list;
      PictureExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
      auto tags = ListTags(list);
      EXPECT_TRUE(OfCode(tags, kLossless).empty() && OfCode(tags, kJpeg2).empty());
    }
  }
  EXPECT_EQ(d.log.GetErrorCount(), 0);
  const auto& warnings = d.log.GetWarnings();
  ASSERT_EQ(warnings.size(), 2u);
  const std::string slide = "on slide " + std::to_string(d.slide->GetSlideNumber());
  EXPECT_NE(warnings[0].find("shape 21 " + slide + " is a PICT picture"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("shape 22 " + slide), std::string::npos) << warnings[1];
}

// The run's lossless-JPEG flag makes a JPEG picture a lossless bitmap, in a
// picture frame and in a picture fill alike; without it the JPEG stays one.
TEST(PictureExport, LosslessJpegFlagMakesJpegPicturesLossless) {
  for (bool lossless : {false, true}) {
    SCOPED_TRACE(lossless);
    Deck d;
    d.p.SetLosslessJpeg(lossless);
    d.AddPicture(0x46A, img::EncodeJpeg(fixtures::Filled(20, 15, 0xFF2040C0), 90));
    auto shape = PictureShape(5, {0, 0, 144, 108});  // 20 x 15 pixels
    List list;
    PictureExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
    auto tags = ListTags(list);
    EXPECT_EQ(OfCode(tags, kLossless).size(), lossless ? 1u : 0u);
    EXPECT_EQ(OfCode(tags, kJpeg2).size(), lossless ? 0u : 1u);

    auto fill = std::make_unique<Shape>(9, Shape::kHasAnchorFlag, 1);
    fill->SetPropertyTable(std::make_unique<HashTable>());
    fill->SetProperty(384, 3);
    fill->SetProperty(390, 1);
    fill->SetProperty(Shape::kFillBooleansProperty, 0x100010);
    fill->SetBounds({0, 0, 144, 108});
    SwfDefineShape3 character(SwfRect(0, 0, 100, 100));
    List definitions;
    ASSERT_EQ(CreateFillStyle(*fill, &character, &d.p, d.slide, &definitions, nullptr), 2);
    auto fillTags = ListTags(definitions);
    ASSERT_EQ(fillTags.size(), 1u);
    EXPECT_EQ(fillTags[0].first, lossless ? kLossless : kJpeg2);
  }
}

// A store entry that names a file and holds no picture: a linked picture
// (Windows type byte 6, PNG).
std::unique_ptr<Picture> LinkedPicture(const std::u16string& path) {
  Bytes entry(36, 0);
  entry[0] = 6;
  const Bytes name = [&] {
    Bytes b;
    for (char16_t c : path + u'\0') b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8));
    return b;
  }();
  entry[33] = uint8_t(name.size());
  entry.insert(entry.end(), name.begin(), name.end());
  return std::make_unique<Picture>(entry, uint16_t(0), std::span<const uint8_t>());
}

// A linked picture is shown from the file of its bare name in the deck's
// folder (or external/, converted/ beside it); the folders its path names
// are not searched, a file a link takes out of the folder is not used, and
// a missing file leaves the picture out with one warning and no error.
TEST(PictureExport, LinkedPicturesAreFoundByBareNameInTheDecksFolders) {
  namespace fs = std::filesystem;
  const fs::path root = fw_test::ScratchFolder() / "linked";
  fs::remove_all(root);
  fs::create_directories(root / "deck" / "external");
  fs::create_directories(root / "elsewhere");
  auto write = [](const fs::path& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  };
  write(root / "deck" / "external" / "chart.png", RedPng());
  write(root / "elsewhere" / "secret.png", RedPng());
  write(root / "elsewhere" / "beside.png", RedPng());
  fs::create_symlink(root / "elsewhere" / "secret.png", root / "deck" / "secret.png");
  struct Case {
    const char* what;
    std::u16string path;
    bool shown;
  };
  const Case cases[] = {
      {"found in external/ by its bare name", u"C:\\Users\\a\\chart.png", true},
      {"a link out of the folder", u"secret.png", false},
      {"the folder the path names is not searched", u"../elsewhere/beside.png", false},
      {"missing", u"gone.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Deck d;
    d.p.SetFileName((root / "deck" / "talk.ppt").u16string());
    d.p.pictures.Add(LinkedPicture(c.path));
    ASSERT_TRUE(d.p.FindPictureAt(1)->IsLinked());
    for (int pass = 0; pass < 2; ++pass) {
      auto shape = PictureShape(5, {0, 0, 144, 108});
      List list;
      PictureExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
      EXPECT_EQ(OfCode(ListTags(list), kLossless).size(), c.shown ? 1u : 0u);
    }
    EXPECT_EQ(d.log.GetErrorCount(), 0);
    EXPECT_EQ(d.log.GetWarnings().size(), c.shown ? 0u : 1u);
  }
}

// Without a list the picture gets its movie file, written once: a second
// shape of the same picture writes nothing.
TEST(PictureExport, PictureMovieWrittenOnce) {
  Deck d;
  d.AddPicture(0x6E0, RedPng());
  const std::filesystem::path file = fw_test::ScratchFolder() / "picture_00001.swf";
  std::filesystem::remove(file);
  auto first = PictureShape(5, {0, 0, 576, 432});
  PictureExport2SWF(*first, &d.p, d.slide, nullptr, nullptr, 0);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(d.p.FindPictureAt(1)->GetExportState().exported);
  EXPECT_EQ(d.p.FindPictureAt(1)->GetExportState().optimumWidth, 20);
  std::filesystem::remove(file);
  auto second = PictureShape(6, {0, 0, 576, 432});
  PictureExport2SWF(*second, &d.p, d.slide, nullptr, nullptr, 0);
  EXPECT_FALSE(std::filesystem::exists(file));
}

// Picture movies are written once per file: a grey shape after a colour
// one (or after another grey one) still gets its own copy, named with its
// shape id, and a shape whose file exists writes nothing.
TEST(PictureExport, PictureMovieWrittenOncePerFile) {
  struct Case {
    const char* name;
    uint32_t firstBooleans, secondBooleans;  // property 319
    const char *firstFile, *secondFile;
  } cases[] = {
      {"colour then grey", 0, 0x4, "picture_00001.swf", "picture_00001_0000000006.swf"},
      {"grey then black and white", 0x4, 0x2, "picture_00001_0000000005.swf", "picture_00001_0000000006.swf"},
      {"grey then colour", 0x4, 0, "picture_00001_0000000005.swf", "picture_00001.swf"},
  };
  const std::filesystem::path folder = fw_test::ScratchFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deck d;
    d.AddPicture(0x6E0, RedPng());
    for (const char* f : {c.firstFile, c.secondFile}) std::filesystem::remove(folder / f);
    auto first = PictureShape(5, {0, 0, 576, 432}, {{319, c.firstBooleans}});
    auto second = PictureShape(6, {0, 0, 576, 432}, {{319, c.secondBooleans}});
    PictureExport2SWF(*first, &d.p, d.slide, nullptr, nullptr, 0);
    PictureExport2SWF(*second, &d.p, d.slide, nullptr, nullptr, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / c.firstFile));
    EXPECT_TRUE(std::filesystem::exists(folder / c.secondFile));
    std::filesystem::remove(folder / c.secondFile);
    PictureExport2SWF(*second, &d.p, d.slide, nullptr, nullptr, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / c.secondFile));
  }
}

// The colour movie is shared by every colour-mode shape of the picture, so
// it is the same whatever brightness, contrast or frame line the shape that
// wrote it has: its placement carries no colour transform and its picture
// no outline.
TEST(PictureExport, SharedColourMovieCarriesNoShapeSettings) {
  const std::filesystem::path file = fw_test::ScratchFolder() / "picture_00001.swf";
  auto write = [&](std::vector<std::pair<uint16_t, uint32_t>> props) {
    Deck d;
    d.AddPicture(0x6E0, RedPng());
    std::filesystem::remove(file);
    PictureExport2SWF(*(PictureShape(5, {0, 0, 576, 432}, std::move(props))), &d.p, d.slide, nullptr, nullptr,
                      0);
    const auto tags = MovieTags(file);
    EXPECT_FALSE(OfCode(tags, kPlaceObject2).empty());
    for (const auto& [code, body] : OfCode(tags, kPlaceObject2)) EXPECT_FALSE(body[0] & 0x08);
    for (const auto& [code, body] : OfCode(tags, kDefineShape3))
      EXPECT_EQ(swfread::ReadShape(body, true).Edges(), 4);
    return tags;
  };
  const auto plain = write({});
  const auto adjusted = write({{265, 0x4000}, {264, 0x20000}, {511, 0x80008}, {459, 25400}, {448, 0xFF}});
  EXPECT_EQ(OfCode(adjusted, kLossless2), OfCode(plain, kLossless2));
  EXPECT_EQ(OfCode(adjusted, kLossless), OfCode(plain, kLossless));
}

// Crops that leave nothing across or down give the picture no size to be
// scaled to: it is skipped with a warning, in a movie being built and as a
// movie of its own, and the export goes on.
TEST(PictureExport, CropsLeavingNothingSkipThePicture) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, uint32_t>> crops;  // 16.16
  } cases[] = {
      {"left and right halves", {{258, 0x8000}, {259, 0x8000}}},
      {"more than the whole width", {{258, 0xC000}, {259, 0x8000}}},
      {"the whole height from the top", {{256, 0x10000}}},
  };
  const std::filesystem::path file = fw_test::ScratchFolder() / "picture_00001.swf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deck d;
    d.AddPicture(0x6E0, RedPng());
    auto shape = PictureShape(5, {0, 0, 576, 432}, c.crops);
    List list;
    PictureExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
    const auto tags = ListTags(list);
    EXPECT_TRUE(OfCode(tags, kLossless).empty() && OfCode(tags, kLossless2).empty());
    EXPECT_TRUE(OfCode(tags, kPlaceObject2).empty());
    std::filesystem::remove(file);
    PictureExport2SWF(*shape, &d.p, d.slide, nullptr, nullptr, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(d.log.GetWarnings().size(), 2u);
    EXPECT_EQ(d.log.GetErrorCount(), 0);
  }
}

// A texture fill repeats the picture's bitmap at its own size; a picture
// fill takes the shape's picture; either is made no larger than the shape.
TEST(PictureExport, TextureAndPictureFillsUseThePicture) {
  Deck d;
  d.AddPicture(0x6E0, RedPng());
  for (uint32_t type : {2u, 3u}) {
    auto s = std::make_unique<Shape>(9, Shape::kHasAnchorFlag, 1);
    s->SetPropertyTable(std::make_unique<HashTable>());
    s->SetProperty(384, type);
    s->SetProperty(390, 1);
    s->SetProperty(Shape::kFillBooleansProperty, 0x100010);
    s->SetBounds({0, 0, 36, 36});  // 5 x 5 pixels
    SwfDefineShape3 character(SwfRect(0, 0, 100, 100));
    List definitions;
    ASSERT_EQ(CreateFillStyle(*s, &character, &d.p, d.slide, &definitions, nullptr), 2) << type;
    auto tags = ListTags(definitions);
    ASSERT_EQ(tags.size(), 1u) << type;
    const int code = tags[0].first;
    const int id = Le16(tags[0].second.data());
    if (code != kJpeg2) {
      const auto bitmap = swfread::ReadBitmap(code, tags[0].second);
      EXPECT_EQ(bitmap.width, 5) << type;
      EXPECT_EQ(bitmap.height, 5) << type;
    }
    const auto* fill = dynamic_cast<const SwfBitmapFill*>(character.FillStyles()->Records()[1].get());
    ASSERT_NE(fill, nullptr) << type;
    EXPECT_EQ(fill->BitmapId(), id) << type;
    EXPECT_EQ(d.p.FindPictureAt(1)->GetExportState().backgroundBitmapId, id) << type;
  }
}

// A fill whose picture cannot be decoded is drawn white and logged.
TEST(PictureExport, BrokenFillPictureIsLoggedAndWhite) {
  Deck d;
  d.AddPicture(0x7A8, Bytes{1, 2, 3, 4});
  auto s = std::make_unique<Shape>(9, Shape::kHasAnchorFlag, 1);
  s->SetPropertyTable(std::make_unique<HashTable>());
  s->SetProperty(384, 3);
  s->SetProperty(390, 1);
  s->SetProperty(Shape::kFillBooleansProperty, 0x100010);
  s->SetBounds({0, 0, 360, 360});
  SwfDefineShape3 character(SwfRect(0, 0, 100, 100));
  List definitions;
  EXPECT_EQ(CreateFillStyle(*s, &character, &d.p, d.slide, &definitions, nullptr), 2);
  EXPECT_EQ(definitions.Count(), 0);
  EXPECT_NE(dynamic_cast<const SwfSolidFill*>(character.FillStyles()->Records()[1].get()), nullptr);
  EXPECT_GE(d.log.GetErrorCount(), 1);
}

// A WMF that fills its whole picture red (window 100 x 100).
Bytes RedWmf() {
  mftest::WmfWriter w;
  w.Rec(0x020C, {100, 100});                    // SETWINDOWEXT
  w.Rec(0x02FC, {0, 0xFF, 0, 0}).Rec(0x012D, {0});  // red solid brush, selected
  w.Rec(0x02FA, {5, 0, 0, 0, 0}).Rec(0x012D, {1});  // PS_NULL pen
  w.Rec(0x041B, {100, 100, 0, 0});              // RECTANGLE over it all
  return w.Build();
}

// A metafile picture of the store: its id, the 34-byte metafile header and
// the zlib stream.
void AddMetafile(Deck& d, const Bytes& wmf) {
  uLongf n = compressBound(uLong(wmf.size()));
  Bytes z(n);
  ASSERT_EQ(compress(z.data(), &n, wmf.data(), uLong(wmf.size())), Z_OK);
  z.resize(n);
  Bytes body(16 + 34, 0);
  platform::base::Set32(body.data() + 16, uint32_t(wmf.size()));
  platform::base::Set32(body.data() + 16 + 28, uint32_t(n));
  body.insert(body.end(), z.begin(), z.end());
  d.p.pictures.Add(std::make_unique<Picture>(std::span<const uint8_t>(), uint16_t(0x216), body));
}

// The lossless bitmaps among tags, read back.
std::vector<swfread::Bitmap> LosslessBitmaps(const std::vector<std::pair<int, Bytes>>& tags) {
  std::vector<swfread::Bitmap> out;
  for (const auto& [code, body] : tags)
    if (code == kLossless || code == kLossless2) out.push_back(swfread::ReadBitmap(code, body));
  return out;
}

// The premultiplied ARGB of a 32-bit bitmap's pixel.
uint32_t BitmapPixel(const swfread::Bitmap& b, int x, int y) {
  const size_t at = 4 * (size_t(y) * b.width + x);
  if (b.format != 5 || at + 3 >= b.data.size()) return 0xDEADBEEF;
  return uint32_t(b.data[at]) << 24 | uint32_t(b.data[at + 1]) << 16 | uint32_t(b.data[at + 2]) << 8 |
         b.data[at + 3];
}

// With the run's VectorToRaster setting a metafile picture is a bitmap
// drawn at its optimum size times 1 + (q - 10) / 30 in whole steps, q being
// the JPEG quality; without it, a vector drawing. The bitmap is the
// drawing's colours, placed scaled into the frame.
TEST(PictureExport, MetafileWithVectorToRasterIsABitmapOfTheRaisedSize) {
  struct Case {
    bool raster;
    int quality;
    int width, height;  // 0: drawn as vectors
  };
  // The frame: 80 x 60 pixels.
  const Case cases[] = {{false, 100, 0, 0}, {true, 100, 320, 240}, {true, 75, 240, 180},
                        {true, 39, 80, 60},  {true, 5, 80, 60},     {true, 250, 320, 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.raster << " " << c.quality);
    Deck d;
    d.p.SetRunSettings(c.quality, c.raster);
    AddMetafile(d, RedWmf());
    auto shape = PictureShape(5, {0, 0, 576, 432});
    List list;
    PictureExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
    const auto tags = ListTags(list);
    const auto bitmaps = LosslessBitmaps(tags);
    if (c.width == 0) {
      EXPECT_TRUE(bitmaps.empty());
      EXPECT_EQ(OfCode(tags, kDefineSprite).size(), 1u);
      continue;
    }
    EXPECT_TRUE(OfCode(tags, kDefineSprite).empty());
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].id, 1);  // the picture's number
    EXPECT_EQ(bitmaps[0].width, c.width);
    EXPECT_EQ(bitmaps[0].height, c.height);
    EXPECT_EQ(BitmapPixel(bitmaps[0], c.width / 2, c.height / 2), 0xFFFE0000u);  // red, as 255 x 255 / 256
    const auto frames = OfCode(tags, kDefineShape3);
    ASSERT_EQ(frames.size(), 1u);
    const auto frame = swfread::ReadShape(frames[0].second, true);
    ASSERT_EQ(frame.fills.size(), 2u);
    EXPECT_EQ(frame.fills[1].bitmapId, 1);
    EXPECT_EQ(frame.fills[1].matrix.sx, int(std::floor(1600.0 / (c.width * 20.0) * 0x140000)));
    EXPECT_EQ(d.log.GetErrorCount(), 0);
  }
}

// The picture movie keeps the raised size, and so does a later slide movie:
// the factor is applied once, not again to the size the movie settled.
TEST(PictureExport, RasterFactorAppliesOnceAcrossMovies) {
  Deck d;
  d.p.SetRunSettings(100, true);
  AddMetafile(d, RedWmf());
  auto first = PictureShape(5, {0, 0, 576, 432});
  PictureExport2SWF(*first, &d.p, d.slide, nullptr, nullptr, 0);
  const auto movie = MovieTags(fw_test::ScratchFolder() / "picture_00001.swf");
  const auto inMovie = LosslessBitmaps(movie);
  ASSERT_EQ(inMovie.size(), 1u);
  EXPECT_EQ(inMovie[0].width, 320);
  const Picture::ExportState& state = d.p.FindPictureAt(1)->GetExportState();
  EXPECT_EQ(state.exportedWidth, 320);
  EXPECT_EQ(state.optimumWidth, 320);
  auto second = PictureShape(6, {0, 0, 576, 432});
  List list;
  PictureExport2SWF(*second, &d.p, d.slide, &list, nullptr, 0);
  const auto inSlide = LosslessBitmaps(ListTags(list));
  ASSERT_EQ(inSlide.size(), 1u);
  EXPECT_EQ(inSlide[0].width, 320);
  EXPECT_EQ(inSlide[0].height, 240);
}

// Texture and picture fills show a metafile as a bitmap at the shape's
// size (times the raster factor with VectorToRaster), in its colours.
TEST(PictureExport, MetafileFillsAreDrawnAsBitmaps) {
  for (bool raster : {false, true}) {
    for (uint32_t type : {2u, 3u}) {
      SCOPED_TRACE(testing::Message() << raster << " " << type);
      Deck d;
      d.p.SetRunSettings(100, raster);
      AddMetafile(d, RedWmf());
      auto s = std::make_unique<Shape>(9, Shape::kHasAnchorFlag, 1);
      s->SetPropertyTable(std::make_unique<HashTable>());
      s->SetProperty(384, type);
      s->SetProperty(390, 1);
      s->SetProperty(Shape::kFillBooleansProperty, 0x100010);
      s->SetBounds({0, 0, 360, 216});  // 50 x 30 pixels
      SwfDefineShape3 character(SwfRect(0, 0, 100, 100));
      List definitions;
      ASSERT_EQ(CreateFillStyle(*s, &character, &d.p, d.slide, &definitions, nullptr), 2);
      const auto bitmaps = LosslessBitmaps(ListTags(definitions));
      ASSERT_EQ(bitmaps.size(), 1u);
      EXPECT_EQ(bitmaps[0].width, raster ? 200 : 50);
      EXPECT_EQ(bitmaps[0].height, raster ? 120 : 30);
      EXPECT_EQ(BitmapPixel(bitmaps[0], 10, 10), 0xFFFE0000u);
      const auto* fill = dynamic_cast<const SwfBitmapFill*>(character.FillStyles()->Records()[1].get());
      ASSERT_NE(fill, nullptr);
      EXPECT_EQ(fill->BitmapId(), bitmaps[0].id);
      EXPECT_EQ(d.log.GetErrorCount(), 0);
    }
  }
}

// A linked metafile is drawn from its file (found as linked pictures are)
// as a bitmap: only the file holds its records.
TEST(PictureExport, LinkedMetafileIsDrawnFromItsFile) {
  namespace fs = std::filesystem;
  const fs::path root = fw_test::ScratchFolder() / "linked-wmf";
  fs::remove_all(root);
  fs::create_directories(root);
  Bytes file(22, 0);  // a placeable header before the metafile
  platform::base::Set32(file.data(), 0x9AC6CDD7);
  const Bytes wmf = RedWmf();
  file.insert(file.end(), wmf.begin(), wmf.end());
  std::ofstream(root / "chart.wmf", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  Deck d;
  d.p.SetFileName((root / "talk.ppt").u16string());
  Bytes entry(36, 0);
  entry[0] = 3;  // WMF
  Bytes name;
  for (char16_t c : std::u16string(u"C:\\art\\chart.wmf") + u'\0') name.push_back(uint8_t(c)), name.push_back(0);
  entry[33] = uint8_t(name.size());
  entry.insert(entry.end(), name.begin(), name.end());
  d.p.pictures.Add(std::make_unique<Picture>(entry, uint16_t(0), std::span<const uint8_t>()));
  auto shape = PictureShape(5, {0, 0, 576, 432});
  List list;
  PictureExport2SWF(*shape, &d.p, d.slide, &list, nullptr, 0);
  const auto bitmaps = LosslessBitmaps(ListTags(list));
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_EQ(bitmaps[0].width, 80);
  EXPECT_EQ(BitmapPixel(bitmaps[0], 40, 30), 0xFFFE0000u);
  EXPECT_EQ(d.log.GetErrorCount(), 0);
  EXPECT_TRUE(d.log.GetWarnings().empty());
}

}  // namespace
