// Values below come from the glyf and hmtx tables of the files Arial and
// the wide-coverage face resolve to, fonts-liberation's LiberationSans-Regular.ttf
// and fonts-dejavu-core's DejaVuSans.ttf (em 2048, halved at em 1024): "X"
// advance 1366 with its top at 1409; space advance 569; Hebrew alef (DejaVu
// Sans only) advance 1369.
#include "converter/fonts/CFlashFontObj.h"

#include <gtest/gtest.h>

#include "converter/fonts/CCodeTable.h"
#include "converter/swf/SwfShapeRecords.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/tests/SwfTestBytes.h"
#include "platform/gdi/Font.h"

namespace {

// Builds the spec the tests share and checks that this machine's Arial is the file the expected
// numbers come from. The check is an EXPECT because gtest's ASSERT macros need a function
// returning void; after a mismatch the test goes on, and its number failures come with this
// message.
FontSpec Arial(std::int16_t height = -1024) {
  FontSpec s;
  s.faceName = "Arial";
  s.faceNameW = u"Arial";
  s.height = height;
  platform::gdi::LogFont lf;
  lf.faceName = u"Arial";
  auto font = platform::gdi::Font::Create(lf);
  EXPECT_TRUE(font && font->FilePath() == "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf")
      << "Arial resolves to " << (font ? font->FilePath() : "nothing")
      << ", not the file these values are of";
  return s;
}

// Net pen travel over the edges of a shape. Moves are counted but add no distance, so closed
// contours sum to (0, 0) however many there are.
struct EdgeSum {
  int dx = 0, dy = 0, edges = 0, moves = 0;
};

EdgeSum Sum(const SwfShape& glyph) {
  EdgeSum s;
  for (auto& r : glyph.Records()) {
    if (auto* e = dynamic_cast<const SwfStraightEdge*>(r.get())) s.dx += e->Dx(), s.dy += e->Dy(), ++s.edges;
    // A curve's anchor is relative to its control point, so the pen travels by the sum of both
    // deltas.
    if (auto* c = dynamic_cast<const SwfCurvedEdge*>(r.get()))
      s.dx += c->ControlDx() + c->AnchorDx(), s.dy += c->ControlDy() + c->AnchorDy(), ++s.edges;
    if (dynamic_cast<const SwfStyleChangeRecord*>(r.get())) ++s.moves;
  }
  return s;
}

// Style changes are compared through the bytes they write.
std::string Written(const SwfStyleChangeRecord& r) {
  return swftest::Written([&](SwfStream& s) { r.Write(s); });
}

}  // namespace

TEST(CFlashFontObj, GlyphOfXHangsFromItsTop) {
  FontSpec spec = Arial(-12);
  CFlashFontObj obj;
  SwfShape glyph;
  // The spec asks for height -12, yet the advance is that of em 1024: 1366 / 2 = 683.
  EXPECT_EQ(obj.GetGlyphData(spec, 'X', false, &glyph), 683);
  ASSERT_EQ(glyph.Records().size(), 14u);  // move, 11 lines, closing line, end
  // Start (556, 0) with the top of the "X" (704) moved to y = 0.
  auto* move = dynamic_cast<const SwfStyleChangeRecord*>(glyph.Records()[0].get());
  ASSERT_TRUE(move);
  SwfStyleChangeRecord expected(false, true, false, true, 556, 704, 0, 1, 0);
  EXPECT_EQ(Written(*move), Written(expected));
  auto* first = dynamic_cast<const SwfStraightEdge*>(glyph.Records()[1].get());
  ASSERT_TRUE(first);
  // The next point is (344.5, 308) with x cut to 344, so dx = 344 - 556 = -212; dy is negative
  // because y runs downwards.
  EXPECT_EQ(first->Dx(), -212);
  EXPECT_EQ(first->Dy(), -308);
  EdgeSum sum = Sum(glyph);
  EXPECT_EQ(sum.dx, 0);  // a closed contour
  EXPECT_EQ(sum.dy, 0);
  EXPECT_TRUE(dynamic_cast<const SwfEndShapeRecord*>(glyph.Records().back().get()));
}

TEST(CFlashFontObj, SpaceHasAnAdvanceAndNoOutline) {
  FontSpec spec = Arial();
  CFlashFontObj obj;
  SwfShape glyph;
  // Advances round while coordinates are cut: 569 / 2 = 284.5 gives 285, but the top of "X", 1409
  // / 2 = 704.5, gives 704.
  EXPECT_EQ(obj.GetGlyphData(spec, ' ', true, &glyph), 285);
  ASSERT_EQ(glyph.Records().size(), 2u);
  EXPECT_EQ(Sum(glyph).moves, 1);
}

TEST(CFlashFontObj, MissingCharacterIsOutlinedInTheFallbackFont) {
  FontSpec spec = Arial();
  CFlashFontObj obj;
  SwfShape glyph;
  EXPECT_EQ(obj.GetGlyphData(spec, 0x05D0, true, &glyph), 685);  // DejaVu Sans: 1369 / 2, rounded
  EdgeSum sum = Sum(glyph);
  EXPECT_GT(sum.edges, 10);
  EXPECT_EQ(sum.dx, 0);
  EXPECT_EQ(sum.dy, 0);
}

