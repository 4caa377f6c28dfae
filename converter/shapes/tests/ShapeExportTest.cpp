#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "converter/base/ConversionLog.h"
#include "converter/geometry/Path.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/SwfTag.h"
#include "converter/swf/tests/SwfTagReader.h"
#include "platform/base/ByteOrder.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

using platform::base::Le16;

namespace {

using swfread::Bytes;
using swfread::Place;
using swfread::ReadPlace;
using swfread::ReadShape;
using swfread::SplitTags;
using swfread::SpriteTags;
using swfread::TagBytes;

// A presentation with a log in the test's scratch folder, one master and
// one slide that follows nothing of it.
struct Deck {
  Deck() : log(fw_test::ScratchPath("log.txt"), 1, 0, 9, 9) {
    p.SetLog(&log);
    p.SetExportFolder(Utf8ToWide(fw_test::ScratchFolder().string()));
    SlidePersistRef masterRef;
    masterRef.slideId = int32_t(0x80000001);
    auto m = std::make_unique<MasterSlide>(masterRef, false, nullptr);
    master = m.get();
    p.mainMasters.Add(std::move(m));
    SlidePersistRef ref;
    ref.slideId = 3;
    auto s = std::make_unique<NormalSlide>(ref, 0, nullptr);
    slide = s.get();
    slide->SetMasterId(0x80000001);
    p.slides.Add(std::move(s));
    ClearShapeFillColors();
  }
  ConversionLog log;
  Presentation p;
  MasterSlide* master;
  NormalSlide* slide;
};

std::unique_ptr<Shape> MakeShape(uint32_t id, uint32_t type, ShapeRect anchor, uint32_t flags = 0) {
  auto s = std::make_unique<Shape>(id, flags | Shape::kHasAnchorFlag, type);
  s->SetPropertyTable(std::make_unique<HashTable>());
  s->SetBounds(anchor);
  return s;
}

// Tags of a collecting list, as written.
std::vector<std::pair<int, Bytes>> ListTags(List& list) {
  std::vector<std::pair<int, Bytes>> out;
  for (SwfObjectItem* item : list.Items<SwfObjectItem>())
    for (auto& t : SplitTags(TagBytes(*item->GetTag()))) out.push_back(std::move(t));
  return out;
}

// A closed outline with its own fill colour and line style, so that the
// records alone are under test.
std::unique_ptr<Path> OwnStyledSquare(int x0, int y0, int x1, int y1, uint32_t fill, uint32_t line) {
  auto path = std::make_unique<Path>(true, true);
  const Point2D a(x0, y0), b(x1, y0), c(x1, y1), d(x0, y1);
  path->AddSegment(std::make_unique<LineSegment>(a, b, PathSegment::kStroked));
  path->AddSegment(std::make_unique<LineSegment>(b, c, PathSegment::kStroked));
  path->AddSegment(std::make_unique<LineSegment>(c, d, 0));  // not stroked: the line style switches off
  path->SetFill(std::make_unique<PathFill>(std::make_unique<PPTColor>(fill)));
  path->EnableOwnLineStyle();
  path->SetLineStyle(std::make_unique<PathLineStyle>(PPTColor(line), 30.7));
  return path;
}

TEST(ShapeExport, ElementFileNames) {
  Deck d;
  auto shape = MakeShape(1025, 1, {0, 0, 10, 10});
  const std::string folder = fw_test::ScratchFolder().string() + "/";
  struct Case {
    int kind;
    const char* name;
  };
  for (const Case& c :
       {Case{0, "shape_003_00001025.swf"}, Case{1, "shape_003_22501025.swf"}, Case{2, "toc_1025.swf"},
        Case{3, "tip_1025.swf"}, Case{4, "tn_1025.swf"}, Case{7, "shape_003_00001025.swf"}})
    EXPECT_EQ(GenerateFileName(*shape, &d.p, d.slide, c.kind), folder + c.name) << c.kind;
  EXPECT_EQ(GenerateFileNameXML(*shape, &d.p, d.slide, 1), "shape_003_22501025.swf");
  auto background = MakeShape(1026, 1, {0, 0, 10, 10}, Shape::kBackgroundFlag);
  EXPECT_EQ(GenerateFileName(*background, &d.p, d.slide, 1), folder + "slide_background_003.swf");
  // A long export folder is no problem for the name.
  d.p.SetExportFolder(Utf8ToWide(std::string(2000, 'x')));
  EXPECT_EQ(GenerateFileName(*shape, &d.p, d.slide, 0).size(), 2000u + 1 + 22);
}

// The records of an outline: the first move selects fill and line, a
// segment that is not stroked switches the line off, the figure is closed
// for the fill, and the sprite is placed at the shape's depth.
TEST(ShapeExport, OutlineRecordsAndPlacement) {
  Deck d;
  auto shape = MakeShape(7, 1, {0, 0, 360, 360});
  PathList list;
  list.AddPath(OwnStyledSquare(100, 100, 500, 300, 0x80112233, 0xFE0000FF));
  List elements;
  shape->SetProperty(4, 90 * 65536);
  d.p.slideMovieMode = true;
  Export(*shape, &list, d.slide, &elements, &d.p);
  auto tags = ListTags(elements);
  ASSERT_EQ(tags.size(), 2u);  // the sprite, its placement
  EXPECT_EQ(tags[0].first, 39);
  auto inner = SpriteTags(tags[0].second);
  ASSERT_EQ(inner.size(), 3u);  // shape, its placement, show frame
  ASSERT_EQ(inner[0].first, 32);
  const swfread::Shape s = ReadShape(inner[0].second, true);
  ASSERT_EQ(s.fills.size(), 1u);
  EXPECT_EQ(s.fills[0].r, 0x33);
  EXPECT_EQ(s.fills[0].b, 0x11);
  EXPECT_EQ(s.fills[0].a, 0x80);  // the colour's fourth byte is the alpha
  ASSERT_EQ(s.lines.size(), 1u);
  EXPECT_EQ(s.lines[0].width, 30);
  EXPECT_EQ(s.lines[0].r, 0xFF);
  ASSERT_GE(s.records.size(), 6u);
  EXPECT_EQ(s.records[0].kind, 's');
  EXPECT_EQ(s.records[0].x, 100);
  EXPECT_EQ(s.records[0].fill1, 1);
  EXPECT_EQ(s.records[0].line, 1);
  EXPECT_EQ(s.records[1].kind, 'l');
  EXPECT_EQ(s.records[1].x, 400);
  EXPECT_EQ(s.records[2].kind, 'l');
  EXPECT_EQ(s.records[3].kind, 's');
  EXPECT_EQ(s.records[3].line, 0);
  EXPECT_EQ(s.records[4].kind, 'l');
  EXPECT_EQ(s.records[4].x, -400);
  EXPECT_EQ(s.records[5].kind, 'l');  // closing the figure
  EXPECT_EQ(s.records[5].y, -200);
  const Place inside = ReadPlace(inner[1].second);
  EXPECT_EQ(inside.depth, 1);
  EXPECT_FALSE(inside.hasMatrix);
  const Place place = ReadPlace(tags[1].second);
  EXPECT_EQ(place.depth, shape->GetDepth());
  // Turned a quarter about the centre of the draw box (500, 500).
  ASSERT_TRUE(place.hasMatrix);
  EXPECT_EQ(place.matrix.sx, 0);
  EXPECT_EQ(place.matrix.r0, 65536);
  EXPECT_EQ(place.matrix.r1, -65536);
  EXPECT_EQ(place.matrix.tx, 1000);
  EXPECT_EQ(place.matrix.ty, 0);
  EXPECT_EQ(ShapeFillColors().at(7), 0xFEFFFFFFu);
}

// A flipped shape mirrors its outline inside its draw box.
TEST(ShapeExport, FlipsMirrorTheOutline) {
  Deck d;
  struct Case {
    uint32_t flags;
    int moveX, moveY;
  };
  // Draw box 0..1000 x 0..1000 twips (360 master units).
  for (const Case& c : {Case{0, 100, 100}, Case{Shape::kFlipHorizontalFlag, 900, 100},
                        Case{Shape::kFlipVerticalFlag, 100, 900},
                        Case{Shape::kFlipHorizontalFlag | Shape::kFlipVerticalFlag, 900, 900}}) {
    auto shape = MakeShape(8, 1, {0, 0, 360, 360}, c.flags);
    PathList list;
    list.AddPath(OwnStyledSquare(100, 100, 500, 300, 0xFF0000FF, 0));
    List elements;
    Export(*shape, &list, d.slide, &elements, &d.p);
    auto tags = ListTags(elements);
    const swfread::Shape s = ReadShape(SpriteTags(tags[0].second)[0].second, true);
    EXPECT_EQ(s.records[0].x, c.moveX) << c.flags;
    EXPECT_EQ(s.records[0].y, c.moveY) << c.flags;
  }
}

TEST(ShapeExport, DashPatternsCutTheLine) {
  Deck d;
  auto shape = MakeShape(9, 1, {0, 0, 360, 360});
  shape->SetProperty(462, 1);     // dash
  shape->SetProperty(459, 9525);  // 15 twips: a period of 60, 37.5 drawn and 22.5 blank
  PathList list;
  auto path = std::make_unique<Path>(false, true);
  path->AddSegment(std::make_unique<LineSegment>(Point2D(0, 0), Point2D(120, 0), PathSegment::kStroked));
  path->EnableOwnLineStyle();
  path->SetLineStyle(std::make_unique<PathLineStyle>(PPTColor(0), 15));
  list.AddPath(std::move(path));
  List elements;
  Export(*shape, &list, d.slide, &elements, &d.p);
  const swfread::Shape s = ReadShape(SpriteTags(ListTags(elements)[0].second)[0].second, true);
  std::vector<int> drawn;  // edge lengths drawn with the line on
  int line = 1;
  for (const auto& r : s.records) {
    if (r.kind == 's' && r.line >= 0) line = r.line;
    if (r.kind == 'l' && line) drawn.push_back(r.x);
  }
  EXPECT_EQ(drawn, (std::vector<int>{37, 37}));
}

TEST(ShapeExport, SkippedAndUnsupportedShapes) {
  Deck d;
  // A background of a slide that follows its master's background writes
  // nothing, not even its log line.
  d.log.SetDebugLevel(1);
  d.slide->SetSlideFlags(Slide::kFollowMasterBackground);
  auto background = MakeShape(10, 1, {0, 0, 360, 360}, Shape::kBackgroundFlag);
  List elements;
  Export2SWF(*background, &d.p, d.slide, &elements);
  EXPECT_EQ(elements.Count(), 0);
  d.log.SetDebugLevel(0);
  // Type 14 has no outline: one warning each time; a named shape none.
  auto unknown = MakeShape(11, 14, {0, 0, 360, 360});
  Export2SWF(*unknown, &d.p, d.slide, &elements);
  Export2SWF(*unknown, &d.p, d.slide, &elements);
  EXPECT_EQ(elements.Count(), 0);
  int warnings = 0;
  for (const std::string& w : d.log.GetWarnings()) warnings += w.find("Shape not supported yet.") != w.npos;
  EXPECT_EQ(warnings, 2);
  auto named = MakeShape(12, 100, {0, 0, 360, 360});
  Export2SWF(*named, &d.p, d.slide, &elements);
  warnings = 0;
  for (const std::string& w : d.log.GetWarnings()) warnings += w.find("Shape not supported yet.") != w.npos;
  EXPECT_EQ(warnings, 2);
}

// An element movie of its own, when the drawer is given no list; the
// anchor moves to the origin for the export and back afterwards.
TEST(ShapeExport, ElementMovieOfAnOutline) {
  Deck d;
  auto shape = MakeShape(13, 1, {100, 200, 460, 380});
  PathList list;
  list.AddPath(OwnStyledSquare(0, 0, 1000, 500, 0xFF00FF00, 0));
  Export(*shape, &list, d.slide, nullptr, &d.p);
  const std::string name = GenerateFileName(*shape, &d.p, d.slide, 0);
  std::ifstream in(name, std::ios::binary);
  ASSERT_TRUE(in) << name;
  const Bytes movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(movie.size(), 21u);
  EXPECT_EQ(std::string(movie.begin(), movie.begin() + 3), "FWS");
  // A folder that cannot be written is a logged error, not a success.
  d.p.SetExportFolder(Utf8ToWide(fw_test::ScratchPath("missing/deeper")));
  PathList again;
  again.AddPath(OwnStyledSquare(0, 0, 1000, 500, 0xFF00FF00, 0));
  const int errors = d.log.GetErrorCount();
  Export(*shape, &again, d.slide, nullptr, &d.p);
  EXPECT_EQ(d.log.GetErrorCount(), errors + 1);
}

// A shape with an action writes its own movie with the button over it: the
// anchor (100, 200, 460, 380) gives 1000 x 500 twips and comes back as it was.
TEST(ShapeExport, ElementMovieOfAShapeWithAnAction) {
  Deck d;
  auto shape = MakeShape(14, 1, {100, 200, 460, 380});
  shape->SetProperty(385, 0x0000FF00);
  shape->SetAction(std::make_unique<InteractiveInfo>(0, 0, 0x00010003, 0));  // jump to the next slide
  Export2SWFSeparately(*shape, &d.p, d.slide, nullptr);
  EXPECT_EQ(shape->GetBounds(), (ShapeRect{100, 200, 460, 380}));
  std::ifstream in(GenerateFileName(*shape, &d.p, d.slide, 0), std::ios::binary);
  ASSERT_TRUE(in);
  const Bytes movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SwfBitReader r(movie, 8);
  const int n = int(r.UB(5));
  const int xmin = r.SB(n), xmax = r.SB(n), ymin = r.SB(n), ymax = r.SB(n);
  EXPECT_EQ(xmax - xmin, 1000);
  EXPECT_EQ(ymax - ymin, 500);
  std::vector<int> codes;
  for (auto& [code, body] : SplitTags(movie, 8 + (5 + 4 * n + 7) / 8 + 4)) codes.push_back(code);
  // The outline's sprite and placement, the hit area, the button and its
  // placement, the frame, the end.
  EXPECT_EQ(codes, (std::vector<int>{39, 26, 2, 34, 26, 1, 0}));
}

// A text shape with an action gets one button over it in its own movie.
TEST(ShapeExport, TextShapeWithAnActionHasOneButton) {
  Deck d;
  auto shape = MakeShape(18, 1, {100, 200, 460, 380});
  shape->SetTextBox(std::make_unique<TextBox>(u"", 1, 0));
  shape->SetAction(std::make_unique<InteractiveInfo>(0, 0, 0x00010003, 0));
  Export2SWFSeparately(*shape, &d.p, d.slide, nullptr);
  std::ifstream in(GenerateFileName(*shape, &d.p, d.slide, 1), std::ios::binary);
  ASSERT_TRUE(in);
  const Bytes movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SwfBitReader r(movie, 8);
  const int n = int(r.UB(5));
  int buttons = 0;
  for (auto& [code, body] : SplitTags(movie, 8 + (5 + 4 * n + 7) / 8 + 4)) buttons += code == 34;
  EXPECT_EQ(buttons, 1);
}

// An action button draws three passes: the up and over state, the down
// state and the hit area, joined in one button.
TEST(ShapeExport, ThreeStateButtonFromHandMadeOutlines) {
  Deck d;
  auto shape = MakeShape(15, 190, {0, 0, 360, 180});
  shape->SetAction(std::make_unique<InteractiveInfo>(0, 0, 0x00030003, 0));  // first slide
  PathList lists[3];
  lists[0].AddPath(OwnStyledSquare(0, 0, 1000, 500, 0xFF0000FF, 0));
  lists[1].AddPath(OwnStyledSquare(0, 0, 1000, 500, 0xFF00FF00, 0));
  lists[2].AddPath(OwnStyledSquare(0, 0, 1000, 500, 0xFFFF0000, 0));
  List elements;
  Export(*shape, lists, d.slide, &elements, &d.p);
  auto tags = ListTags(elements);
  ASSERT_EQ(tags.size(), 5u);  // two state sprites, the hit shape, the button, its placement
  EXPECT_EQ(tags[0].first, 39);
  EXPECT_EQ(tags[1].first, 39);
  EXPECT_EQ(tags[2].first, 32);
  ASSERT_EQ(tags[3].first, 34);
  const Bytes& button = tags[3].second;
  // Button records: flags, character id, depth, matrix, colour transform.
  std::vector<int> flags, ids;
  size_t at = 5;
  for (int i = 0; i < 3; ++i) {
    flags.push_back(button[at]);
    ids.push_back(Le16(button.data() + at + 1));
    at += 5 + 1 + 1;  // identity matrix and empty colour transform: one byte each
  }
  EXPECT_EQ(flags, (std::vector<int>{0x03, 0x04, 0x08}));
  const auto sprite0 = swfread::ReadShape(SpriteTags(tags[0].second)[0].second, true);
  EXPECT_EQ(ids[0], Le16(tags[0].second.data()));
  EXPECT_EQ(ids[1], Le16(tags[1].second.data()));
  EXPECT_EQ(ids[2], ReadShape(tags[2].second, true).id);
  EXPECT_EQ(sprite0.fills[0].r, 0xFF);
  EXPECT_EQ(ReadPlace(tags[4].second).depth, shape->GetDepth());
}

TEST(ShapeExport, MasterBackgroundAndPictureFrameWithoutPicture) {
  Deck d;
  // A master's background shape gives the master its background colour,
  // then is drawn.
  auto background = MakeShape(16, 1, {0, 0, 5760, 4320}, Shape::kBackgroundFlag);
  background->SetProperty(385, 0x00FF0000);
  List elements;
  Export2SWF(*background, &d.p, d.master, &elements);
  EXPECT_EQ(d.master->backgroundColor, 0x00FF0000u);
  EXPECT_EQ(elements.Count(), 2);
  // A picture frame without its picture is drawn as a rectangle and keeps
  // its type.
  auto frame = MakeShape(17, 75, {0, 0, 360, 360});
  frame->SetProperty(447, 0x100010);
  List more;
  Export2SWF(*frame, &d.p, d.slide, &more);
  EXPECT_EQ(frame->GetShapeType(), 75u);
  EXPECT_EQ(more.Count(), 2);
}

// Group boxes: the children's anchors mapped from the group's space into
// its box, turned and mirrored as the Parts' examples give.
TEST(GroupShapeExport, ChildBoxesAreMappedIntoTheGroupBox) {
  struct Case {
    ShapeRect group, target, child;
    uint32_t groupFlags;
    int32_t childRotationDegrees;
    ShapeRect expected;
    int32_t expectedRotationDegrees;
  };
  const Case cases[] = {
      {{0, 0, 1000, 500}, {2000, 1000, 4000, 2000}, {100, 50, 300, 150}, 0, 0, {2200, 1100, 2600, 1300}, 0},
      // Equal group left and right: the scale is 1, each edge keeps its
      // distance from its own side.
      {{10, 0, 10, 500}, {100, 0, 200, 500}, {20, 50, 40, 150}, 0, 0, {110, 50, 230, 150}, 0},
      // A horizontally flipped group mirrors each edge; the rotation turns round.
      {{0, 0, 1000, 1000},
       {0, 0, 1000, 1000},
       {100, 0, 300, 100},
       Shape::kFlipHorizontalFlag,
       30,
       {900, 0, 700, 100},
       -30},
      // A plain child at exactly 45 degrees is not turned; at 90 it is.
      {{0, 0, 1000, 1000}, {0, 0, 1000, 1000}, {100, 100, 300, 200}, 0, 45, {100, 100, 300, 200}, 45},
      {{0, 0, 1000, 1000}, {0, 0, 1000, 1000}, {100, 100, 300, 200}, 0, 90, {150, 50, 250, 250}, 90},
  };
  for (const Case& c : cases) {
    GroupShape group(1, Shape::kGroupFlag | c.groupFlags, 0);
    group.SetGroupCoordinates(c.group.left, c.group.top, c.group.right, c.group.bottom);
    auto child = MakeShape(2, 1, c.child);
    if (c.childRotationDegrees) child->SetProperty(4, uint32_t(c.childRotationDegrees * 65536));
    Shape* plain = child.get();
    group.GetChildren()->Add(std::move(child));
    CalculateNewCoordinates(group, c.target.left, c.target.top, c.target.right, c.target.bottom);
    EXPECT_EQ(plain->GetBounds(), c.expected) << c.child.left << " " << c.groupFlags;
    uint32_t rotation = 0;
    plain->GetProperty(4, rotation);
    EXPECT_EQ(int32_t(rotation), c.expectedRotationDegrees * 65536);
  }
  // A child group at exactly 45 degrees is turned.
  GroupShape outer(1, Shape::kGroupFlag, 0);
  outer.SetGroupCoordinates(0, 0, 1000, 1000);
  auto inner = std::make_unique<GroupShape>(2, Shape::kGroupFlag, 0);
  inner->SetPropertyTable(std::make_unique<HashTable>());
  inner->SetProperty(4, 45 * 65536);
  inner->SetAnchor(100, 100, 300, 200);
  GroupShape* innerGroup = inner.get();
  outer.GetChildren()->Add(std::move(inner));
  CalculateNewCoordinates(outer, 0, 0, 1000, 1000);
  EXPECT_EQ(innerGroup->GetAnchor(), (ShapeRect{150, 50, 250, 250}));
}

// The children of a group become one sprite; later children draw two
// depths above the one before.
TEST(GroupShapeExport, ChildrenGoIntoOneSpriteAtStepDepths) {
  Deck d;
  GroupShape group(20, Shape::kGroupFlag, 0);
  group.SetGroupCoordinates(0, 0, 360, 360);
  group.SetAnchor(0, 0, 360, 360);
  std::vector<Shape*> children;
  for (uint32_t id : {21u, 22u, 23u}) {
    auto child = MakeShape(id, 2, {0, 0, 100, 100});  // nothing drawn
    children.push_back(child.get());
    group.GetChildren()->Add(std::move(child));
  }
  List elements;
  Export2SWF(group, &d.p, d.slide, &elements);
  EXPECT_EQ(children[0]->GetDepth(), 2);
  EXPECT_EQ(children[1]->GetDepth(), 4);
  EXPECT_EQ(children[2]->GetDepth(), 6);
  EXPECT_EQ(children[2]->GetNestingDepth(), group.GetNestingDepth() + 1);
  auto tags = ListTags(elements);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].first, 39);
  EXPECT_EQ(ReadPlace(tags[1].second).depth, group.GetDepth());
}

// A group turned by a quarter and written on its own has a movie of its
// box's height by width.
TEST(GroupShapeExport, TurnedGroupMovieIsHeightByWidth) {
  Deck d;
  GroupShape group(30, Shape::kGroupFlag, 0);
  group.SetPropertyTable(std::make_unique<HashTable>());
  group.SetProperty(4, 90 * 65536);
  group.SetGroupCoordinates(0, 0, 360, 180);
  group.SetAnchor(1000, 1000, 1360, 1180);
  group.GetChildren()->Add(MakeShape(31, 2, {0, 0, 100, 100}));
  Export2SWFSeparately(group, &d.p, d.slide, nullptr);
  std::ifstream in(GenerateFileName(group, &d.p, d.slide, 0), std::ios::binary);
  ASSERT_TRUE(in);
  const Bytes movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SwfBitReader r(movie, 8);
  const int n = int(r.UB(5));
  const int xmin = r.SB(n), xmax = r.SB(n), ymin = r.SB(n), ymax = r.SB(n);
  EXPECT_EQ(xmax - xmin, 500);   // 180 units
  EXPECT_EQ(ymax - ymin, 1000);  // 360 units
}

}  // namespace
