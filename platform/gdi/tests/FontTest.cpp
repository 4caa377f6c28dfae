// Reference values below were read once from the glyf, hmtx, OS/2 and cmap
// tables of the files of Debian's fonts-liberation (1.07) and
// fonts-dejavu-core (units of an em of 2048; at height -1024 every value is
// halved). The tests load those files by path: fonts-liberation2, which
// office packages bring, has other outlines under the same family names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "platform/fs/tests/TestScratch.h"
#include "platform/gdi/Font.h"
#include "platform/testing/TestSupport.h"

using namespace platform::gdi;

namespace {

const std::string kLiberation = "/usr/share/fonts/truetype/liberation/";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kLiberationSans = kLiberation + "LiberationSans-Regular.ttf";
const std::string kDejaVuSans = kDejaVu + "DejaVuSans.ttf";

LogFont Desc(const std::u16string& face, int height = -1024, int weight = 400, bool italic = false) {
  LogFont lf;
  lf.faceName = face;
  lf.height = height;
  lf.weight = weight;
  lf.italic = italic;
  return lf;
}

std::string FileOf(const std::u16string& face, int weight = 400, bool italic = false) {
  auto f = Font::Create(Desc(face, -12, weight, italic));
  return f ? f->FilePath() : "";
}

std::unique_ptr<Font> LiberationSans(int height = -1024) {
  return Font::FromFile(kLiberationSans, Desc(u"Arial", height));
}

// Half a font unit in 16.16.
PointFx Half(int x, int y) { return PointFx{x * 32768, y * 32768}; }

}  // namespace

// The files come from the packages the project installs, whatever else the
// machine has: fontconfig alone would pick fonts-liberation2's files where
// it is installed, fonts-dejavu-extra's oblique for an italic DejaVu Sans,
// and its own stand-in (Carlito, say) for a face the machine lacks.
TEST(GdiFont, FacesResolveToFixedFiles) {
  unsetenv("FENWRIGHT_WIDE_FONT");
  ResetFaceSubstitutes();
  struct {
    std::u16string face;
    int weight;
    bool italic;
    std::string file;
  } cases[] = {
      {u"Arial", 400, false, kLiberationSans},
      {u"ARIAL", 700, false, kLiberation + "LiberationSans-Bold.ttf"},
      {u"Arial", 550, false, kLiberationSans},
      {u"Arial", 600, false, kLiberation + "LiberationSans-Bold.ttf"},
      {u"Arial", 0, true, kLiberation + "LiberationSans-Italic.ttf"},
      {u"liberation sans", 400, false, kLiberationSans},
      {u"Times New Roman", 400, false, kLiberation + "LiberationSerif-Regular.ttf"},
      {u"Courier New", 700, true, kLiberation + "LiberationMono-BoldItalic.ttf"},
      {u"Arial Narrow", 400, false, kLiberation + "LiberationSansNarrow-Regular.ttf"},
      {u"Arial Unicode MS", 400, false, kDejaVuSans},
      {u"Arial Unicode MS", 400, true, kDejaVuSans},  // the package has no oblique
      {u"DejaVu Sans", 900, true, kDejaVu + "DejaVuSans-Bold.ttf"},
      {u"No Such Face 4711", 400, false, kDejaVuSans},
      {u"", 400, false, kDejaVuSans},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileOf(c.face, c.weight, c.italic), c.file) << c.file << " weight " << c.weight;

  SetFaceSubstitute(u"Arial Unicode MS", u"DejaVu Serif");
  EXPECT_EQ(FileOf(u"Arial Unicode MS"), kDejaVu + "DejaVuSerif.ttf");
  ResetFaceSubstitutes();
  EXPECT_EQ(FileOf(u"arial unicode ms"), kDejaVuSans);

  setenv("FENWRIGHT_WIDE_FONT", "Liberation Serif", 1);
  ResetFaceSubstitutes();
  EXPECT_EQ(FileOf(u"Arial Unicode MS"), kLiberation + "LiberationSerif-Regular.ttf");
  unsetenv("FENWRIGHT_WIDE_FONT");
  ResetFaceSubstitutes();
}

