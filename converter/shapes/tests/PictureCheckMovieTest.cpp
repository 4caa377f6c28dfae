// The picture movies of one picture shown by three shapes: in colour (with
// a brightness that its instance carries, not the shared movie), in grey
// and in black and white; and the movie of a metafile picture drawn as a
// bitmap (the run's VectorToRaster setting). scripts/checks.d/pictures.sh
// runs this with FW_PICTURES_CHECK_OUT set to a folder, plays each movie
// and checks its colours and size: keep the two in step. Without the
// variable the movies go to the test's scratch folder and their bitmaps
// are checked here.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "converter/base/ConversionLog.h"
#include "converter/media/tests/MediaFixtures.h"
#include "converter/metafile/tests/MetafileTestSupport.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Picture.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/tests/SwfTagReader.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

namespace {

namespace fs = std::filesystem;
namespace img = platform::imaging;

// 100 x 60 pixels: the left half red, the right half green.
swfread::Bytes HalvesPng() {
  img::Image image = fixtures::Filled(100, 60, 0xFFFF0000);
  for (int y = 0; y < 60; ++y)
    for (int x = 50; x < 100; ++x) image.SetPixel(x, y, 0xFF00FF00);
  return img::EncodePng(image);
}

// A picture frame of picture 1 shown at the picture's own size (7.2
// master units a pixel), without a frame of its own.
std::unique_ptr<Shape> Frame(uint32_t id, uint32_t booleans, uint32_t brightness) {
  auto s = std::make_unique<Shape>(id, Shape::kHasAnchorFlag, 75);
  s->SetPropertyTable(std::make_unique<HashTable>());
  s->SetBounds({0, 0, 720, 432});
  s->SetProperty(Shape::kPictureProperty, 1);
  s->SetProperty(Shape::kFillBooleansProperty, 0x100000);
  s->SetProperty(Shape::kLineBooleansProperty, 0x80000);
  if (booleans) s->SetProperty(319, booleans);
  if (brightness) s->SetProperty(265, brightness);
  return s;
}

// The first bitmap of a saved movie: its pixel at (x, y) as 0xRRGGBB.
uint32_t BitmapPixel(const fs::path& file, int x, int y) {
  std::ifstream in(file, std::ios::binary);
  const swfread::Bytes movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (movie.size() < 9) return 0xDEADBEEF;
  const int bits = movie[8] >> 3;
  for (const auto& [code, body] : swfread::SplitTags(movie, 8 + (5 + 4 * bits + 7) / 8 + 4)) {
    if (code != 20 && code != 36) continue;
    const swfread::Bitmap b = swfread::ReadBitmap(code, body);
    if (b.format != 5) return 0xDEADBEEF;  // 32-bit pixels: alpha, red, green, blue
    const size_t row = size_t(b.width) * 4, at = size_t(y) * row + size_t(x) * 4;
    if (at + 3 >= b.data.size()) return 0xDEADBEEF;
    return uint32_t(b.data[at + 1]) << 16 | uint32_t(b.data[at + 2]) << 8 | b.data[at + 3];
  }
  return 0xDEADBEEF;
}

}  // namespace

TEST(PictureCheckMovie, ColourGreyAndBlackAndWhiteCopies) {
  const char* out = std::getenv("FW_PICTURES_CHECK_OUT");
  const fs::path folder = out ? fs::path(out) : fw_test::ScratchFolder() / "pictures-check";
  fs::create_directories(folder);
  ConversionLog log(fw_test::ScratchPath("pictures-check.txt"), 1, 0, 9, 9);
  Presentation p;
  p.SetLog(&log);
  p.SetExportFolder(Utf8ToWide(folder.string()));
  SlidePersistRef ref;
  ref.slideId = 256;
  Slide* slide = p.slides.Add(std::make_unique<NormalSlide>(ref, 0, nullptr));
  swfread::Bytes body(17, 0);
  const swfread::Bytes png = HalvesPng();
  body.insert(body.end(), png.begin(), png.end());
  p.pictures.Add(std::make_unique<Picture>(std::span<const uint8_t>(), 0x6E0, body));

  auto grey = Frame(6, 0x4, 0), biLevel = Frame(7, 0x2, 0), colour = Frame(5, 0, 0x4000);
  for (Shape* s : {grey.get(), colour.get(), biLevel.get()}) {
    SetOptimumPicsWH(*s, &p);
    PictureExport2SWF(*s, &p, slide, nullptr, nullptr, 0);
  }
  // Pixels are stored premultiplied: full channels may come back as 254.
  struct Expect {
    const char* file;
    uint32_t left, right;  // red half, green half
  } expects[] = {
      {"picture_00001.swf", 0xFF0000, 0x00FF00},             // the picture's own colours
      {"picture_00001_0000000006.swf", 0x4C4C4C, 0x959595},  // luminance
      {"picture_00001_0000000007.swf", 0x000000, 0xFFFFFF},  // either side of half way
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.file);
    ASSERT_TRUE(fs::exists(folder / e.file));
    for (auto [x, want] : {std::pair{25, e.left}, std::pair{75, e.right}}) {
      const uint32_t got = BitmapPixel(folder / e.file, x, 30);
      for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 2) << std::hex << got;
    }
  }
  EXPECT_TRUE(log.GetWarnings().empty());
}

