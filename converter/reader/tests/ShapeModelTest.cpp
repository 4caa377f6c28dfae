/*
 * Checks how shapes, groups, anchors and tags behave when they are built in memory, without
 * importing a presentation file. Small builders make property tables and build effects, which the
 * shapes take over, and most behaviour is then checked row by row from case tables whose expected
 * numbers are worked out by hand. Questions that depend on sounds, media or pictures, such as
 * whether a shape counts as a picture, need a presentation, which a fixture fills afresh for each
 * test. The print test goes through a log file, which has to be closed before it is read back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/reader/Animation.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/TextModel.h"

namespace {

struct Prop {
  uint16_t id;
  uint32_t value;
};

// Entries are added in the order given, and the result is moved into a shape by SetPropertyTable.
// An empty list still gives a table, just one without entries; SetIsHiddenWithAndWithoutATable
// relies on that difference from a shape with no table at all.
std::unique_ptr<HashTable> Table(std::initializer_list<Prop> props) {
  auto t = std::make_unique<HashTable>();
  for (const Prop& p : props) t->AddEntry(std::make_unique<HashTableEntry>(p.id, p.value));
  return t;
}

// Binary mode keeps the bytes as the log wrote them. A file that cannot be opened gives an empty
// string, so a missing log shows up as a failed text search in the test.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Rotation is stored as 16.16 fixed point, so 90 becomes 0x5A0000. A negative angle wraps into the
// unsigned value: -90 becomes 0xFFA60000, which the shape has to read as signed or reduce to a
// full turn.
uint32_t Degrees(int d) { return uint32_t(d * 65536); }

// The sound reference comes before the order here, so a test that wants only an order must pass
// the zeros in front of it. Fields not named here keep the defaults of Animation.
std::unique_ptr<Animation> Build(uint32_t flags, uint8_t buildType = 0, uint32_t soundRef = 0,
                                 uint16_t order = 0) {
  auto a = std::make_unique<Animation>();
  a->flags = flags;
  a->buildType = buildType;
  a->soundRef = soundRef;
  a->order = order;
  return a;
}

TEST(ShapeModel, ConstructionState) {
  Shape plain;
  GroupShape group(12, Shape::kGroupFlag, 0);
  EXPECT_EQ(plain.GetShapeType(), 1u);
  EXPECT_EQ(plain.GetDepth(), 2);
  EXPECT_EQ(group.GetDepth(), 1);
  // The casts give both pointers one type, without which the braced list could not be deduced. The
  // defaults below therefore hold for plain shapes and groups alike.
  for (const Shape* s : {static_cast<const Shape*>(&plain), static_cast<const Shape*>(&group)}) {
    // 9999 marks a shape without a picture of its own; the MediaAndPictures cases show that such a
    // shape is a picture only if its picture property says so.
    EXPECT_EQ(s->GetPictureIndex(), 9999);
    EXPECT_EQ(s->GetExternalObjectRef(), 0xFFFFu);
    EXPECT_TRUE(s->IsDrawable());
    EXPECT_EQ(s->GetNestingDepth(), 0);
    EXPECT_FALSE(s->HasTimingArray());
    EXPECT_FALSE(s->AreSwfBoundsSet());
    EXPECT_EQ(s->GetBulletExtensions(), nullptr);
  }
  EXPECT_FALSE(plain.IsGroup());
  // A plain shape answers null and not an empty list, so callers have to check before walking the
  // children. A group has its list from construction on.
  EXPECT_EQ(plain.GetChildren(), nullptr);
  EXPECT_TRUE(group.IsGroup());
  ASSERT_NE(group.GetChildren(), nullptr);
  EXPECT_TRUE(group.GetChildren()->IsEmpty());
}

TEST(ShapeModel, ListsFindShapesByShapeId) {
  List shapes;
  Shape* a = shapes.Add(std::make_unique<Shape>(1025, 0, 1));
  Shape* b = shapes.Add(std::make_unique<GroupShape>(1030, Shape::kGroupFlag, 0));
  // The list matches on the shape id given at construction, for plain shapes and groups alike, and
  // not on the number every object gets from the counter.
  EXPECT_EQ(shapes.FindObject(1030), b);
  EXPECT_EQ(shapes.FindObject(1025), a);
  EXPECT_NE(a->Object::GetId(), 1025);  // the object id stays the counter's
}

// The SWF bounds drop the position and keep only the size, scaled by 25/9 and cut to whole twips.
// The box from 20 to 380 is 360 wide and gives 1000; 200000 wide gives 555555 (from 555555.5). The
// order in TwipsRect is xmin, xmax, ymin, ymax.
TEST(ShapeModel, AnchorsGiveSwfBounds) {
  struct Case {
    bool client;
    int32_t left, top, right, bottom;
    TwipsRect swf;
  };
  const Case cases[] = {
      {true, 20, 10, 380, 190, {0, 1000, 0, 500}},
      {false, 20, 10, 380, 190, {0, 1000, 0, 500}},
      {true, 100, 100, 10, 10, {0, -250, 0, -250}},  // a box drawn backwards
      {false, -100000, 0, 100000, 5760, {0, 555555, 0, 16000}},
  };
  for (const Case& c : cases) {
    Shape s;
    // The client anchor takes top before left and holds 16-bit values, while the child anchor
    // takes left first and 32-bit values. The case with 100000 therefore has to go through the
    // child anchor.
    if (c.client)
      s.SetBoundsFromClientAnchor(int16_t(c.top), int16_t(c.left), int16_t(c.right), int16_t(c.bottom));
    else
      s.SetBoundsFromChildAnchor(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(s.GetBounds(), (ShapeRect{c.left, c.top, c.right, c.bottom}));
    EXPECT_EQ(s.GetSwfBounds(), c.swf) << c.left << "," << c.right;
    // Bounds derived from an anchor do not count as set; the flag is left to ExtendSwfBounds.
    EXPECT_FALSE(s.AreSwfBoundsSet());
  }
  Shape empty;
  EXPECT_TRUE(empty.HasEmptyBounds());
  // Empty means without width and without height, wherever the box lies. One unit of height is
  // enough to make it non-empty, as a vertical line needs.
  empty.SetBoundsFromChildAnchor(5, 7, 5, 7);
  EXPECT_TRUE(empty.HasEmptyBounds());
  empty.SetBoundsFromChildAnchor(5, 7, 5, 8);
  EXPECT_FALSE(empty.HasEmptyBounds());
}

// While the bounds are all 0 the given rectangle is copied, because a union with (0, 0, 0, 0)
// would pull every box to the origin: (5, 10, 5, 10) would become (0, 10, 0, 10). Later calls take
// the smaller minimum and the larger maximum on each axis.
TEST(ShapeModel, ExtendSwfBoundsCopiesFirstThenUnites) {
  Shape s;
  s.ExtendSwfBounds({5, 10, 5, 10});
  EXPECT_EQ(s.GetSwfBounds(), (TwipsRect{5, 10, 5, 10}));
  // A plain copy does not raise the flag; the union in the next call does.
  EXPECT_FALSE(s.AreSwfBoundsSet());
  s.ExtendSwfBounds({0, 1, 0, 1});
  EXPECT_EQ(s.GetSwfBounds(), (TwipsRect{0, 10, 0, 10}));
  EXPECT_TRUE(s.AreSwfBoundsSet());

  Shape t;
  t.SetBoundsFromClientAnchor(0, 0, 36, 18);  // (0, 100, 0, 50)
  // The anchor has already given bounds that are not 0, so even the first call unites: xmin is
  // min(0, -10), xmax is max(100, 5) and ymax is max(50, 5).
  t.ExtendSwfBounds({-10, 5, -10, 5});
  EXPECT_EQ(t.GetSwfBounds(), (TwipsRect{-10, 100, -10, 50}));

  // Bounds that were set stay set even when they come back to all 0.
  Shape u;
  u.ExtendSwfBounds({0, 0, 0, 0});
  // The bounds are still all 0 here, so this rectangle is copied; a union would have given (0, 2,
  // 0, 2).
  u.ExtendSwfBounds({1, 2, 1, 2});
  EXPECT_EQ(u.GetSwfBounds(), (TwipsRect{1, 2, 1, 2}));
}

// Angles from 45 up to but not including 135 count as a quarter turn, as does 270, while 315 no
// longer does. Angles outside a full circle are reduced first: -90 acts as 270 and 450 as 90.
// Other angles give the anchor itself, scaled to twips.
TEST(ShapeModel, DrawRectOfTurnedShapes) {
  struct Case {
    // Without a value the shape gets no property table at all, which has to act like an angle of
    // 0.
    std::optional<int> degrees;
    // For a quarter-turned shape, turn chooses between two boxes: true swaps width and height
    // around the centre, false swaps the x and y coordinates. A shape in a group ignores both and
    // keeps its anchor.
    bool turn, inGroup;
    ShapeRect anchor, expected;  // expected in twips
  };
  const ShapeRect a{100, 200, 300, 300};  // 200 wide, 100 high
  // Traced for the first row: the centre of a is (200, 250), and 100 wide by 200 high around it
  // gives (150, 150, 250, 350), times 25/9 and cut gives (416, 416, 694, 972). In the last row the
  // centre is (25000, 1000), so the top becomes -4000, or -11111 twips.
  const Case cases[] = {
      {90, true, false, a, {416, 416, 694, 972}},   // (150, 150, 250, 350)
      {90, false, false, a, {555, 277, 833, 833}},  // (200, 100, 300, 300)
      {90, true, true, a, {277, 555, 833, 833}},    // in a group: the anchor
      {std::nullopt, true, false, a, {277, 555, 833, 833}},
      {44, true, false, a, {277, 555, 833, 833}},
      {45, false, false, a, {555, 277, 833, 833}},
      {134, false, false, a, {555, 277, 833, 833}},
      {135, false, false, a, {277, 555, 833, 833}},
      {270, false, false, a, {555, 277, 833, 833}},
      {315, false, false, a, {277, 555, 833, 833}},
      {-90, false, false, a, {555, 277, 833, 833}},
      {450, false, false, a, {555, 277, 833, 833}},
      // Beyond 32767 twips the box keeps its place.
      {std::nullopt, true, false, {0, 0, 12000, 9000}, {0, 0, 33333, 25000}},
      {90, true, false, {20000, 0, 30000, 2000}, {66666, -11111, 72222, 16666}},
  };
  for (const Case& c : cases) {
    Shape s;
    s.SetBoundsFromChildAnchor(c.anchor.left, c.anchor.top, c.anchor.right, c.anchor.bottom);
    if (c.degrees) {
      s.SetPropertyTable(Table({{Shape::kRotationProperty, Degrees(*c.degrees)}}));
    }
    if (c.inGroup) s.SetInGroup();
    const ShapeRect r = s.GetDrawRect(c.turn);
    EXPECT_EQ(r, c.expected) << c.degrees.value_or(0) << " degrees, turn " << c.turn << ": " << r.left << ","
                             << r.top << "," << r.right << "," << r.bottom;
  }
}

// Half the line width, cut to whole twips, is added on each side: 15 gives 7, and 12700 EMU is one
// point, 20 twips, and gives 10. A shadow is added on top only if bit 2 of its booleans is set,
// its type is 0 or missing, and no rectangle was given.
TEST(ShapeModel, ExtendBoundsForLineAndShadow) {
  struct Case {
    const char* what;
    std::vector<Prop> props;
    uint32_t flags;
    bool givenRect;
    TwipsRect expected;
  };
  // The default shadow offset adds 44 twips to both sides of an axis, hence 7 + 44 = 51. An offset
  // of 11430 adds 20 twips, and a negative one adds nothing. Turned by 315 degrees, the offset
  // (44, 44) falls wholly on the x axis with length 62, giving 7 + 62 = 69; the horizontal flip
  // reverses the turn, which moves it to the y axis.
  const Case cases[] = {
      {"no line width: 15 twips", {}, 0, true, {-7, 1007, -7, 507}},
      {"one point line", {{Shape::kLineWidthProperty, 12700}}, 0, true, {-10, 1010, -10, 510}},
      {"width 0 counts as missing", {{Shape::kLineWidthProperty, 0}}, 0, true, {-7, 1007, -7, 507}},
      {"a given rectangle has no shadow",
       {{Shape::kShadowBooleansProperty, 2}},
       0,
       true,
       {-7, 1007, -7, 507}},
      {"no rectangle, no shadow", {}, 0, false, {-7, 1007, -7, 507}},
      {"offset shadow", {{Shape::kShadowBooleansProperty, 2}}, 0, false, {-51, 1051, -51, 551}},
      {"shadow off", {{Shape::kShadowBooleansProperty, 1}}, 0, false, {-7, 1007, -7, 507}},
      {"not an offset shadow",
       {{Shape::kShadowBooleansProperty, 2}, {Shape::kShadowTypeProperty, 1}},
       0,
       false,
       {-7, 1007, -7, 507}},
      {"own offsets",
       {{Shape::kShadowBooleansProperty, 2}, {517, 11430}, {518, uint32_t(-11430)}},
       0,
       false,
       {-27, 1027, -7, 507}},  // a shadow upwards stays inside the box
      {"shadow turned with the shape",
       {{Shape::kShadowBooleansProperty, 2}, {Shape::kRotationProperty, Degrees(315)}},
       0,
       false,
       {-69, 1069, -7, 507}},
      {"flipped turn",
       {{Shape::kShadowBooleansProperty, 2}, {Shape::kRotationProperty, Degrees(315)}},
       Shape::kFlipHorizontalFlag,
       false,
       {-7, 1007, -69, 569}},
  };
  for (const Case& c : cases) {
    Shape s(1, c.flags, 1);
    s.SetBoundsFromClientAnchor(0, 0, 360, 180);  // (0, 1000, 0, 500)
    // Rows without properties leave the shape without a table, so the default line width has to
    // work there too.
    if (!c.props.empty()) {
      auto t = std::make_unique<HashTable>();
      // The entries are added by hand because Table takes an initializer list, which a vector
      // cannot be passed as.
      for (const Prop& p : c.props) t->AddEntry(std::make_unique<HashTableEntry>(p.id, p.value));
      s.SetPropertyTable(std::move(t));
    }
    const TwipsRect given{0, 1000, 0, 500};
    // The presentation may be null as long as nothing depends on the slide movie mode; the loop
    // further down passes one to cover both modes.
    s.ExtendBoundsForLineAndShadow(nullptr, c.givenRect ? &given : nullptr);
    const TwipsRect& b = s.GetSwfBounds();
    EXPECT_EQ(b, c.expected) << c.what << ": " << b.xmin << "," << b.xmax << "," << b.ymin << "," << b.ymax;
  }

  // Without a rectangle, the drawing box of a quarter-turned shape is taken
  // (in either mode, 500 wide and 1000 high), united with the bounds of the
  // anchor (1000 wide, 500 high).
  Presentation p;
  for (bool slideMovie : {false, true}) {
    p.slideMovieMode = slideMovie;
    Shape s;
    s.SetBoundsFromChildAnchor(0, 0, 360, 180);
    s.SetPropertyTable(Table({{Shape::kRotationProperty, Degrees(90)}}));
    s.ExtendBoundsForLineAndShadow(&p, nullptr);
    // The turned box with half a line around it is (-7, 507, -7, 1007). United with the anchor's
    // (0, 1000, 0, 500) it gives this result: xmax comes from the anchor and the other three from
    // the turned box.
    EXPECT_EQ(s.GetSwfBounds(), (TwipsRect{-7, 1000, -7, 1007}));
  }
}

TEST(ShapeModel, ParagraphTimingIgnoresIndicesOutsideTheArrays) {
  Shape s;
  s.SetParagraphTiming(0, 5.0f);  // no arrays yet
  EXPECT_FALSE(s.HasTimingArray());
  // Resetting makes arrays of the given size with every paragraph unset. Until then a time has
  // nowhere to go and is dropped, as the call above shows.
  s.ResetParagraphTiming(3);
  ASSERT_EQ(s.GetParagraphTimingCount(), 3);
  // 3 is the first index past the end. None of these calls may write, which the checks on entries
  // 0 and 1 confirm.
  for (int32_t i : {3, -1, 1000}) s.SetParagraphTiming(i, 9.0f);
  s.SetParagraphTiming(2, 7.5f);
  for (int32_t i : {0, 1}) EXPECT_FALSE(s.IsParagraphTimeSet(i));
  EXPECT_TRUE(s.IsParagraphTimeSet(2));
  EXPECT_FLOAT_EQ(s.GetParagraphTime(2), 7.5f);
  // A count of 0 drops the arrays altogether, so HasTimingArray turns false again.
  s.ResetParagraphTiming(0);
  EXPECT_FALSE(s.HasTimingArray());
}

TEST(ShapeModel, FillAndLineBooleansWithFallback) {
  struct Case {
    std::optional<uint32_t> own, fallback;
    bool line;  // else fill
    bool expected;
  };
  // The row 0x8 with fallback 0x80000 shows the order: the shape's own bit says on but lacks its
  // use bit, so the fallback's explicit off decides.
  const Case cases[] = {
      {0x8, std::nullopt, true, true},  // no use bit: not counted
      {0x80000, std::nullopt, true, false},
      {0x80008, std::nullopt, true, true},
      {0x8, 0x80000, true, false},
      {std::nullopt, 0x80008, true, true},
      {std::nullopt, std::nullopt, true, true},
      {0x100000, 0x100010, false, false},
      {0x10, 0x100010, false, true},
      {0x10, 0x100000, false, false},
  };
  for (const Case& c : cases) {
    const uint16_t id = c.line ? Shape::kLineBooleansProperty : Shape::kFillBooleansProperty;
    Shape s, master;
    if (c.own) s.SetPropertyTable(Table({{id, *c.own}}));
    if (c.fallback) master.SetPropertyTable(Table({{id, *c.fallback}}));
    EXPECT_EQ(c.line ? s.HasLine(&master) : s.HasFill(&master), c.expected)
        << c.own.value_or(0xDEAD) << " / " << c.fallback.value_or(0xDEAD);
  }
}

// Opacity is 16.16 fixed point scaled to 0..255 and cut: 0x8000 is a half, 127.5, and gives 127.
// An own value of 0 is a real value and hides the fallback, unlike a line width of 0, which counts
// as missing. With no value anywhere the shape is opaque and the fill type is 0.
TEST(ShapeModel, FillTypeAndOpacityFallBackToThePlaceholder) {
  struct Case {
    std::optional<uint32_t> own, fallback;
    int32_t opacity;
  };
  const Case cases[] = {
      {std::nullopt, 0x8000, 127}, {0x10000, 0x8000, 255}, {std::nullopt, std::nullopt, 255}, {0, 0x8000, 0}};
  for (const Case& c : cases) {
    Shape s, master;
    if (c.own)
      s.SetPropertyTable(Table({{Shape::kFillOpacityProperty, *c.own}, {Shape::kFillTypeProperty, 4}}));
    if (c.fallback)
      master.SetPropertyTable(
          Table({{Shape::kFillOpacityProperty, *c.fallback}, {Shape::kFillTypeProperty, 7}}));
    EXPECT_EQ(s.GetFillOpacity(&master), c.opacity);
    // The types 4 and 7 differ only to show which shape the answer came from.
    EXPECT_EQ(s.GetFillType(&master), c.own ? 4u : c.fallback ? 7u : 0u);
  }
  Shape none;
  EXPECT_EQ(none.GetFillOpacity(nullptr), 255);
  EXPECT_EQ(none.GetFillType(nullptr), 0u);
}

// Writing a property never creates the table: SetProperty reports false, and the other setters do
// nothing without saying so. A caller that needs the value kept has to give the shape a table
// first.
TEST(ShapeModel, PropertyWritesNeedATable) {
  Shape bare;
  EXPECT_FALSE(bare.SetProperty(Shape::kFillTypeProperty, 1));
  bare.EnableLine(true);
  bare.SetFillOpacity(128);
  uint32_t v = 0;
  EXPECT_FALSE(bare.GetProperty(Shape::kLineBooleansProperty, v));
  EXPECT_EQ(bare.GetPropertyTable(), nullptr);

  Shape s;
  s.SetPropertyTable(Table({{Shape::kLineBooleansProperty, 0x80000}}));
  s.EnableLine(true);
  ASSERT_TRUE(s.GetProperty(Shape::kLineBooleansProperty, v));
  // Turning the line on adds 0x8 and 0x8000 to the use bit 0x80000 that was there.
  EXPECT_EQ(v, 0x88008u);
  // The table has no fill booleans yet, so the entry is created. It holds the use bit alone, an
  // explicit off; without that bit HasFill would fall back to its default of true.
  s.EnableFill(false);
  ASSERT_TRUE(s.GetProperty(Shape::kFillBooleansProperty, v));
  EXPECT_EQ(v, 0x100000u);
  EXPECT_FALSE(s.HasFill(nullptr));
  s.EnableFill(true);
  EXPECT_TRUE(s.HasFill(nullptr));
  s.SetFillOpacity(128);
  ASSERT_TRUE(s.GetProperty(Shape::kFillOpacityProperty, v));
  EXPECT_EQ(v, 32896u);  // trunc(128 x 65536 / 255)
  // Line, fill and opacity have one entry each: the second EnableFill changed the existing entry
  // and did not add another.
  EXPECT_EQ(s.GetPropertyTable()->EntryCount(), 3);
}

// Hiding a shape works without a property table, unlike the setters tested above: the table and
// the entry are made when needed. Bits already stored are kept, so 0x10 becomes 0x12, and hiding
// twice changes nothing.
TEST(ShapeModel, SetIsHiddenWithAndWithoutATable) {
  struct Case {
    bool table;
    std::optional<uint32_t> before;
    uint32_t after;
  };
  const Case cases[] = {
      {false, std::nullopt, 2}, {true, std::nullopt, 2}, {true, 0x10, 0x12}, {true, 0x2, 0x2}};
  for (const Case& c : cases) {
    Shape s;
    if (c.table) s.SetPropertyTable(c.before ? Table({{959, *c.before}}) : Table({}));
    EXPECT_EQ(s.IsHidden(), c.before && (*c.before & 0x2));
    s.SetIsHidden();
    uint32_t v = 0;
    ASSERT_TRUE(s.GetProperty(959, v));
    EXPECT_EQ(v, c.after);
    EXPECT_TRUE(s.IsHidden());
  }
}

// Building by paragraph needs both a text and a build effect, and no action on the shape. Build
// type 2 is enough by itself, type 1 only counts together with flag 0x4000, and 0 and 254 do not
// count.
TEST(ShapeModel, BuildsByParagraph) {
  struct Case {
    bool action, text, animation;
    uint8_t buildType;
    uint32_t flags;
    bool expected;
  };
  const Case cases[] = {
      {false, true, true, 2, 0, true},      {false, true, true, 0, 0, false},
      {false, true, true, 254, 0, false},   {false, true, true, 1, 0, false},
      {false, true, true, 1, 0x4000, true}, {true, true, true, 2, 0, false},
      {false, false, true, 2, 0, false},    {false, true, false, 2, 0, false},
  };
  for (const Case& c : cases) {
    Shape s;
    // All fields are 0: the mere presence of an action is what rules the build out.
    if (c.action) s.SetAction(std::make_unique<InteractiveInfo>(0, 0, 0, 0));
    if (c.text) s.SetTextBox(std::make_unique<TextBox>(u"a\rb", 1, 0));
    if (c.animation) s.SetAnimation(Build(c.flags, c.buildType));
    EXPECT_EQ(s.BuildsByParagraph(), c.expected) << int(c.buildType);
  }
  Shape r;
  EXPECT_FALSE(r.IsBuildReversed());
  r.SetAnimation(Build(0x1));
  EXPECT_TRUE(r.IsBuildReversed());
}

TEST(ShapeModel, CloneForSeparateExportMakesTheSoundCompanion) {
  Shape s(77, Shape::kBackgroundFlag | Shape::kHasAnchorFlag | Shape::kFlipHorizontalFlag, 75);
  s.SetBoundsFromChildAnchor(10, 20, 30, 40);
  s.SetPropertyTable(Table({{Shape::kPictureProperty, 3}}));
  s.SetAnimation(Build(0x4, 2, 9, 5));
  s.SetPictureIndex(4);
  s.SetTextBox(std::make_unique<TextBox>(u"x", 1, 0));
  s.SetDepth(8);

  // The copy is a new object owned by the caller. It keeps the id, the anchor and the properties,
  // but loses what would draw it a second time: the text, the picture index, the background flag
  // and the drawable state.
  std::unique_ptr<Shape> c = s.CloneForSeparateExport();
  EXPECT_EQ(c->GetShapeId(), 77u);
  EXPECT_EQ(c->GetFlags(), Shape::kHasAnchorFlag | Shape::kFlipHorizontalFlag);
  // The type goes back to 1, the default of a plain shape, whatever the source was.
  EXPECT_EQ(c->GetShapeType(), 1u);
  EXPECT_EQ(c->GetBounds(), s.GetBounds());
  // The anchor is copied but the bounds derived from it are not, so they have to be extended anew
  // if the copy needs them.
  EXPECT_EQ(c->GetSwfBounds(), TwipsRect{});
  ASSERT_NE(c->GetPropertyTable(), nullptr);
  // The table is a copy of its own, so later writes to one shape do not reach the other.
  EXPECT_NE(c->GetPropertyTable(), s.GetPropertyTable());
  uint32_t v = 0;
  EXPECT_TRUE(c->GetProperty(Shape::kPictureProperty, v) && v == 3);
  EXPECT_EQ(c->GetPictureIndex(), 9999);
  ASSERT_NE(c->GetAnimation(), nullptr);
  // Flag 0x1000 is added to the source's 0x4. The sound reference moves out of the effect into the
  // shape's own field, which is why the effect shows 0 and GetAnimationSoundRef shows 9.
  EXPECT_EQ(c->GetAnimation()->flags, 0x1004u);
  EXPECT_EQ(c->GetAnimation()->soundRef, 0u);
  EXPECT_EQ(c->GetAnimation()->order, 5);
  EXPECT_EQ(c->GetAnimationSoundRef(), 9u);
  EXPECT_EQ(c->GetDepth(), 1);
  EXPECT_FALSE(c->IsDrawable());
  EXPECT_EQ(c->GetTextBox(), nullptr);
  // The source keeps its own build effect.
  EXPECT_EQ(s.GetAnimation()->soundRef, 9u);
  EXPECT_EQ(s.GetAnimation()->flags, 0x4u);

  Shape plain;
  EXPECT_EQ(plain.CloneForSeparateExport()->GetAnimation(), nullptr);
}

// A presentation with two sounds (5 exported, 6 not), their media entries
// 1 and 2, two controls (3 converted, 4 not), a linked file 7 and two
// pictures.
class ShapeTypeTests : public ::testing::Test {
protected:
  void SetUp() override {
    auto exported = std::make_unique<Sound>();
    exported->refId = 5;
    // Being converted is what separates sound 5 from sound 6; the type questions treat a sound
    // that was not converted as no sound.
    exported->SetConverted(true);
    p.sounds.Add(std::move(exported));
    auto silent = std::make_unique<Sound>();
    silent->refId = 6;
    p.sounds.Add(std::move(silent));
    // The first argument is the sound's reference and the third the object id, so a shape pointing
    // at object 1 plays sound 5, and one pointing at object 2 refers to sound 6.
    p.multimedia.Add(std::make_unique<Multimedia>(5, 100, 1, 0));
    p.multimedia.Add(std::make_unique<Multimedia>(6, 100, 2, 0));
    for (uint32_t id : {3u, 4u}) {
      auto control = std::make_unique<ExOleControl>(0, 0, id, 0, 0, 0);
      control->SetConverted(id == 3);
      p.multimedia.Add(std::make_unique<Multimedia>(std::move(control)));
    }
    p.multimedia.Add(std::make_unique<Multimedia>(u"clip.avi", 7, 0));
    // Picture numbers start at 1, so with two pictures the properties 1 and 2 are listed, while 0
    // and 3 are not.
    for (int i = 0; i < 2; ++i)
      p.pictures.Add(
          std::make_unique<Picture>(std::span<const uint8_t>(), 0x7A8, std::span<const uint8_t>()));
  }
  Presentation p;
};

// An exported sound or a converted control wins over a picture property. Otherwise a picture
// property makes the shape a picture even if its number is not in the store, and without one a
// picture index other than 9999 does. An unknown object such as 99 acts like none.
TEST_F(ShapeTypeTests, MediaAndPictures) {
  struct Case {
    uint32_t ext;
    std::optional<uint32_t> pib;
    int32_t pictureIndex;
    bool sound, flash, linked, listed, picture;
  };
  const uint32_t none = Shape::kNoExternalObject;
  const Case cases[] = {
      {1, 2, 9999, true, false, false, true, false},  // a sound is no picture
      {2, std::nullopt, 9999, false, false, false, false, false},
      {3, 1, 9999, false, true, false, true, false},  // nor a Flash object
      {4, 1, 9999, false, false, false, true, true},
      {7, std::nullopt, 9999, false, false, true, false, false},
      {none, 2, 9999, false, false, false, true, true},
      {none, 3, 9999, false, false, false, false, true},  // not in the store
      {none, 0, 9999, false, false, false, false, true},
      {none, std::nullopt, 1, false, false, false, true, true},
      {none, std::nullopt, 9999, false, false, false, false, false},
      {none, 1, -1, false, false, false, true, false},  // the lesson writer's "plain shape" mark
      {99, std::nullopt, 2, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    Shape s;
    s.SetExternalObjectRef(c.ext);
    s.SetPictureIndex(c.pictureIndex);
    if (c.pib) s.SetPropertyTable(Table({{Shape::kPictureProperty, *c.pib}}));
    SCOPED_TRACE(::testing::Message()
                 << "object " << c.ext << " picture " << c.pib.value_or(0) << "/" << c.pictureIndex);
    EXPECT_EQ(s.IsSound(p), c.sound);
    EXPECT_EQ(s.IsFlash(p), c.flash);
    EXPECT_EQ(s.IsLinkedPicture(p), c.linked);
    // Being listed depends on the picture number alone, so a sound or Flash shape with a valid
    // number is still listed though it is no picture.
    EXPECT_EQ(s.PictureIsListed(p), c.listed);
    EXPECT_EQ(s.IsPicture(p), c.picture);
  }
}

TEST_F(ShapeTypeTests, SoundsOfBuildEffects) {
  // The look-up needs nothing from the shape itself, so a default one will do. An unknown
  // reference gives null.
  EXPECT_EQ(Shape().GetSound(p, 5), p.sounds.GetFirst());
  EXPECT_EQ(Shape().GetSound(p, 99), nullptr);
  EXPECT_TRUE(Shape().HasAnimationSound(p, 5));
  EXPECT_FALSE(Shape().HasAnimationSound(p, 6));

  // The companion of a picture whose build effect plays sound 5 is no
  // picture; with a sound not exported it still is.
  for (uint32_t soundRef : {5u, 6u}) {
    Shape s;
    s.SetPropertyTable(Table({{Shape::kPictureProperty, 1}}));
    s.SetAnimation(Build(0, 0, soundRef));
    EXPECT_TRUE(s.IsPicture(p));
    // Only the companion changes its answer with the sound: the source shape above stays a picture
    // in both rounds.
    EXPECT_EQ(s.CloneForSeparateExport()->IsPicture(p), soundRef != 5) << soundRef;
  }

  // Sounds added after a look-up are found too.
  auto late = std::make_unique<Sound>();
  late->refId = 8;
  p.sounds.Add(std::move(late));
  EXPECT_NE(Shape().GetSound(p, 8), nullptr);
  p.multimedia.Add(std::make_unique<Multimedia>(8, 10, 9, 0));
  Shape t;
  t.SetExternalObjectRef(9);
  EXPECT_FALSE(t.IsSound(p));
  // The conversion state is read at each call: the same shape was no sound a line earlier and is
  // one now.
  p.FindSound(8)->SetConverted(true);
  EXPECT_TRUE(t.IsSound(p));
}

// A narration needs an exported sound and flag 0x4 on its build effect. Its order must equal the
// narration's, unless the limit has not been reached: with narration order 3, order 2 fails at
// limit 5 and passes at limit 0.
TEST_F(ShapeTypeTests, SlideNarration) {
  struct Case {
    uint32_t ext, flags;
    uint16_t order;
    int32_t narrationOrder, limit;
    bool expected;
  };
  const Case cases[] = {
      {1, 0x4, 3, 3, 5, true},   // the narration's own order
      {1, 0x4, 2, 3, 5, false},  // another order, limit reached
      {1, 0x4, 2, 3, 0, true},   // any order below the limit
      {1, 0x0, 3, 3, 5, false},  // not started by itself
      {2, 0x4, 3, 3, 5, false},  // sound not exported
  };
  for (const Case& c : cases) {
    Shape s;
    s.SetExternalObjectRef(c.ext);
    s.SetAnimation(Build(c.flags, 0, 0, c.order));
    EXPECT_EQ(s.IsSlideNarration(p, c.narrationOrder, c.limit), c.expected)
        << c.ext << " " << c.flags << " " << c.order << " " << c.limit;
  }
  // A shape with neither an object nor a build effect is no narration, even though the limit would
  // allow any order.
  EXPECT_FALSE(Shape().IsSlideNarration(p, 1, 0));
}

TEST(ShapeModel, GroupAccessorsAndDefinedPictures) {
  GroupShape outer(1, Shape::kGroupFlag, 0);
  outer.SetGroupCoordinates(0, 0, 1000, 500);
  EXPECT_EQ(outer.GetGroupCoordinates(), (ShapeRect{0, 0, 1000, 500}));
  // Halves are signed: top -5, left 100, right 300, bottom -2.
  outer.SetAnchorFromClientAnchor((100u << 16) | 0xFFFBu, (0xFFFEu << 16) | 300u);
  EXPECT_EQ(outer.GetAnchor(), (ShapeRect{100, -5, 300, -2}));
  outer.SetAnchor(2000, 1000, 4000, 2000);
  EXPECT_EQ(outer.GetAnchor(), (ShapeRect{2000, 1000, 4000, 2000}));
  EXPECT_EQ(outer.GetBounds(), ShapeRect{});  // the shape's anchor is its own field

  GroupShape* inner = outer.GetChildren()->Add(std::make_unique<GroupShape>(2, Shape::kGroupFlag, 0));
  Shape* leaf = inner->GetChildren()->Add(std::make_unique<Shape>(3, 0, 1));
  // The parent links are set by hand because GetDefinedPictures climbs them to the outermost
  // group. Adding a child passes ownership to the list and hands back a plain pointer.
  inner->SetParent(&outer);
  leaf->SetParent(inner);
  Shape alone;
  EXPECT_EQ(alone.GetDefinedPictures(), nullptr);
  EXPECT_EQ(outer.GetDefinedPictures(), nullptr);
  // The list is made on the first call and the same one is returned afterwards. Before that,
  // GetDefinedPictures gives null, as it does for a shape in no group.
  List& pictures = outer.MakeDefinedPictures();
  EXPECT_EQ(&outer.MakeDefinedPictures(), &pictures);
  inner->MakeDefinedPictures();  // an inner group's own list is not used
  EXPECT_EQ(outer.GetDefinedPictures(), &pictures);
  EXPECT_EQ(inner->GetDefinedPictures(), &pictures);
  EXPECT_EQ(leaf->GetDefinedPictures(), &pictures);
}

// A nested group without children contributes nothing, not even a blank, to either form of the
// text.
TEST(ShapeModel, GroupTextOfChildren) {
  GroupShape group(1, Shape::kGroupFlag, 0);
  group.GetChildren()->Add(std::make_unique<GroupShape>(2, Shape::kGroupFlag, 0));
  EXPECT_EQ(group.GetGroupText(), u"");
  EXPECT_EQ(group.GetGroupTextA(), "");
  group.GetChildren()->Add(std::make_unique<Shape>(3, 0, 1));  // no text: adds nothing
  EXPECT_EQ(group.GetGroupText(), u"");
}

TEST(ShapeModel, AnchorRecordsAndTags) {
  ShapeAnchor anchor(1030);
  // The halves are packed as in SetAnchorFromClientAnchor and are signed too, so 0xFFFF becomes a
  // bottom of -1.
  anchor.SetClientAnchorPacked((20u << 16) | 10u, (0xFFFFu << 16) | 380u);  // top 10, left 20, right 380
  EXPECT_EQ(anchor.clientTop, 10);
  EXPECT_EQ(anchor.clientLeft, 20);
  EXPECT_EQ(anchor.clientRight, 380);
  EXPECT_EQ(anchor.clientBottom, -1);
  EXPECT_EQ(anchor.groupShapeId, 1030u);

  Shape owner;
  Tag tag;
  EXPECT_EQ(tag.GetName(), "");
  EXPECT_EQ(tag.GetShape(), nullptr);
  tag.SetName("_QVSHREPL_");
  tag.SetValue("picture.png");
  // The tag only points at the shape, a local here, so the shape has to outlive it.
  tag.SetShape(&owner);
  EXPECT_EQ(tag.GetName(), "_QVSHREPL_");
  EXPECT_EQ(tag.GetValue(), "picture.png");
  EXPECT_EQ(tag.GetShape(), &owner);
}

TEST(ShapeModel, PrintWritesAtLevelThree) {
  for (int level : {2, 3}) {
    // Each level writes a file of its own, so the text of one round cannot satisfy the search of
    // the other.
    std::string path = std::string(FW_TEST_BINARY_DIR) + "/shape_print_" + std::to_string(level) + ".html";
    {
      // The inner block ends the log's life before the file is read; text still held in the log
      // could be missing otherwise.
      ConversionLog log(path, ConversionLog::kOutputHtml, level, 9, 9);
      Shape s(1025, Shape::kBackgroundFlag | Shape::kGroupFlag, 202);
      s.Print(&log);
    }
    const std::string text = ReadText(path);
    // The flags are printed as their combined value, 0x401, and then by name.
    const bool printed = text.find("Printing Shape: ID: 1025 Type: 202 Flags: 0x00000401 BACKGROUND GROUP") !=
                         std::string::npos;
    EXPECT_EQ(printed, level == 3) << text;
  }
}

// The shape's text for the lesson file: XML-escaped in the active code page,
// or as it stands; groups join their children's texts with blanks.
TEST(ShapeModel, XmlTextsOfShapesAndGroups) {
  Shape empty;
  EXPECT_EQ(empty.GetXMLTextA(), "");
  // The group form gives a blank for a shape without text, where the plain form gives an empty
  // string.
  EXPECT_EQ(empty.GetGroupTextA(), " ");
  auto child = std::make_unique<Shape>(3, 0, 1);
  child->SetTextBox(std::make_unique<TextBox>(u"a<b & \u00e9=", 1, 0));
  // Besides the usual entities, the equals sign becomes &eq; and the accented letter a numeric
  // reference. The wide form below leaves all of them as they stand.
  EXPECT_EQ(child->GetXMLTextA(), "a&lt;b &amp; &#xe9;&eq;");
  EXPECT_EQ(child->GetXMLTextW(), u"a<b & \u00e9=");
  GroupShape group(2, Shape::kGroupFlag, 0);
  group.GetChildren()->Add(std::move(child));
  group.GetChildren()->Add(std::make_unique<Shape>(4, 0, 1));
  // The blank at the end comes from the second child, which has no text.
  EXPECT_EQ(group.GetGroupTextA(), "a&lt;b &amp; &#xe9;&eq; ");
}


}  // namespace
