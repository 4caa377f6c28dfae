// Backgrounds of slides and masters as the export draws them, from a deck
// written as PowerPoint writes them (BackgroundDecks.h): which movie a page
// takes its background from, the gradient, pattern and picture fills, and
// their colours through the scheme that applies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "converter/base/ConversionLog.h"
#include "converter/export/PresentationModel.h"
#include "converter/export/tests/BackgroundDecks.h"
#include "converter/swf/tests/SwfTagReader.h"

namespace {

namespace fs = std::filesystem;
using swfread::Bytes;

std::string Scratch(const std::string& name) {
  std::string path = std::string(FW_TEST_BINARY_DIR) + "/" + name;
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

void Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tags of a saved (uncompressed) movie, those inside movie clips
// included.
std::vector<std::pair<int, Bytes>> MovieTags(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const Bytes movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (movie.size() < 9) return {};
  const int bits = movie[8] >> 3;
  std::vector<std::pair<int, Bytes>> out, open = swfread::SplitTags(movie, 8 + (5 + 4 * bits + 7) / 8 + 4);
  while (!open.empty()) {
    auto tag = std::move(open.front());
    open.erase(open.begin());
    if (tag.first == 39) {
      auto inner = swfread::SplitTags(tag.second, 4);
      open.insert(open.end(), inner.begin(), inner.end());
    }
    out.push_back(std::move(tag));
  }
  return out;
}

// The fills of every shape of the movie.
std::vector<swfread::Fill> Fills(const std::vector<std::pair<int, Bytes>>& tags) {
  std::vector<swfread::Fill> out;
  for (const auto& [code, body] : tags)
    if (code == 2 || code == 32) {
      const auto shape = swfread::ReadShape(body, code == 32);
      out.insert(out.end(), shape.fills.begin(), shape.fills.end());
    }
  return out;
}

// Red, green, blue of a stored scheme or property colour (0x00BBGGRR).
struct Rgb {
  int r, g, b;
};
Rgb Stored(uint32_t c) { return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)}; }

void ExpectGradient(const std::vector<swfread::Fill>& fills, Rgb from, Rgb to, const char* what) {
  const swfread::Fill* g = nullptr;
  for (const auto& f : fills)
    if (f.type == 0x10) g = &f;
  ASSERT_NE(g, nullptr) << what;
  ASSERT_EQ(g->stops.size(), 2u) << what;
  EXPECT_EQ((std::vector<int>{g->stops[0].r, g->stops[0].g, g->stops[0].b}), (std::vector<int>{from.r, from.g, from.b}))
      << what;
  EXPECT_EQ((std::vector<int>{g->stops[1].r, g->stops[1].g, g->stops[1].b}), (std::vector<int>{to.r, to.g, to.b}))
      << what;
}

const swfread::Bitmap* OnlyBitmap(const std::vector<std::pair<int, Bytes>>& tags, swfread::Bitmap& out) {
  int n = 0;
  for (const auto& [code, body] : tags)
    if (code == 20 || code == 36) out = swfread::ReadBitmap(code, body), ++n;
  return n == 1 ? &out : nullptr;
}

// The premultiplied colour of a 32-bit bitmap's pixel as r, g, b.
Rgb Pixel(const swfread::Bitmap& b, int x, int y) {
  const size_t at = 4 * (size_t(y) * b.width + x);
  if (b.format != 5 || at + 3 >= b.data.size()) return {-1, -1, -1};
  return {b.data[at + 1], b.data[at + 2], b.data[at + 3]};
}

void ExpectNear(Rgb got, Rgb want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 2) << what;
  EXPECT_NEAR(got.g, want.g, 2) << what;
  EXPECT_NEAR(got.b, want.b, 2) << what;
}

// A run of the export steps that write backgrounds and the lesson file.
// scripts/checks.d/pictures.sh sets FW_BACKGROUNDS_CHECK_OUT to a folder
// that gets the deck as well: it converts it and plays its pages against
// LibreOffice's.
struct BackgroundRun {
  explicit BackgroundRun(const std::string& name) : folder(Scratch(name)), log(folder + "/log.html", 1, 0, 9, 9) {
    const Bytes deck = bgdeck::BuildDeck();
    Write(folder + "/deck.ppt", deck);
    if (const char* check = std::getenv("FW_BACKGROUNDS_CHECK_OUT"); check && *check)
      Write(fs::path(check) / "backgrounds.ppt", deck);
    model.SetRunSettings(&log, 0, 5, nullptr, false);
    model.SetKeepLessonFile(true);
    ok = model.Import(folder + "/deck.ppt", folder + "/out");
    if (!ok) return;
    model.PrepareExport(2, 1);
    model.PublishMasterSlides();
    model.PublishSeparately();
    model.WritePresentationData();
  }
  fs::path Out(const std::string& file) const { return fs::path(folder) / "out" / file; }
  std::string folder;
  ConversionLog log;
  PresentationModel model;
  bool ok = false;
};

}  // namespace

