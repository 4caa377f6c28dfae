// Writes a movie with every kind of character the writer makes: solid,
// gradient and bitmap fills, lines, a sprite, an embedded font with static and
// edit text, a button and frame actions. The test checks the file; the
// end-to-end check (scripts/checks.d/swf.sh) runs this test with
// FW_SWF_DEMO_OUT set, plays the movie in a browser and checks its colours:
// keep the two in step when the drawing changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "converter/swf/SwfActions.h"
#include "converter/swf/SwfBitmapTags.h"
#include "converter/swf/SwfButton.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfFontTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/SwfTextTags.h"
#include "platform/base/ByteOrder.h"
#include "platform/fs/tests/TestScratch.h"

using platform::base::Le32;

namespace {

constexpr int kTwips = 20;

// A rectangle in pixels, drawn clockwise from its top left corner.
void AddRect(SwfDefineShape& shape, int x, int y, int w, int h, std::uint32_t fill, std::uint32_t line) {
  shape.AddShapeRecord(std::make_unique<SwfStyleChangeRecord>(line != 0, false, fill != 0, true, x * kTwips,
                                                              y * kTwips, fill, 0, line));
  shape.AddShapeRecord(std::make_unique<SwfStraightEdge>(w * kTwips, 0));
  shape.AddShapeRecord(std::make_unique<SwfStraightEdge>(0, h * kTwips));
  shape.AddShapeRecord(std::make_unique<SwfStraightEdge>(-w * kTwips, 0));
  shape.AddShapeRecord(std::make_unique<SwfStraightEdge>(0, -h * kTwips));
}

template <class Shape>
std::unique_ptr<Shape> Start(int x, int y) {
  return std::make_unique<Shape>(SwfRect(x * kTwips, y * kTwips, x * kTwips, y * kTwips));
}

std::unique_ptr<SwfTag> Place(std::uint16_t id, std::uint16_t depth,
                              std::optional<SwfMatrix> m = std::nullopt) {
  return std::make_unique<SwfPlaceObject2>(false, false, true, false, depth, id, m, std::nullopt, 0,
                                           std::nullopt, 0);
}

// Red solid square inside a sprite at (10,10)-(110,90).
void AddRedSprite(SwfMovie& movie) {
  auto red = Start<SwfDefineShape3>(10, 10);
  red->AddSolidFill(SwfColor(255, 0, 0, 255));
  red->FinishStyles();
  AddRect(*red, 10, 10, 100, 80, 1, 0);
  red->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  std::uint16_t redId = red->GetCharacterID();
  movie.AddTag(std::move(red));
  auto sprite = std::make_unique<SwfDefineSprite>();
  sprite->AddTag(Place(redId, 1));
  sprite->AddTag(std::make_unique<SwfShowFrame>());
  std::uint16_t spriteId = sprite->GetCharacterID();
  movie.AddTag(std::move(sprite));
  movie.AddTag(Place(spriteId, 1));
}

// Linear gradient, blue on the left to green on the right, at (130,10)-(330,90).
void AddGradient(SwfMovie& movie) {
  auto shape = Start<SwfDefineShape3>(130, 10);
  auto stops = std::make_unique<SwfRecordList<SwfGradientRecord>>();
  stops->Add(std::make_unique<SwfGradientRecord>(0, SwfColor(0, 0, 255)));
  stops->Add(std::make_unique<SwfGradientRecord>(255, SwfColor(0, 255, 0)));
  // The gradient square spans 32768 twips; fit it to the 200-pixel width.
  SwfMatrix fit = ConcatMatrix(SwfMatrix::Scale(200.0f * kTwips / 32768, 80.0f * kTwips / 32768),
                               SwfMatrix::Translation(230 * kTwips, 50 * kTwips));
  shape->AddFillStyle(std::make_unique<SwfGradientFill>(true, fit, std::move(stops)));
  shape->FinishStyles();
  AddRect(*shape, 130, 10, 200, 80, 1, 0);
  shape->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  std::uint16_t id = shape->GetCharacterID();
  movie.AddTag(std::move(shape));
  movie.AddTag(Place(id, 2));
}

// A 2x2 bitmap (red, green / blue, yellow) filling (10,110)-(90,190), 40 pixels a texel.
void AddBitmap(SwfMovie& movie) {
  const std::uint8_t argb[] = {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0};
  auto bitmap = std::make_unique<SwfDefineBitsLossless2>(5, 2, 2, 0, std::span<const std::uint8_t>{},
                                                         std::span<const std::uint8_t>(argb));
  std::uint16_t bitmapId = bitmap->GetCharacterID();
  movie.AddTag(std::move(bitmap));
  auto shape = Start<SwfDefineShape3>(10, 110);
  SwfMatrix texel(true, 40 * kTwips * 65536, 40 * kTwips * 65536, false, 0, 0, 10 * kTwips, 110 * kTwips);
  shape->AddFillStyle(std::make_unique<SwfBitmapFill>(false, bitmapId, texel));
  shape->FinishStyles();
  AddRect(*shape, 10, 110, 80, 80, 1, 0);
  shape->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  std::uint16_t id = shape->GetCharacterID();
  movie.AddTag(std::move(shape));
  movie.AddTag(Place(id, 3));
}

// A black line 6 pixels wide along y = 205 from x = 110 to 390 (DefineShape, RGB).
void AddLine(SwfMovie& movie) {
  auto shape = Start<SwfDefineShape>(110, 205);
  shape->AddLineStyle(6 * kTwips, SwfColor(0, 0, 0));
  shape->FinishStyles();
  shape->AddShapeRecord(
      std::make_unique<SwfStyleChangeRecord>(true, false, false, true, 110 * kTwips, 205 * kTwips, 0, 0, 1));
  shape->AddShapeRecord(std::make_unique<SwfStraightEdge>(280 * kTwips, 0));
  shape->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  std::uint16_t id = shape->GetCharacterID();
  movie.AddTag(std::move(shape));
  movie.AddTag(Place(id, 4));
}

// A font whose glyph "A" is a filled square of 800 x 800 em units on the baseline.
std::uint16_t AddFont(SwfMovie& movie) {
  auto font = std::make_unique<SwfDefineFont2>("FwBlock", SwfFontEncoding::Unicode, false, false);
  font->ascent = 900;
  font->descent = 200;
  auto glyph = std::make_unique<SwfShape>();
  glyph->AddRecord(std::make_unique<SwfStyleChangeRecord>(false, true, false, true, 0, -800, 0, 1, 0));
  glyph->AddRecord(std::make_unique<SwfStraightEdge>(800, 0));
  glyph->AddRecord(std::make_unique<SwfStraightEdge>(0, 800));
  glyph->AddRecord(std::make_unique<SwfStraightEdge>(-800, 0));
  glyph->AddRecord(std::make_unique<SwfStraightEdge>(0, -800));
  glyph->AddRecord(std::make_unique<SwfEndShapeRecord>());
  font->AddGlyph(std::move(glyph), 'A', 1024, SwfRect(0, -800, 800, 0));
  std::uint16_t id = font->GetCharacterID();
  movie.AddTag(std::move(font));
  return id;
}

// Static text: one magenta "A" of 40 pixels with its baseline at (210, 290).
void AddStaticText(SwfMovie& movie, std::uint16_t fontId) {
  auto text = std::make_unique<SwfDefineText2>(SwfRect(0, -800, 800, 0), SwfMatrix());
  text->AddRecord(std::make_unique<SwfTextStyleRecord>(true, true, true, true, fontId, 40 * kTwips,
                                                       SwfColor(255, 0, 255), 0, 0));
  auto glyphs = std::make_unique<SwfTextGlyphRecord>();
  glyphs->AddGlyph(0, 40 * kTwips);
  text->AddRecord(std::move(glyphs));
  std::uint16_t id = text->GetCharacterID();
  movie.AddTag(std::move(text));
  movie.AddTag(Place(id, 5, SwfMatrix::Translation(210 * kTwips, 290 * kTwips)));
}

// An edit text bound to the variable "status" at (250,220)-(390,290); the frame
// actions set it to "AA", so a second cyan square shows that they ran.
void AddEditText(SwfMovie& movie, std::uint16_t fontId) {
  auto edit = std::make_unique<SwfDefineEditText>(
      SwfRect(250 * kTwips, 220 * kTwips, 390 * kTwips, 290 * kTwips), true, false, true, true, false, false,
      false, true, true, false, true, true, fontId, 40 * kTwips, SwfColor(0, 255, 255), 0, 0, 0, 0, 0, 0,
      false, "status", "A");
  std::uint16_t id = edit->GetCharacterID();
  movie.AddTag(std::move(edit));
  movie.AddTag(Place(id, 6));
}

// An orange button at (300,110)-(380,190) whose release sets "status" again.
void AddButton(SwfMovie& movie) {
  auto face = Start<SwfDefineShape3>(300, 110);
  face->AddSolidFill(SwfColor(255, 128, 0, 255));
  face->FinishStyles();
  AddRect(*face, 300, 110, 80, 80, 1, 0);
  face->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  std::uint16_t faceId = face->GetCharacterID();
  movie.AddTag(std::move(face));
  auto button = std::make_unique<SwfDefineButton2>(false);
  button->AddButtonRecord(
      std::make_unique<SwfButtonRecord>(true, true, true, true, faceId, 1, SwfMatrix(), SwfCxform()));
  auto release = std::make_unique<SwfButtonCondAction>();
  release->AddCondition(6);  // OverDownToOverUp
  release->AddAction(std::make_unique<SwfActionPush>("status"));
  release->AddAction(std::make_unique<SwfActionPush>("AAA"));
  release->AddAction(std::make_unique<SwfActionSetVariable>());
  button->AddCondAction(std::move(release));
  std::uint16_t id = button->GetCharacterID();
  movie.AddTag(std::move(button));
  movie.AddTag(Place(id, 7));
}

void BuildDemo(SwfMovie& movie) {
  movie.AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor(255, 255, 255)));
  AddRedSprite(movie);
  AddGradient(movie);
  AddBitmap(movie);
  AddLine(movie);
  std::uint16_t fontId = AddFont(movie);
  AddStaticText(movie, fontId);
  AddEditText(movie, fontId);
  AddButton(movie);
  auto actions = std::make_unique<SwfDoAction>();
  actions->AddAction(std::make_unique<SwfActionPush>("status"));
  actions->AddAction(std::make_unique<SwfActionPush>("AA"));
  actions->AddAction(std::make_unique<SwfActionSetVariable>());
  actions->AddAction(std::make_unique<SwfActionStop>());
  movie.AddTag(std::move(actions));
  movie.AddTag(std::make_unique<SwfShowFrame>());
}

}  // namespace

