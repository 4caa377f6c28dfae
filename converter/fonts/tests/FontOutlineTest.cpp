#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/fonts/CFlashFontObj.h"
#include "platform/base/ByteOrder.h"

using platform::base::PutBe16;

namespace gdi = platform::gdi;

namespace {

// The files Arial and the wide-coverage face resolve to, whatever other
// font packages the machine has (fonts-liberation2's Liberation Sans has
// other outlines, and a Hebrew alef).
const std::string kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Writes each record as text: "S x y" (with styles: "N line x y"), "L dx dy",
// "C cdx cdy adx ady".
class Recorder : public OutlineTarget {
public:
  std::vector<std::string> out;
  void StyleChange(bool withStyles, bool hasLine, int lineStyle, int x, int y) override {
    out.push_back(withStyles ? "N " + std::to_string(hasLine ? lineStyle : 0) + " " + P(x, y)
                             : "S " + P(x, y));
  }
  void StraightEdge(int dx, int dy) override { out.push_back("L " + P(dx, dy)); }
  void CurvedEdge(int a, int b, int c, int d) override { out.push_back("C " + P(a, b) + " " + P(c, d)); }

private:
  static std::string P(int a, int b) { return std::to_string(a) + " " + std::to_string(b); }
};

void Reset(bool boundsOnly = false) {
  GetOutlineState() = OutlineState{};
  GetOutlineState().boundsOnly = boundsOnly;
  GetOutlineState().reset = true;
}

FontSpec Spec(const std::u16string& face, std::int16_t height = -1024) {
  FontSpec s;
  s.faceNameW = face;
  s.height = height;
  return s;
}

using Table = std::vector<std::uint8_t>;

// A cmap with one (3, encoding) subtable of the given format and segments.
Table Cmap(int encoding, int format, const std::vector<std::pair<unsigned, unsigned>>& segments) {
  Table t;
  PutBe16(t, 0), PutBe16(t, 1), PutBe16(t, 3), PutBe16(t, encoding), PutBe16(t, 0), PutBe16(t, 12);
  PutBe16(t, format), PutBe16(t, 0), PutBe16(t, 0), PutBe16(t, segments.size() * 2);
  PutBe16(t, 0), PutBe16(t, 0), PutBe16(t, 0);
  for (auto& s : segments) PutBe16(t, s.second);
  PutBe16(t, 0);
  for (auto& s : segments) PutBe16(t, s.first);
  return t;
}

}  // namespace

TEST(FontOutline, SinkRulesAndOffsets) {
  Reset();
  GetOutlineState().offsetY = -10;
  GetOutlineState().lineFlag = true;
  GetOutlineState().lineStyle = 1;
  Recorder r;
  OutlineNew(&r, 5, 20);             // (5, 10) after the offset
  OutlineLine(&r, 5, 20);            // zero length: one unit across
  OutlineCurve(&r, 7, 20, 10, 14);   // the pen stayed at (5, 10): control delta (2, 0)
  OutlineCurve(&r, 10, 14, 10, 14);  // control at the pen and end at the control
  OutlineClose(&r, 5, 20);
  OutlineClose(&r, 5, 20);  // at the pen already: nothing
  OutlineChange(&r, 1, 2);
  std::vector<std::string> expected = {"N 1 5 -10", "L 1 0", "C 2 0 3 6", "C -1 0 -1 0", "L -5 -6", "S 1 8"};
  EXPECT_EQ(r.out, expected);
}

TEST(FontOutline, BoundsOnlyWidensTheBoxAndAddsNothing) {
  Reset(true);
  Recorder r;
  OutlineNew(&r, 10, 10);
  OutlineCurve(&r, -5, 30, 20, 0);
  OutlineLine(&r, 0, -7);
  OutlineClose(&r, 100, 100);  // the close sink adds no box point
  EXPECT_TRUE(r.out.empty());
  const OutlineState& s = GetOutlineState();
  EXPECT_EQ(s.minX, -5);
  EXPECT_EQ(s.maxX, 20);
  EXPECT_EQ(s.minY, -30);  // y negated
  EXPECT_EQ(s.maxY, 7);
}