// The page of each slide: the master's background movie for a slide that
// follows the master's background and scheme, or (once a picture
// background has marked the master) its background; else the slide's own.
TEST(Backgrounds, EachPageTakesTheBackgroundItFollows) {
  BackgroundRun run("backgrounds-pages");
  ASSERT_TRUE(run.ok);
  const std::string lesson = ReadText(run.Out("presentation_data.xml"));
  const std::string master = "master_slide_backgr_ref_" + std::to_string(int32_t(bgdeck::kMasterId));
  const std::string pictureMaster =
      "master_slide_backgr_ref_" + std::to_string(int32_t(bgdeck::kPictureMasterId));
  std::vector<std::string> pages;
  for (size_t at = 0; (at = lesson.find("<page local-ref=\"", at)) != std::string::npos; ++at)
    pages.push_back(lesson.substr(at + 17, lesson.find('"', at + 17) - at - 17));
  EXPECT_EQ(pages, (std::vector<std::string>{master, "slide_backgr_ref_257", "slide_backgr_ref_258",
                                             "slide_backgr_ref_259", "slide_backgr_ref_260", master,
                                             pictureMaster}));
  EXPECT_EQ(run.log.GetErrorCount(), 0) << ReadText(run.folder + "/log.html");
}

// The master says it follows a master's scheme, as PowerPoint's main
// masters do: its gradient takes its own scheme's colours (the default
// white of a scheme not found turned dark backgrounds white). A master's
// metafile picture background is a bitmap of the slide's size. A slide
// that follows the master's background with a scheme of its own draws the
// master's kind of fill and back colour with its own fore colour, in its
// own scheme's colours.
TEST(Backgrounds, MasterBackgroundsInTheirOwnScheme) {
  BackgroundRun run("backgrounds-master");
  ASSERT_TRUE(run.ok);
  ExpectGradient(Fills(MovieTags(run.Out("master_slide_background_" + std::to_string(int32_t(bgdeck::kMasterId)) +
                                         ".swf"))),
                 Stored(bgdeck::kMasterScheme[0]), Stored(bgdeck::kMasterScheme[5]), "master");
  const auto picture = MovieTags(
      run.Out("master_slide_background_" + std::to_string(int32_t(bgdeck::kPictureMasterId)) + ".swf"));
  swfread::Bitmap bitmap;
  ASSERT_NE(OnlyBitmap(picture, bitmap), nullptr);
  EXPECT_EQ(bitmap.width, 800);
  ExpectNear(Pixel(bitmap, 400, 300), {0, 254, 0}, "master's metafile");
  EXPECT_FALSE(fs::exists(run.Out("slide_background_256.swf")));
  // The focus of its own shape (none) reverses the master's gradient.
  ExpectGradient(Fills(MovieTags(run.Out("slide_background_261.swf"))), Stored(bgdeck::kOtherScheme[5]),
                 Stored(bgdeck::kOtherScheme[0]), "own scheme");
  EXPECT_EQ(run.log.GetErrorCount(), 0) << ReadText(run.folder + "/log.html");
}

// Backgrounds of their own: a metafile picture as a bitmap of the slide's
// size in the metafile's colours, stretched over the slide; a pattern tile
// in the fill's two colours; a gradient in explicit colours; a PNG picture.
TEST(Backgrounds, OwnPictureMetafilePatternAndGradientBackgrounds) {
  BackgroundRun run("backgrounds-own");
  ASSERT_TRUE(run.ok);

  const auto metafile = MovieTags(run.Out("slide_background_257.swf"));
  swfread::Bitmap bitmap;
  ASSERT_NE(OnlyBitmap(metafile, bitmap), nullptr);
  EXPECT_EQ(bitmap.width, 800);
  EXPECT_EQ(bitmap.height, 600);
  ExpectNear(Pixel(bitmap, 130, 300), {254, 0, 0}, "left band");
  ExpectNear(Pixel(bitmap, 400, 300), {0, 254, 0}, "middle band");
  ExpectNear(Pixel(bitmap, 670, 300), {0, 0, 254}, "right band");
  const auto fills = Fills(metafile);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills.back().bitmapId, bitmap.id);
  EXPECT_EQ(fills.back().matrix.sx, 1310720);  // 800 pixels over 16000 twips

  const auto pattern = MovieTags(run.Out("slide_background_258.swf"));
  ASSERT_NE(OnlyBitmap(pattern, bitmap), nullptr);
  EXPECT_EQ(bitmap.format, 3);
  EXPECT_EQ(bitmap.width, 8);
  ASSERT_GE(bitmap.data.size(), 1024u + 8);
  const Rgb fore = Stored(bgdeck::kPatternFore), back = Stored(bgdeck::kPatternBack);
  EXPECT_EQ(Bytes(bitmap.data.begin(), bitmap.data.begin() + 7),
            Bytes({uint8_t(fore.r), uint8_t(fore.g), uint8_t(fore.b), 255, uint8_t(back.r), uint8_t(back.g),
                   uint8_t(back.b)}));
  EXPECT_EQ(Bytes(bitmap.data.begin() + 1024, bitmap.data.begin() + 1032), Bytes({0, 0, 0, 0, 1, 1, 1, 1}));

  ExpectGradient(Fills(MovieTags(run.Out("slide_background_259.swf"))), Stored(bgdeck::kGradientFore),
                 Stored(bgdeck::kGradientBack), "explicit colours");

  const auto png = MovieTags(run.Out("slide_background_260.swf"));
  ASSERT_NE(OnlyBitmap(png, bitmap), nullptr);
  EXPECT_EQ(bitmap.width, 16);
  ExpectNear(Pixel(bitmap, 8, 2), {254, 254, 0}, "upper half");
  ExpectNear(Pixel(bitmap, 8, 13), {254, 0, 254}, "lower half");
  EXPECT_EQ(run.log.GetErrorCount(), 0) << ReadText(run.folder + "/log.html");
}