// A face the machine lacks is drawn with its metric-compatible substitute,
// else with the stand-in of the kind its pitch and family byte and its
// character set tell; the kind never overrides a face that is installed.
TEST(GdiFont, MissingFacesTakeTheirSubstituteOrTheirKind) {
  ResetFaceSubstitutes();
  const std::string crosextra = "/usr/share/fonts/truetype/crosextra/";
  if (access((crosextra + "Carlito-Regular.ttf").c_str(), R_OK) != 0 ||
      access((crosextra + "Caladea-Regular.ttf").c_str(), R_OK) != 0) {
    if (fw_test::UnderCi())
      FAIL() << "fonts-crosextra-carlito and fonts-crosextra-caladea are not installed";
    GTEST_SKIP() << "needs fonts-crosextra-carlito and fonts-crosextra-caladea";
  }
  constexpr std::uint8_t kRoman = 0x12, kSwiss = 0x22, kModern = 0x31, kFixedSwiss = 0x21, kScript = 0x42;
  struct {
    std::u16string face;
    std::uint8_t pitchAndFamily;
    std::uint8_t charSet;
    int weight;
    bool italic;
    std::string file;
  } cases[] = {
      {u"Calibri", 0, 0, 400, false, crosextra + "Carlito-Regular.ttf"},
      {u"CALIBRI", kSwiss, 0, 700, true, crosextra + "Carlito-BoldItalic.ttf"},
      {u"Cambria", kRoman, 0, 700, false, crosextra + "Caladea-Bold.ttf"},
      {u"Book Antiqua 4711", kRoman, 0, 400, false, kLiberation + "LiberationSerif-Regular.ttf"},
      {u"Book Antiqua 4711", kRoman, 0, 400, true, kLiberation + "LiberationSerif-Italic.ttf"},
      {u"Tahoma 4711", kSwiss, 0, 700, false, kLiberation + "LiberationSans-Bold.ttf"},
      // Faces of well-known widths take the Debian face drawn to them.
      {u"Helvetica", kSwiss, 0, 400, false, kLiberationSans},
      {u"Times", kRoman, 0, 700, false, kLiberation + "LiberationSerif-Bold.ttf"},
      {u"Tahoma", kSwiss, 0, 400, false, kDejaVuSans},
      {u"VERDANA", kSwiss, 0, 400, false, kDejaVuSans},
      {u"Geneva", kSwiss, 0, 700, false, kDejaVu + "DejaVuSans-Bold.ttf"},
      {u"Georgia", kRoman, 0, 400, false, "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
      {u"Lucida Console 4711", kModern, 0, 400, false, kLiberation + "LiberationMono-Regular.ttf"},
      {u"Fixed 4711", kFixedSwiss, 0, 400, false, kLiberation + "LiberationMono-Regular.ttf"},
      {u"Brush Script 4711", kScript, 0, 400, false, kDejaVuSans},
      {u"Wingdings 4711", kRoman, 2, 400, false, kDejaVuSans},
      // Installed faces stay themselves whatever the byte says.
      {u"Arial", kRoman, 0, 400, false, kLiberationSans},
      {u"DejaVu Sans", kModern, 0, 400, false, kDejaVuSans},
  };
  for (const auto& c : cases) {
    LogFont lf = Desc(c.face, -12, c.weight, c.italic);
    lf.pitchAndFamily = c.pitchAndFamily;
    lf.charSet = c.charSet;
    auto f = Font::Create(lf);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->FilePath(), c.file) << std::string(c.face.begin(), c.face.end()) << " "
                                     << int(c.pitchAndFamily);
  }
}

