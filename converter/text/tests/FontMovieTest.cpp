// The font movie the text movies import their fonts from: the used slots'
// fonts and font infos, exported under their names, read back from the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "converter/base/WException.h"
#include "converter/swf/SwfShapeRecords.h"
#include "converter/swf/tests/SwfTagReader.h"
#include "converter/text/SharedFonts.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le16;

namespace {

namespace fs = std::filesystem;
using swfread::Bytes;

std::string Scratch(const std::string& name) {
  std::string path = std::string(FW_TEST_BINARY_DIR) + "/" + name;
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

int16_t Square(uint16_t, FontSpec&, SwfShape*) { return 600; }

struct Asset {
  int id;
  std::string name;
  bool operator==(const Asset&) const = default;
};

std::vector<Asset> ReadExports(const Bytes& body) {
  std::vector<Asset> out;
  size_t pos = 2;
  for (int n = Le16(body.data()); n > 0; --n) {
    const int id = body.at(pos) | body.at(pos + 1) << 8;
    pos += 2;
    std::string name;
    while (body.at(pos) != 0) name += char(body[pos++]);
    ++pos;
    out.push_back({id, name});
  }
  return out;
}

TEST(FontMovie, HoldsEveryUsedSlotUnderItsExportName) {
  SharedFonts fonts(4, 100);
  FontSpec spec;
  // Font 0 regular with two glyphs; font 3 bold italic with one.
  fonts.Glyph(0, u'A', spec, Square);
  fonts.Glyph(0, u'B', spec, Square);
  fonts.Glyph(3 * 4 + 3, u'C', spec, Square);
  fonts.Slot(0)->used = fonts.Slot(15)->used = true;
  // A slot with glyphs but never marked used stays out.
  fonts.Glyph(5, u'D', spec, Square);

  const std::string folder = Scratch("font_movie");
  const std::string path = fonts.WriteFontMovie(folder, "ABCDEF0123");
  EXPECT_EQ(path, folder + "/fonts/ABCDEF0123.swf");
  const Bytes file = ReadFile(path);
  ASSERT_GT(file.size(), 21u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "FWS");
  EXPECT_EQ(file[3], 6);
  // The stage: 533 x 533 twips in a 15-bit rectangle, then 25 fps.
  swfread::BitReader r(file, 8);
  const int bits = int(r.UB(5));
  EXPECT_EQ(r.SB(bits), 0);
  EXPECT_EQ(r.SB(bits), 533);
  EXPECT_EQ(r.SB(bits), 0);
  EXPECT_EQ(r.SB(bits), 533);
  r.Align();
  const size_t rateAt = r.Pos();
  EXPECT_EQ(file[rateAt + 1], 25);

  std::vector<int> codes;
  std::vector<int> fontIds;
  std::vector<Asset> exports;
  for (const auto& [code, body] : swfread::SplitTags(file, rateAt + 4)) {
    codes.push_back(code);
    if (code == int(SwfTagCode::DefineFont2)) fontIds.push_back(Le16(body.data()));
    if (code == int(SwfTagCode::ExportAssets)) exports = ReadExports(body);
  }
  EXPECT_EQ(codes, (std::vector<int>{48, 62, 48, 62, 56, 1, 0}));
  EXPECT_EQ(fontIds, (std::vector<int>{100, 130}));
  EXPECT_EQ(exports, (std::vector<Asset>{{100, "VandreliteFont0"}, {130, "VandreliteFont3BI"}}));

  // The slots keep their tags: a glyph made afterwards still goes in, and
  // the movie written again holds it.
  fonts.Glyph(0, u'E', spec, Square);
  EXPECT_EQ(fonts.Slot(0)->glyphs.Entries().size(), 3u);
  EXPECT_GT(ReadFile(fonts.WriteFontMovie(folder, "ABCDEF0123")).size(), file.size());
}

TEST(FontMovie, WritesAnEmptyExportWithoutTextAndRefusesNamesThatLeaveTheFolder) {
  const std::string folder = Scratch("font_movie_empty");
  SharedFonts none(0, 1);
  const Bytes file = ReadFile(none.WriteFontMovie(folder, "X"));
  std::vector<int> codes;
  for (const auto& tag : swfread::SplitTags(file, 21)) codes.push_back(tag.first);
  EXPECT_EQ(codes, (std::vector<int>{56, 1, 0}));

  for (const std::string bad : {"", "..", "../escape", "a/b", "a\\b"})
    EXPECT_THROW(none.WriteFontMovie(folder, bad), WException) << bad;
  EXPECT_FALSE(fs::exists(fs::path(folder) / "escape.swf"));
  // A file where the fonts folder belongs is an error, not a crash.
  const std::string blocked = Scratch("font_movie_blocked");
  std::ofstream(blocked + "/fonts") << "x";
  EXPECT_THROW(none.WriteFontMovie(blocked, "X"), WException);
}

}  // namespace