// Three bands, red, green and blue, of a WMF as the store keeps it: the
// 16-byte id, the 34-byte metafile header, the deflated metafile.
swfread::Bytes BandsBlip() {
  mftest::WmfWriter w;
  w.Rec(0x020C, {100, 300});                        // SETWINDOWEXT
  w.Rec(0x02FA, {5, 0, 0, 0, 0}).Rec(0x012D, {0});  // no pen
  const int colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int i = 0; i < 3; ++i) {
    w.Rec(0x02FC, {0, colours[i][0] | colours[i][1] << 8, colours[i][2], 0}).Rec(0x012D, {1});
    w.Rec(0x041B, {100, 100 * (i + 1), 0, 100 * i}).Rec(0x01F0, {1});
  }
  const swfread::Bytes wmf = w.Build();
  uLongf n = compressBound(uLong(wmf.size()));
  swfread::Bytes z(n);
  compress(z.data(), &n, wmf.data(), uLong(wmf.size()));
  z.resize(n);
  swfread::Bytes body(16 + 34, 0);
  platform::base::Set32(body.data() + 16, uint32_t(wmf.size()));
  platform::base::Set32(body.data() + 16 + 28, uint32_t(n));
  body.insert(body.end(), z.begin(), z.end());
  return body;
}

// With VectorToRaster a metafile's picture movie is its bitmap, drawn at
// the largest size a shape shows it (100 x 60 pixels) times the factor of
// the run's JPEG quality (4 at 100): a 400 x 240 movie in the metafile's
// colours. It goes to raster/ of the check folder.
TEST(PictureCheckMovie, MetafileAsBitmapWithVectorToRaster) {
  const char* out = std::getenv("FW_PICTURES_CHECK_OUT");
  const fs::path folder = (out ? fs::path(out) : fw_test::ScratchFolder() / "pictures-check") / "raster";
  fs::remove_all(folder);
  fs::create_directories(folder);
  ConversionLog log(fw_test::ScratchPath("pictures-raster.txt"), 1, 0, 9, 9);
  Presentation p;
  p.SetLog(&log);
  p.SetExportFolder(Utf8ToWide(folder.string()));
  p.SetRunSettings(100, true);
  SlidePersistRef ref;
  ref.slideId = 256;
  Slide* slide = p.slides.Add(std::make_unique<NormalSlide>(ref, 0, nullptr));
  p.pictures.Add(std::make_unique<Picture>(std::span<const uint8_t>(), 0x216, BandsBlip()));
  auto frame = Frame(5, 0, 0);
  SetOptimumPicsWH(*frame, &p);
  PictureExport2SWF(*frame, &p, slide, nullptr, nullptr, 0);
  const fs::path movie = folder / "picture_00001.swf";
  ASSERT_TRUE(fs::exists(movie));
  std::ifstream in(movie, std::ios::binary);
  const swfread::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 20u);
  swfread::BitReader stage(bytes, 8);
  const int bits = int(stage.UB(5));
  const int xmin = stage.SB(bits), xmax = stage.SB(bits), ymin = stage.SB(bits), ymax = stage.SB(bits);
  EXPECT_EQ(xmax - xmin, 400 * 20);
  EXPECT_EQ(ymax - ymin, 240 * 20);
  for (auto [x, want] : {std::pair{67, 0xFF0000u}, std::pair{200, 0x00FF00u}, std::pair{333, 0x0000FFu}}) {
    const uint32_t got = BitmapPixel(movie, x, 120);
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 2) << x << " " << std::hex << got;
  }
  EXPECT_EQ(log.GetErrorCount(), 0);
}