TEST(GdiFont, FromFileLoadsThatFileOrNothing) {
  auto f = Font::FromFile(kDejaVuSans, Desc(u"Arial"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->FilePath(), kDejaVuSans);
  EXPECT_EQ(f->FamilyName(), "DejaVu Sans");
  EXPECT_FALSE(Font::FromFile(kLiberation + "NoSuchFile.ttf", Desc(u"Arial")));
  const std::string junk = fw_test::ScratchPath("junk.ttf");
  std::ofstream(junk) << "not a font";
  EXPECT_FALSE(Font::FromFile(junk, Desc(u"Arial")));
}

TEST(GdiFont, StraightOutlineMatchesTheFontFile) {
  auto f = LiberationSans();
  ASSERT_TRUE(f);
  std::vector<OutlinePolygon> out;
  ASSERT_TRUE(f->GlyphOutline('X', out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].start, Half(1112, 0));
  ASSERT_EQ(out[0].curves.size(), 1u);
  const auto& line = out[0].curves[0];
  EXPECT_EQ(line.type, CurveType::Line);
  std::vector<PointFx> expected = {Half(689, 616),   Half(257, 0),    Half(46, 0),    Half(582, 732),
                                   Half(87, 1409),   Half(298, 1409), Half(690, 856), Half(1071, 1409),
                                   Half(1282, 1409), Half(800, 739),  Half(1323, 0)};
  EXPECT_EQ(line.points, expected);
}

TEST(GdiFont, CurvedOutlineKeepsControlPointsAndEndsOnTheStart) {
  auto f = LiberationSans();
  ASSERT_TRUE(f);
  std::vector<OutlinePolygon> out;
  ASSERT_TRUE(f->GlyphOutline('O', out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].start, Half(1495, 711));
  ASSERT_EQ(out[0].curves.size(), 4u);
  const auto& first = out[0].curves[0];
  EXPECT_EQ(first.type, CurveType::QSpline);
  std::vector<PointFx> expected = {Half(1495, 546), Half(1400, 276), Half(1220, 84), Half(960, -20),
                                   Half(795, -20)};
  EXPECT_EQ(first.points, expected);
  EXPECT_EQ(out[0].curves[3].points.back(), out[0].start);
  EXPECT_EQ(out[1].start, Half(1300, 711));

  ASSERT_TRUE(f->GlyphOutline(' ', out));
  EXPECT_TRUE(out.empty());
}

TEST(GdiFont, AdvancesAbcWidthsAndMetrics) {
  auto f = LiberationSans();
  ASSERT_TRUE(f);
  AbcWidth abc[3];
  ASSERT_TRUE(f->CharAbcWidths('X', 'X', abc));
  EXPECT_EQ(abc[0].a, 23);           // lsb 46
  EXPECT_EQ(abc[0].Advance(), 683);  // 1366
  ASSERT_TRUE(f->CharAbcWidths(' ', ' ', abc));
  EXPECT_EQ(abc[0].Advance(), 285);  // 569, rounded
  EXPECT_FALSE(f->CharAbcWidths(2, 1, abc));
  TextMetrics tm = f->Metrics();
  EXPECT_EQ(tm.ascent, 927);   // usWinAscent 1854
  EXPECT_EQ(tm.descent, 217);  // usWinDescent 434

  // A positive height is the cell: 2288 = winAscent + winDescent is an em of 2048.
  auto cell = LiberationSans(2288);
  ASSERT_TRUE(cell);
  EXPECT_DOUBLE_EQ(cell->EmSize(), 2048.0);
  ASSERT_TRUE(cell->CharAbcWidths('X', 'X', abc));
  EXPECT_EQ(abc[0].Advance(), 1366);
}

// Widths and outlines come from one load of each glyph, scaled for every
// size: the whole table and single codes agree at each size, and asking
// again, at another size or for the outline, loads nothing more.
TEST(GdiFont, EachGlyphIsLoadedOnceForEverySizeAndUse) {
  auto small = LiberationSans();
  auto large = LiberationSans(2288);  // an em of 2048
  ASSERT_TRUE(small && large);
  AbcWidth table[256], one;
  ASSERT_TRUE(small->CharAbcWidths(0, 255, table));
  EXPECT_EQ(table['X'].Advance(), 683);
  EXPECT_EQ(table['X'].a, 23);
  ASSERT_TRUE(large->CharAbcWidths(0, 255, table));
  EXPECT_EQ(table['X'].Advance(), 1366);
  EXPECT_EQ(table[' '].Advance(), 569);
  ASSERT_TRUE(large->CharAbcWidths('X', 'X', &one));
  EXPECT_EQ(one.a, table['X'].a);
  EXPECT_EQ(one.b, table['X'].b);

  // Latin Extended-A, which no other test asks for.
  std::vector<AbcWidth> extended(0x80);
  ASSERT_TRUE(small->CharAbcWidths(0x100, 0x17F, extended.data()));
  const std::size_t loads = small->LoadedGlyphCount();
  EXPECT_EQ(large->LoadedGlyphCount(), loads);  // one cache for the file
  auto third = LiberationSans(-37);
  ASSERT_TRUE(third);
  std::vector<OutlinePolygon> out;
  for (auto* f : {small.get(), large.get(), third.get()}) {
    ASSERT_TRUE(f->CharAbcWidths(0x100, 0x17F, extended.data()));
    ASSERT_TRUE(f->CharAbcWidths(0, 255, table));
    for (std::uint32_t c = 0x100; c < 0x180; ++c) ASSERT_TRUE(f->GlyphOutline(c, out));
  }
  EXPECT_EQ(small->LoadedGlyphCount(), loads);
  // The outline scales with the em: the start of "X" at 37 pixels.
  ASSERT_TRUE(third->GlyphOutline('X', out));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].start.x, static_cast<std::int32_t>(std::lround(1112 * 37.0 / 2048 * 65536)));
  // The shared outline is the same, made once for each size.
  for (auto* f : {small.get(), third.get()}) {
    ASSERT_TRUE(f->GlyphOutline('O', out));
    auto shared = f->SharedGlyphOutline('O');
    ASSERT_TRUE(shared);
    ASSERT_EQ(shared->size(), out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ((*shared)[i].start, out[i].start);
      ASSERT_EQ((*shared)[i].curves.size(), out[i].curves.size());
      for (std::size_t c = 0; c < out[i].curves.size(); ++c)
        EXPECT_EQ((*shared)[i].curves[c].points, out[i].curves[c].points);
    }
    EXPECT_EQ(f->SharedGlyphOutline('O'), shared);
  }
  EXPECT_NE(small->SharedGlyphOutline('O'), third->SharedGlyphOutline('O'));
  auto blank = small->SharedGlyphOutline(' ');
  ASSERT_TRUE(blank);
  EXPECT_TRUE(blank->empty());
}