TEST(SwfDemoMovieTest, WritesTheDemoMovie) {
  ResetCharacterIDState();
  const char* target = std::getenv("FW_SWF_DEMO_OUT");
  std::string path = target && *target ? target : fw_test::ScratchPath("demo.swf");
  SwfMovie movie;
  BuildDemo(movie);
  ASSERT_TRUE(movie.Save(path, 400 * kTwips, 300 * kTwips, 25, 6)) << movie.SaveError();
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(b.size(), 21u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "FWS");
  EXPECT_EQ(Le32(b.data() + 4), static_cast<int>(b.size()));
  EXPECT_EQ(b[19], 1);  // one frame
  EXPECT_EQ(b[b.size() - 2], 0);
  EXPECT_EQ(b[b.size() - 1], 0);
  EXPECT_EQ(CurrentCharacterID(), 0);  // restored to the base after the save
  ResetCharacterIDState();
}

// Edges far longer than one edge record can hold (a record moves at most
// 65535 twips): a shape of a 200,000-twip straight edge, a 150,000-twip
// one and a curve back to the start, and a 200,000-twip red line, placed at
// 1/25 scale so they fill the 400 x 300 stage. The end-to-end check
// (scripts/checks.d/swf.sh) reads the file with a parser of its own, plays
// it and checks the colours with FW_SWF_LONG_EDGE_OUT set; keep them in step.
TEST(SwfDemoMovieTest, WritesTheLongEdgeMovie) {
  ResetCharacterIDState();
  const char* target = std::getenv("FW_SWF_LONG_EDGE_OUT");
  std::string path = target && *target ? target : fw_test::ScratchPath("long_edges.swf");
  SwfMovie movie;
  auto area = std::make_unique<SwfDefineShape3>(SwfRect(0, 0, 0, 0));
  area->AddSolidFill(SwfColor(0, 0, 255, 255));
  area->FinishStyles();
  area->AddShapeRecord(std::make_unique<SwfStyleChangeRecord>(false, false, true, true, 0, 0, 1, 0, 0));
  area->AddShapeRecord(std::make_unique<SwfStraightEdge>(200000, 0));
  area->AddShapeRecord(std::make_unique<SwfStraightEdge>(0, 150000));
  area->AddShapeRecord(std::make_unique<SwfCurvedEdge>(-100000, 0, -100000, -150000));
  area->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  const std::uint16_t areaId = area->GetCharacterID();
  EXPECT_EQ(area->Bounds().xmax, 200000);
  EXPECT_EQ(area->Bounds().ymax, 150000);
  movie.AddTag(std::move(area));
  auto line = std::make_unique<SwfDefineShape3>(SwfRect(0, 0, 0, 0));
  line->AddLineStyle(2500, SwfColor(255, 0, 0, 255));
  line->FinishStyles();
  line->AddShapeRecord(std::make_unique<SwfStyleChangeRecord>(true, false, false, true, 0, 75000, 0, 0, 1));
  line->AddShapeRecord(std::make_unique<SwfStraightEdge>(200000, 0));
  line->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  const std::uint16_t lineId = line->GetCharacterID();
  movie.AddTag(std::move(line));
  const SwfMatrix small = SwfMatrix::Scale(1.0f / 25, 1.0f / 25);
  movie.AddTag(Place(areaId, 1, small));
  movie.AddTag(Place(lineId, 2, small));
  movie.AddTag(std::make_unique<SwfShowFrame>());
  ASSERT_TRUE(movie.Save(path, 400 * kTwips, 300 * kTwips, 25, 6)) << movie.SaveError();
  ResetCharacterIDState();
}