TEST(FontOutline, WalkOfStraightAndCurvedGlyphs) {
  auto font = gdi::Font::FromFile(
      kLiberationSans, gdi::LogFont{-1024, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0, 0, u"Arial"});
  ASSERT_TRUE(font);
  Reset();
  Recorder x;
  ASSERT_TRUE(WalkCharacterOutline(*font, 'X', &x));
  // Start (1112, 0)/2, then to (689, 616)/2 = (344.5, 308) whose integer part is 344.
  ASSERT_EQ(x.out.size(), 13u);  // style change, 11 lines, the closing line
  EXPECT_EQ(x.out[0], "N 0 556 0");
  EXPECT_EQ(x.out[1], "L -212 -308");
  EXPECT_EQ(x.out[12], "L -105 0");  // (661, 0) back to the start

  Reset();
  Recorder o;
  ASSERT_TRUE(WalkCharacterOutline(*font, 'O', &o));
  // Start (747, 355); the first record's points (747, 273) and (700, 138):
  // the first curve ends at their midpoint (723, 205).
  EXPECT_EQ(o.out[0], "N 0 747 -355");
  EXPECT_EQ(o.out[1], "C 0 82 -24 68");
  int contours = 0;
  for (auto& s : o.out) contours += s[0] == 'N' || s[0] == 'S';
  EXPECT_EQ(contours, 2);

  Recorder space;
  EXPECT_FALSE(WalkCharacterOutline(*font, ' ', &space));
  EXPECT_TRUE(space.out.empty());
}

TEST(FontOutline, CmapTableCoverage) {
  struct Case {
    const char* name;
    Table table;
    std::uint16_t code;
    bool covered;
    std::uint16_t codeAfter;
  } cases[] = {
      {"in a unicode segment", Cmap(1, 4, {{0x20, 0x7E}}), 0x41, true, 0x41},
      {"outside every segment", Cmap(1, 4, {{0x20, 0x7E}}), 0x5D0, false, 0x5D0},
      {"no segments", Cmap(1, 4, {}), 0x41, false, 0x41},
      {"unicode not format 4", Cmap(1, 6, {}), 0x5D0, true, 0x5D0},
      {"symbol at 0xF000", Cmap(0, 4, {{0xF020, 0xF0FF}}), 0x41, true, 0xF041},
      {"symbol missing", Cmap(0, 4, {{0xF020, 0xF03F}}), 0x41, false, 0x41},
      {"no subtable of ours", Cmap(10, 4, {}), 0x41, true, 0x41},
      {"empty table", Table{}, 0x41, true, 0x41},
      {"cut short", Table{0, 0, 0, 1, 0, 3, 0, 1, 0, 0, 0, 12, 0, 4}, 0x41, false, 0x41},
      {"code 0", Cmap(1, 4, {}), 0, true, 0},
  };
  for (auto& c : cases) {
    std::uint16_t code = c.code;
    EXPECT_EQ(CmapTableCovers(c.table, code), c.covered) << c.name;
    EXPECT_EQ(code, c.codeAfter) << c.name;
  }
}

TEST(FontOutline, MissingCharacterTakesTheFallbackFont) {
  FontSpec spec = Spec(u"Arial");
  gdi::DeviceContext dc;
  gdi::Font* previous = nullptr;
  auto plain = CreateFontForCharacter(spec, -1024, 'A', dc, previous, true);
  ASSERT_TRUE(plain);
  EXPECT_EQ(spec.outPrecision, 7);
  EXPECT_EQ(plain->FilePath(), kLiberationSans);
  EXPECT_EQ(dc.SelectedFont(), plain.get());

  gdi::DeviceContext dc2;
  auto hebrew = CreateFontForCharacter(spec, -1024, 0x05D0, dc2, previous, true);
  ASSERT_TRUE(hebrew);
  EXPECT_EQ(hebrew->FilePath(), kDejaVuSans);

  gdi::DeviceContext dc3;
  EXPECT_FALSE(CreateFontForCharacter(spec, -1024, 0x05D0, dc3, previous, false));
  EXPECT_EQ(dc3.SelectedFont(), nullptr);

  EXPECT_FALSE(FontCoversText(spec, 0x05D0));
  EXPECT_TRUE(FontCoversText(spec, 'A'));
  FontSpec wide = Spec(u"Arial Unicode MS");
  EXPECT_TRUE(FontCoversText(wide, 0x05D0));
}