TEST(CFlashFontObj, TextShapeAndItsAdvance) {
  EXPECT_FLOAT_EQ(CFlashFontObj::OutlineScale(-12), 1024.0f / 12.0f);
  // The cast cuts towards zero, so a product even slightly short of -1024 would give -1023.
  EXPECT_EQ(static_cast<int>(-12 * CFlashFontObj::OutlineScale(-12)), -1024);
  EXPECT_EQ(CFlashFontObj::OutlineScale(2000), 1.0f);

  FontSpec spec = Arial(-12);
  CFlashFontObj obj;
  SwfColor black(0, 0, 0);
  obj.Create("XX", spec, black, false, nullptr);
  ASSERT_TRUE(obj.GetObject());
  EXPECT_EQ(obj.GetFontHeight(), -12);
  // Dividing 1366 by the scale of about 85.33 gives roughly 16 units at height 12.
  EXPECT_EQ(obj.GetTotalAdvance(), 2 * 683);  // at the outline height; the caller divides by the scale
  const SwfRect& b = obj.GetObject()->Bounds();
  EXPECT_EQ(b.xmin, 0);
  EXPECT_EQ(b.ymin, 0);  // the top of the "X" lies at 0
  // The second "X" starts at 683 and its outline reaches 661 further.
  EXPECT_GE(b.xmax, 683 + 661);
  EXPECT_EQ(b.ymax, 704);  // the baseline at the cap top

  FontSpec spaces = Arial();
  CFlashFontObj blank;
  auto shape = blank.GetTextObj(spaces, u"   ", black, true, nullptr);
  ASSERT_TRUE(shape);
  // Each blank is rounded before adding: 3 * 285 = 855, not 3 * 284.5 = 853.5.
  EXPECT_EQ(blank.GetTotalAdvance(), 3 * 285);
}

TEST(CFlashFontObj, EscapementMovesFollowingCharactersUp) {
  FontSpec flat = Arial();
  CFlashFontObj obj;
  obj.GetTextBounds(flat, "XX", nullptr, false);
  // The bounds lie in the shared outline state, so they are copied before the second GetTextBounds
  // call replaces them.
  int flatTop = GetOutlineState().minY, flatRight = GetOutlineState().maxX;
  EXPECT_EQ(flatTop, -704);
  FontSpec up = Arial();
  // 900 tenths of a degree is a quarter turn: the second "X" starts 683 higher, which puts its top
  // at -704 - 683 = -1387 or above.
  up.escapement = 900;
  obj.GetTextBounds(up, "XX", nullptr, false);
  EXPECT_LE(GetOutlineState().minY, -704 - 683);
  EXPECT_LT(GetOutlineState().maxX, flatRight);
  EXPECT_EQ(obj.GetTotalAdvance(), 2 * 683);
  // The cap height is a fixed share of the ascent, about 688.8 here, not the outline's top of 704.
  EXPECT_NEAR(obj.GetCapHeight(), 927 * 0.74301369863, 1e-6);  // ascent 1854 / 2
}

TEST(CCodeTable, EntriesInOrderWithFirstShapeAndLastInfo) {
  CCodeTable table;
  SwfShape a, b, c;
  table.put_gdata('A', 600, &a);
  table.put_gdata('B', 700, &b);
  // A repeated code adds an entry instead of replacing one: 'A' now has indexes 0 and 2, and
  // GetGlyphInfo answers from the later, get_glyphDef from the earlier.
  table.put_gdata('A', 650, &c);
  EXPECT_EQ(table.GetCount(), 3);
  int index = 0;
  std::int16_t advance = 0;
  table.GetGlyphInfo('A', index, advance);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(advance, 650);
  table.GetGlyphInfo('B', index, advance);
  EXPECT_EQ(index, 1);
  std::unique_ptr<SwfShape> made;
  EXPECT_EQ(table.get_glyphDef('A', made), &a);
  // `made` is filled just when the code is unknown; it then owns the new shape, which holds a lone
  // end record and is not entered in the table.
  EXPECT_FALSE(made);
  EXPECT_TRUE(table.HasCode('B'));
  EXPECT_FALSE(table.HasCode('Z'));

  table.GetGlyphInfo('Z', index, advance);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(advance, 0);
  SwfShape* fresh = table.get_glyphDef('Z', made);
  ASSERT_TRUE(made);
  EXPECT_EQ(fresh, made.get());
  ASSERT_EQ(made->Records().size(), 1u);
  EXPECT_TRUE(dynamic_cast<const SwfEndShapeRecord*>(made->Records()[0].get()));
  EXPECT_EQ(table.GetCount(), 3);
  int seen = 0;
  // First and Next share a position kept in the table, and the walk follows insertion order.
  for (auto* e = table.First(); e; e = table.Next()) EXPECT_EQ(e->glyphIndex, seen++);
  EXPECT_EQ(seen, 3);
}