TEST(GdiFont, CoverageAndFontTables) {
  auto sans = LiberationSans();
  auto wide = Font::FromFile(kDejaVuSans, Desc(u"Arial Unicode MS"));
  ASSERT_TRUE(sans && wide);
  EXPECT_TRUE(sans->HasGlyph('A'));
  EXPECT_FALSE(sans->HasGlyph(0x05D0));  // Hebrew alef: not in Liberation Sans
  EXPECT_TRUE(wide->HasGlyph(0x05D0));
  auto cmap = sans->FontData("cmap");
  ASSERT_TRUE(cmap.has_value());
  ASSERT_GE(cmap->size(), 4u);
  EXPECT_EQ((*cmap)[0], 0);
  EXPECT_EQ((*cmap)[1], 0);  // version 0
  EXPECT_FALSE(sans->FontData("zzzz").has_value());
  // The shared copy: the same bytes, read once for every font of the file.
  auto shared = sans->SharedFontData("cmap");
  ASSERT_TRUE(shared);
  EXPECT_EQ(*shared, *cmap);
  EXPECT_EQ(LiberationSans(-12)->SharedFontData("cmap"), shared);
  EXPECT_NE(wide->SharedFontData("cmap"), shared);
  EXPECT_FALSE(sans->SharedFontData("zzzz"));
  EXPECT_FALSE(sans->SharedFontData("zzzz"));

  DeviceContext dc;
  EXPECT_EQ(dc.SelectFont(sans.get()), nullptr);
  EXPECT_EQ(dc.SelectFont(wide.get()), sans.get());
  EXPECT_EQ(dc.SelectedFont(), wide.get());
}
