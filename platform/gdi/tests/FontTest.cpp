// Reference values below were read once from the glyf, hmtx, OS/2 and cmap
// tables of the Debian fonts-liberation and fonts-dejavu-core files (units
// of an em of 2048; at height -1024 every value is halved).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gdi/Font.h"

using namespace platform::gdi;

namespace {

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
  if (!f) return "";
  auto p = f->FilePath();
  return p.substr(p.find_last_of('/') + 1);
}

// Half a font unit in 16.16.
PointFx Half(int x, int y) { return PointFx{x * 32768, y * 32768}; }

}  // namespace

TEST(GdiFont, WindowsFacesResolveToMetricCompatibleFiles) {
  unsetenv("FENWRIGHT_WIDE_FONT");
  ResetFaceSubstitutes();
  struct {
    std::u16string face;
    int weight;
    bool italic;
    const char* file;
  } cases[] = {
      {u"Arial", 400, false, "LiberationSans-Regular.ttf"},
      {u"ARIAL", 700, false, "LiberationSans-Bold.ttf"},
      {u"Arial", 400, true, "LiberationSans-Italic.ttf"},
      {u"Times New Roman", 400, false, "LiberationSerif-Regular.ttf"},
      {u"Courier New", 700, true, "LiberationMono-BoldItalic.ttf"},
      {u"Arial Unicode MS", 400, false, "DejaVuSans.ttf"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileOf(c.face, c.weight, c.italic), c.file) << c.file;

  SetFaceSubstitute(u"Arial Unicode MS", u"DejaVu Serif");
  EXPECT_EQ(FileOf(u"Arial Unicode MS"), "DejaVuSerif.ttf");
  ResetFaceSubstitutes();
  EXPECT_EQ(FileOf(u"arial unicode ms"), "DejaVuSans.ttf");

  setenv("FENWRIGHT_WIDE_FONT", "Liberation Serif", 1);
  ResetFaceSubstitutes();
  EXPECT_EQ(FileOf(u"Arial Unicode MS"), "LiberationSerif-Regular.ttf");
  unsetenv("FENWRIGHT_WIDE_FONT");
  ResetFaceSubstitutes();
}

TEST(GdiFont, StraightOutlineMatchesTheFontFile) {
  auto f = Font::Create(Desc(u"Arial"));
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
  auto f = Font::Create(Desc(u"Arial"));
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
  auto f = Font::Create(Desc(u"Arial"));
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
  auto cell = Font::Create(Desc(u"Arial", 2288));
  EXPECT_DOUBLE_EQ(cell->EmSize(), 2048.0);
  ASSERT_TRUE(cell->CharAbcWidths('X', 'X', abc));
  EXPECT_EQ(abc[0].Advance(), 1366);
}

TEST(GdiFont, CoverageAndFontTables) {
  auto sans = Font::Create(Desc(u"Arial"));
  auto wide = Font::Create(Desc(u"Arial Unicode MS"));
  EXPECT_TRUE(sans->HasGlyph('A'));
  EXPECT_FALSE(sans->HasGlyph(0x05D0));  // Hebrew alef: not in Liberation Sans
  EXPECT_TRUE(wide->HasGlyph(0x05D0));
  auto cmap = sans->FontData("cmap");
  ASSERT_TRUE(cmap.has_value());
  ASSERT_GE(cmap->size(), 4u);
  EXPECT_EQ((*cmap)[0], 0);
  EXPECT_EQ((*cmap)[1], 0);  // version 0
  EXPECT_FALSE(sans->FontData("zzzz").has_value());

  DeviceContext dc;
  EXPECT_EQ(dc.SelectFont(sans.get()), nullptr);
  EXPECT_EQ(dc.SelectFont(wide.get()), sans.get());
  EXPECT_EQ(dc.SelectedFont(), wide.get());
}
