// Shapes copied and pasted onto other slides, grouped and ungrouped through
// the object model, saved and read back by the converter's reader and by
// the stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "converter/reader/GroupShape.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Storage.h"
#include "converter/reader/TextModel.h"
#include "converter/reader/tests/PptBuilder.h"
#include "platform/codepage/CodePage.h"
#include "powerpoint/PowerPoint.h"
#include "platform/imaging/Codecs.h"
#include "platform/imaging/Image.h"
#include "powerpoint/SaveFile.h"
#include "powerpoint/ShapeEdits.h"
#include "powerpoint/SlideExport.h"
#include "powerpoint/tests/StandInTestSupport.h"

using namespace pptfix;
namespace pp = platform::powerpoint;
namespace fs = std::filesystem;
using platform::codepage::Utf16ToUtf8;
using platform::codepage::Utf8ToUtf16;
using platform::com::Args;
using platform::com::CallKind;
using platform::com::ComError;
using platform::com::DispatchPtr;
using platform::com::Variant;

namespace {

using standin_test::App;
using standin_test::Save;

// The folder is emptied as well as created, so a deck.ppt or picture from an earlier run cannot be
// read in place of one this run failed to write. The tests here pass different names; two that
// shared one would delete each other's files.
std::string Dir(const std::string& name) {
  fs::path d = fs::path(FW_TEST_BINARY_DIR) / "shapeedit" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string();
}

// The record stores top, left, right, bottom, not the left, top, right, bottom order of the
// reader's ShapeRect. Values are master units, 8 to a point: Anchor(800, 400, 2400, 1600) is left
// 50, top 100, width 250 and height 100 points, and reads back as {400, 800, 2400, 1600}.
Bytes Anchor(int16_t top, int16_t left, int16_t right, int16_t bottom) {
  Bytes b;
  for (int16_t v : {top, left, right, bottom}) Put16(b, uint16_t(v));
  return Rec(0xF010, b);
}

// Name and value are strings under the same record type 0x0FBA, so the instance number alone tells
// them apart: 0 for the name, 1 for the value.
Bytes Tag(const std::u16string& name, const std::u16string& value) {
  return Cont(0xF011,
              {Cont(0x1388, {Cont(0x1389, {Rec(0x0FBA, Utf16(name), 0), Rec(0x0FBA, Utf16(value), 1)})})});
}

// Slide 256: a red rectangle 1025 with text and a tag, a plain shape 1026,
// and a group 1027 (its coordinates 0..1000 on the slide at 1000..2000
// master units) of two tagged shapes 1028 (top left quarter) and 1029
// (bottom right quarter). Slide 257 is empty.
std::string Deck(const std::string& dir) {
  // The patriarch is the drawing's root shape. It takes id 1024 (1 << 10), the first of the block
  // used for this slide, and its flags mark it so that TopShapes leaves it out.
  Bytes patriarch1 =
      Cont(0xF004, {Rec(0xF009, U32s({0, 0, 0, 0}), 0, 1), Rec(0xF00A, U32s({1 << 10, 5}), 0, 2)});
  Bytes fill;
  // One property entry: a two-byte id and a four-byte value. Colours keep red in the low byte, so
  // 0x0000FF is red. The 1 given to the 0xF00B record below is the number of entries, and would
  // have to grow with a second property.
  Put16(fill, 0x0181), Put32(fill, 0x0000FF);
  Bytes rect = Cont(
      0xF004, {Rec(0xF00A, U32s({1025, 0xA00}), 1, 2), Rec(0xF00B, fill, 1, 3), Anchor(800, 400, 2400, 1600),
               Tag(u"NUM", u"1"), Cont(0xF00D, {TextHeader(4), TextChars(u"Hello")})});
  Bytes plain = Cont(0xF004, {Rec(0xF00A, U32s({1026, 0xA00}), 1, 2), Anchor(2000, 3000, 4000, 3000)});
  // Items of a group use record 0xF00F, four 32-bit numbers in left, top, right, bottom order,
  // measured in the group's own coordinates. The 2 in flags 0xA02 marks the shape as a child; the
  // top-level shapes carry 0xA00.
  auto child = [](uint32_t id, uint32_t l, uint32_t t, uint32_t r, uint32_t b, const std::u16string& num) {
    return Cont(0xF004,
                {Rec(0xF00A, U32s({id, 0xA02}), 1, 2), Rec(0xF00F, U32s({l, t, r, b})), Tag(u"NUM", num)});
  };
  // The two rectangles define the mapping for the items: 0xF009 is the inner space 0..1000 and the
  // anchor is where that space lies on the slide. An inner 500 falls at 1000 + 500 * 1000 / 1000 =
  // 1500 master units, which is 187.5 points.
  Bytes header = Cont(0xF004, {Rec(0xF009, U32s({0, 0, 1000, 1000}), 0, 1),
                               Rec(0xF00A, U32s({1027, 0x201}), 0, 2), Anchor(1000, 1000, 2000, 2000)});
  // The header has to be the first entry of the group container: it stands for the group itself,
  // and the shapes after it are the items.
  Bytes group =
      Cont(0xF003, {header, child(1028, 0, 0, 500, 500, u"3"), child(1029, 500, 500, 1000, 1000, u"4")});
  Bytes top1 = Cont(0xF003, {patriarch1, rect, plain, group});
  // In 0xF008 the second number is the last shape id given out in this drawing, 1029, and the
  // instance 1 is the drawing's number. Adding a shape to this deck means raising the id here and
  // the counts in dgg below.
  Bytes slide1 = Cont(0x03EE, {SlideAtom(16, 0x80000000),
                               Cont(0x040C, {Cont(0xF002, {Rec(0xF008, U32s({5, 1029}), 1), top1})})});
  Bytes patriarch2 =
      Cont(0xF004, {Rec(0xF009, U32s({0, 0, 0, 0}), 0, 1), Rec(0xF00A, U32s({2 << 10, 5}), 0, 2)});
  // The empty slide still needs a drawing with its patriarch, 2048. Shapes pasted here are
  // numbered from the same block, so the first one gets 2049.
  Bytes slide2 =
      Cont(0x03EE,
           {SlideAtom(16, 0x80000000),
            Cont(0x040C, {Cont(0xF002, {Rec(0xF008, U32s({1, 2 << 10}), 2), Cont(0xF003, {patriarch2})})})});
  // The drawing group's totals: id limit 3072, two id blocks plus one, 7 shapes, 2 drawings, then
  // one pair per block: drawing 1 with 6 ids used, drawing 2 with 1. The next free ids follow from
  // these, 1024 + 6 = 1030 on the first slide and 2048 + 1 = 2049 on the second, and the Apache
  // POI test expects exactly those.
  Bytes dgg = U32s({3 << 10, 3, 7, 2, 1, 6, 2, 1});
  Edit e;
  // The environment's font list: Apache POI needs one.
  e.objects[1] = Document({Cont(0x03F2, {Cont(0x07D5, {FontEntity(u"Arial")})}),
                           Cont(0x040B, {Cont(0xF000, {Rec(0xF006, dgg)})}),
                           Rec(0x0FF0, Cat({SlidePersist(2, 256), SlidePersist(3, 257)}), 0, 0xF)});
  // The keys are the persist references named in the SlidePersist entries above: object 2 is slide
  // 256 and object 3 is slide 257. Changing one side alone would leave a slide pointing at the
  // wrong container.
  e.objects[2] = slide1;
  e.objects[3] = slide2;
  std::string path = dir + "/deck.ppt";
  Bytes file = BuildFile(BuildDocument({e}));
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // caller opens the path. Binary mode keeps line-end translation from altering the bytes.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return path;
}

// Calls a member by its number, as a client bound to the type library does, while ByName goes
// through the name lookup. A failed HRESULT becomes a ComError carrying the description, so an
// unexpected refusal ends the test and an expected one can be caught with EXPECT_THROW. The
// default kind is a property read; methods and puts have to say so.
Variant ById(const DispatchPtr& o, platform::com::DISPID id, CallKind kind = CallKind::PropertyGet,
             Args args = {}) {
  Variant v;
  platform::com::ErrorInfo e;
  platform::com::HRESULT hr = platform::com::InvokeId(o, id, kind, std::move(args), &v, &e);
  if (platform::com::Failed(hr)) throw ComError(hr, e.description);
  return v;
}
// Same contract as ById, but the default kind here is a method call, so property reads by name
// must pass PropertyGet.
Variant ByName(const DispatchPtr& o, const std::u16string& name, CallKind kind = CallKind::Method,
               Args args = {}) {
  Variant v;
  platform::com::ErrorInfo e;
  platform::com::HRESULT hr = platform::com::InvokeName(o, name, kind, std::move(args), &v, &e);
  if (platform::com::Failed(hr)) throw ComError(hr, e.description);
  return v;
}
// 2003 is a slide's Shapes collection.
DispatchPtr ShapesOf(const std::shared_ptr<pp::Slide>& s) { return ById(s, 2003).ToObject(); }

std::unique_ptr<::Presentation> ReadBack(const std::string& path, const std::string& dir) {
  auto doc = std::make_unique<::Presentation>();
  EXPECT_TRUE(doc->Import(std::make_unique<Storage>(Utf8ToUtf16(path)), Utf8ToUtf16(dir)));
  return doc;
}

// Lists a slide's shapes in drawing order, back to front, without the patriarch and the
// background. A group counts as one entry and its items are not listed. An unknown slide id gives
// an empty list. The pointers belong to doc.
std::vector<::Shape*> TopShapes(::Presentation& doc, int32_t slideId) {
  std::vector<::Shape*> out;
  for (::Slide* s : doc.slides.Items<::Slide>())
    if (s && s->GetId() == slideId)
      for (::Shape* sh : s->GetShapes().Items<::Shape>())
        if (sh && !(sh->GetFlags() & (::Shape::kPatriarchFlag | ::Shape::kBackgroundFlag))) out.push_back(sh);
  return out;
}

std::array<double, 4> Bounds(const pp::Shape& s) { return {s.left, s.top, s.width, s.height}; }

// Walks the items inside groups as well, so 1029 is found while it still sits in group 1027. Gives
// null when no shape has the id.
std::shared_ptr<pp::Shape> ByFileId(const pp::Slide& s, int32_t id) {
  std::shared_ptr<pp::Shape> found;
  pp::ForEachShape(s, [&](const std::shared_ptr<pp::Shape>& sh) {
    if (sh->fileShapeId == id) found = sh;
  });
  return found;
}

// A third slide added through the object model, tagged: a box (tag NUM 1)
// and in front of it a group (NUM "group") of two boxes (NUM 2 and 3),
// grouped there; each box 100 points square, 36 points from the top.
std::shared_ptr<pp::Slide> SlideWithAGroupInFront(const std::shared_ptr<pp::Presentation>& p) {
  DispatchPtr slides = ByName(p, u"Slides", CallKind::PropertyGet).ToObject();
  // Slides.Add at position 3 with layout 12. The deck must hold exactly the slides of Deck
  // beforehand, since the next line takes the new slide by index 2.
  ById(slides, 2004, CallKind::Method, {Variant::I4(3), Variant::I4(12)});
  std::shared_ptr<pp::Slide> s = p->Slides()[2];
  s->GetTags().Set(u"_QVSLAUTO_", u"0");
  // The C++ AddShape takes no position, so place and size are filled in by hand. The tags are set
  // before the grouping, which lets the callers check that items keep their own.
  for (auto [left, num] : {std::pair{36.0, u"1"}, {200.0, u"2"}, {400.0, u"3"}}) {
    auto shape = s->AddShape(pp::kAutoShape, u"");
    shape->madeHere = true;
    shape->left = left, shape->top = 36, shape->width = 100, shape->height = 100;
    shape->GetTags().Set(u"NUM", num);
  }
  // Positions count from 1 and run back to front, so this takes the boxes tagged 2 and 3 and
  // leaves the first box behind them.
  DispatchPtr range =
      ByName(ShapesOf(s), u"Range", CallKind::Method, {Variant::I4(2), Variant::I4(3)}).ToObject();
  ByName(range, u"Group");
  // The new group takes the place of its frontmost member and is therefore the last shape. It
  // spans 200 to 500 points across and 36 to 136 down, that is 300 by 100.
  s->Shapes().back()->GetTags().Set(u"NUM", u"group");
  return s;
}

TEST(ShapeEdit, GroupItemsArePlacedOnTheSlideFromTheGroupsCoordinates) {
  std::string dir = Dir("items");
  auto p = App()->Open(Utf8ToUtf16(Deck(dir)), false, false);
  std::shared_ptr<pp::Slide> s = p->FindSlide(256);
  ASSERT_EQ(s->Shapes().size(), 3u);
  std::shared_ptr<pp::Shape> group = s->Shapes()[2];
  ASSERT_EQ(group->Type(), pp::kGroup);
  EXPECT_EQ(Bounds(*group), (std::array<double, 4>{125, 125, 125, 125}));
  // Member 108 is GroupItems. Its number 2 is Count, and number 0, used below, is Item with an
  // index from 1.
  DispatchPtr items = ById(group, 108).ToObject();
  ASSERT_EQ(ById(items, 2).ToLong(), 2);
  std::shared_ptr<pp::Shape> second = group->items[1];
  // The item covers the inner square 500..1000, the second half of the group: 125 + 0.5 * 125 =
  // 187.5 points, and 62.5 points in size.
  EXPECT_EQ(Bounds(*second), (std::array<double, 4>{187.5, 187.5, 62.5, 62.5}));
  EXPECT_EQ(second->GetTags().Get(u"NUM"), u"4");
  EXPECT_EQ(ById(ById(items, 0, CallKind::PropertyGet, {Variant::I4(2)}).ToObject(), 111).ToDouble(), 187.5);
  // Moving and doubling the group carries its items along.
  ById(group, 111, CallKind::PropertyPut, {Variant::R8(25)});
  ById(group, 128, CallKind::PropertyPut, {Variant::R8(250)});
  // The items are asked for again before the pointer held from earlier is read, so the check does
  // not depend on when the group passes its new place on to them.
  ById(group, 108);
  // Left is now 25 + 0.5 * 250 = 150 and the width 0.5 * 250 = 125. Top and height stay, because
  // just the horizontal side of the group was changed.
  EXPECT_EQ(Bounds(*second), (std::array<double, 4>{150, 187.5, 125, 62.5}));
  App()->Close(p.get());
}

TEST(ShapeEdit, AnItemMovedInsideItsGroupIsSavedInTheGroupsCoordinates) {
  std::string dir = Dir("itemmoved");
  std::string deck = Deck(dir);
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  std::shared_ptr<pp::Shape> group = p->FindSlide(256)->Shapes()[2];
  // Item 2 counted from 1 is shape 1029, the bottom right quarter.
  DispatchPtr second =
      ById(ById(group, 108).ToObject(), 0, CallKind::PropertyGet, {Variant::I4(2)}).ToObject();
  ById(second, 111, CallKind::PropertyPut, {Variant::R8(200)});  // Left
  ById(second, 128, CallKind::PropertyPut, {Variant::R8(50)});   // Width
  // The group itself moves too: its items' coordinates inside it stay.
  ById(group, 123, CallKind::PropertyPut, {Variant::R8(150)});  // Top
  Save(*p);
  App()->Close(p.get());

  auto doc = ReadBack(deck, dir);
  std::vector<::Shape*> top = TopShapes(*doc, 256);
  ASSERT_EQ(top.size(), 3u);
  // Group items are reached through GroupShape; the cast also proves that the third shape was
  // written back as a group and not flattened.
  auto* g = dynamic_cast<GroupShape*>(top[2]);
  ASSERT_TRUE(g);
  std::vector<const ::Shape*> items;
  for (const ::Shape* s : g->Children().Items<const ::Shape>()) items.push_back(s);
  ASSERT_EQ(items.size(), 2u);
  const ShapeRect& first = items[0]->GetBounds();
  EXPECT_EQ((std::array<int32_t, 4>{first.left, first.top, first.right, first.bottom}),
            (std::array<int32_t, 4>{0, 0, 500, 500}))
      << "an item left alone keeps its anchor";
  const ShapeRect& moved = items[1]->GetBounds();
  // The saved numbers are the slide position turned back into the group's space. Left is (200 -
  // 125) / 125 * 1000 = 600 and the width is 50 / 125 * 1000 = 400, so the right edge stays at
  // 1000. The vertical numbers are the old ones although the group moved down.
  EXPECT_EQ((std::array<int32_t, 4>{moved.left, moved.top, moved.right, moved.bottom}),
            (std::array<int32_t, 4>{600, 500, 1000, 1000}));
  auto again = App()->Open(Utf8ToUtf16(deck), false, false);
  std::shared_ptr<pp::Shape> back = ByFileId(*again->FindSlide(256), 1029);
  ASSERT_TRUE(back);
  // Read back on the slide, the item shows both moves: left 200 and width 50 from its own edit,
  // and top 150 + 0.5 * 125 = 212.5 from the group's.
  EXPECT_EQ(Bounds(*back), (std::array<double, 4>{200, 212.5, 50, 62.5}));
  App()->Close(again.get());
}

TEST(ShapeEdit, ACopyPastedOntoAnotherSlideIsSavedWithItsTextFormatAndTags) {
  std::string dir = Dir("paste");
  std::string path = Deck(dir);
  auto p = App()->Open(Utf8ToUtf16(path), false, false);
  std::shared_ptr<pp::Shape> rect = ByFileId(*p->FindSlide(256), 1025);
  rect->left = 100;  // moved before the copy: the copy stands where it does
  // 2010 is Copy. The clipboard has to hold a snapshot and not a reference to the shape, otherwise
  // the change of left on the next line would show in what is pasted.
  ById(rect, 2010, CallKind::Method);
  rect->left = 300;  // moved after: the copy stays
  DispatchPtr pasted = ById(ShapesOf(p->FindSlide(257)), 2012, CallKind::Method).ToObject();
  ASSERT_EQ(ById(pasted, 2).ToLong(), 1);
  // A range of one answers the shape's own members.
  DispatchPtr tags = ById(pasted, 2008).ToObject();
  // The tag was written as NUM and is asked for as num: names match without regard to case.
  EXPECT_EQ(ByName(tags, u"Item", CallKind::PropertyGet, {Variant::Text(u"num")}).ToText(), u"1");
  // Pasted twice: two shapes.
  ByName(ShapesOf(p->FindSlide(257)), u"Paste");
  ByName(ByName(ShapesOf(p->FindSlide(257)), u"Range", CallKind::Method, {Variant::I4(2)}).ToObject(), u"Top",
         CallKind::PropertyPut, {Variant::R8(300)});
  // Copies written elsewhere first (a whole one, and one of the second
  // slide alone, as slide pictures are made) leave the deck's own save
  // as it would have been.
  platform::com::ErrorInfo error;
  // Writing a copy has to number the pasted shapes in that copy. If the numbers or written marks
  // stuck to the live presentation, the later save of the deck could miss the shapes or write them
  // twice.
  ASSERT_EQ(p->SaveCopyAs(Utf8ToUtf16(dir + "/copy.ppt"), &error), platform::com::S_OK);
  // The last id chooses the slide to keep, 257, and the pasted shapes must go with it although the
  // deck itself has not been saved since the paste.
  ASSERT_EQ(pp::WriteOneSlideCopy(*p, p->FullName(), Utf8ToUtf16(dir + "/one.ppt"), 257, &error),
            platform::com::S_OK);
  {
    auto one = ReadBack(dir + "/one.ppt", dir);
    std::vector<int32_t> listed;
    for (::Slide* sl : one->slides.Items<::Slide>())
      if (sl) listed.push_back(sl->GetId());
    // The reader lists one slide, so slide 256 is no longer in the list of the copy and not merely
    // hidden.
    EXPECT_EQ(listed, std::vector<int32_t>{257});
    EXPECT_EQ(TopShapes(*one, 257).size(), 2u);
    EXPECT_EQ(TopShapes(*ReadBack(dir + "/copy.ppt", dir), 257).size(), 2u);
  }
  Save(*p);

  auto doc = ReadBack(path, dir);
  std::vector<::Shape*> onTwo = TopShapes(*doc, 257);
  ASSERT_EQ(onTwo.size(), 2u);
  EXPECT_NE(onTwo[0]->GetShapeId(), onTwo[1]->GetShapeId());
  // The ids come from the second slide's own block, after its patriarch 2048. Reusing 1025 from
  // the original would put one id in the file twice.
  EXPECT_GT(onTwo[0]->GetShapeId(), 2048u);
  // Left 100 points at the time of the copy is 800 units, and the width of 250 points puts the
  // right edge at 2800. The second copy differs in its top alone: 300 points, 2400 units.
  EXPECT_EQ(onTwo[0]->GetBounds(), (ShapeRect{800, 800, 2800, 1600}));
  EXPECT_EQ(onTwo[1]->GetBounds(), (ShapeRect{800, 2400, 2800, 3200}));
  for (::Shape* sh : onTwo) {
    ASSERT_NE(sh->GetTextBox(), nullptr);
    EXPECT_EQ(sh->GetTextBox()->GetText(), u"Hello");
    uint32_t v = 0;
    EXPECT_TRUE(sh->GetProperty(0x0181, v) && v == 0xFF);
  }
  // The original moved and kept its place on its own slide.
  EXPECT_EQ(TopShapes(*doc, 256).size(), 3u);
  // 300 points * 8 = 2400: the original is saved where it stood after the copy.
  EXPECT_EQ(TopShapes(*doc, 256)[0]->GetBounds().left, 2400);

  auto again = App()->Open(Utf8ToUtf16(path), false, false);
  ASSERT_EQ(again->FindSlide(257)->Shapes().size(), 2u);
  EXPECT_EQ(again->FindSlide(257)->Shapes()[1]->GetTags().Get(u"NUM"), u"1");
  // Saved again, nothing is written twice.
  again->GetTags().Set(u"X", u"1");
  Save(*again);
  EXPECT_EQ(TopShapes(*ReadBack(path, dir), 257).size(), 2u);
  App()->Close(again.get());
  App()->Close(p.get());
}

TEST(ShapeEdit, ShapesAreGroupedAndUngroupedAndTheDrawingFollows) {
  std::string dir = Dir("group");
  std::string path = Deck(dir);
  auto p = App()->Open(Utf8ToUtf16(path), false, false);
  std::shared_ptr<pp::Slide> s = p->FindSlide(256);
  DispatchPtr range =
      ByName(ShapesOf(s), u"Range", CallKind::Method, {Variant::I4(1), Variant::I4(2)}).ToObject();
  // The two shapes at the back become one, and the group takes the first place in the order, with
  // the file's own group moving up to index 1.
  DispatchPtr made = ByName(range, u"Group").ToObject();
  ASSERT_EQ(s->Shapes().size(), 2u);
  // Group answers with the very object the slide now holds, so a caller can go on editing through
  // it.
  EXPECT_EQ(s->Shapes()[0].get(), made.get());
  // Remembered now, to compare after the save and reopening, when this shape's position has been
  // through the new group's coordinates and back.
  std::array<double, 4> plainAt = Bounds(*ByFileId(*s, 1026));
  // The file's group is taken apart; its items keep their places.
  ByName(s->Shapes()[1], u"Ungroup");
  ASSERT_EQ(s->Shapes().size(), 3u);
  EXPECT_EQ(Bounds(*s->Shapes()[2]), (std::array<double, 4>{187.5, 187.5, 62.5, 62.5}));
  Save(*p);

  auto doc = ReadBack(path, dir);
  std::vector<::Shape*> top = TopShapes(*doc, 256);
  ASSERT_EQ(top.size(), 3u);
  auto* group = dynamic_cast<::GroupShape*>(top[0]);
  ASSERT_NE(group, nullptr);
  std::vector<uint32_t> ids;
  for (::Shape* c : group->GetChildren()->Items<::Shape>()) ids.push_back(c->GetShapeId());
  // Grouping moves the existing shapes into the new container under their old ids. New ids would
  // cut off whatever in the file refers to a shape by number.
  EXPECT_EQ(ids, (std::vector<uint32_t>{1025, 1026}));
  EXPECT_EQ(top[1]->GetShapeId(), 1028u);
  EXPECT_EQ(top[2]->GetShapeId(), 1029u);
  // The item's inner 500..1000 has become 1500..2000 units on the slide, since a top-level shape
  // has no group to convert for it.
  EXPECT_EQ(top[2]->GetBounds(), (ShapeRect{1500, 1500, 2000, 2000}));

  auto again = App()->Open(Utf8ToUtf16(path), false, false);
  std::shared_ptr<pp::Slide> back = again->FindSlide(256);
  ASSERT_EQ(back->Shapes().size(), 3u);
  ASSERT_EQ(back->Shapes()[0]->items.size(), 2u);
  EXPECT_EQ(Bounds(*back->Shapes()[0]->items[1]), plainAt);
  EXPECT_EQ(back->Shapes()[0]->items[0]->text, u"Hello");
  EXPECT_EQ(back->Shapes()[2]->GetTags().Get(u"NUM"), u"4");
  // Ungrouped again: the first two shapes as they stood.
  pp::UngroupShape(*back->Shapes()[0]);
  Save(*again);
  auto flatDoc = ReadBack(path, dir);
  std::vector<::Shape*> flat = TopShapes(*flatDoc, 256);
  ASSERT_EQ(flat.size(), 4u);
  // The same numbers Deck wrote: going into a group, through two saves and out again must not
  // shift the shapes by even one unit.
  EXPECT_EQ(flat[0]->GetBounds(), (ShapeRect{400, 800, 2400, 1600}));
  EXPECT_EQ(flat[1]->GetBounds(), (ShapeRect{3000, 2000, 4000, 3000}));
  App()->Close(again.get());
  App()->Close(p.get());
}

// What the copy of a deck goes through to draw a group's items one by one:
// the group copied onto a scratch slide, ungrouped there, its items read
// and tagged, the scratch slide deleted.
TEST(ShapeEdit, AGroupPastedOntoAScratchSlideIsUngroupedWithItsItemsTags) {
  std::string dir = Dir("scratch");
  std::string path = Deck(dir);
  auto p = App()->Open(Utf8ToUtf16(path), false, false);
  DispatchPtr group =
      ById(ShapesOf(p->FindSlide(256)), 0, CallKind::PropertyGet, {Variant::I4(3)}).ToObject();
  ASSERT_EQ(ById(group, 124).ToLong(), pp::kGroup);
  DispatchPtr slides = ByName(p, u"Slides", CallKind::PropertyGet).ToObject();
  // The scratch slide is added at the end, so the indexes of the deck's own slides do not change
  // while it exists.
  DispatchPtr scratch = ById(slides, 2004, CallKind::Method, {Variant::I4(3), Variant::I4(12)}).ToObject();
  ById(group, 2010, CallKind::Method);
  DispatchPtr pasted = ById(ById(scratch, 2003).ToObject(), 2012, CallKind::Method).ToObject();
  // Ungroup answers with a range of the freed items. The caller needs it, as the pasted group no
  // longer exists to be asked.
  DispatchPtr items = ByName(pasted, u"Ungroup").ToObject();
  ASSERT_EQ(ById(items, 2).ToLong(), 2);
  DispatchPtr first = ById(items, 0, CallKind::PropertyGet, {Variant::I4(1)}).ToObject();
  // Tag 3 belongs to shape 1028, so the pasted items keep both the order and the tags of the
  // originals.
  EXPECT_EQ(
      ByName(ById(first, 2008).ToObject(), u"Item", CallKind::PropertyGet, {Variant::Text(u"NUM")}).ToText(),
      u"3");
  EXPECT_EQ(ById(ById(first, 122).ToObject(), 100).ToLong(), 0);  // no 3-D
  // Member 109 is the height: half of the group's 125 points, although the group was copied,
  // pasted and taken apart without a save in between.
  EXPECT_EQ(ById(first, 109).ToDouble(), 62.5);
  // Kept until saved, to see the items land as shapes of their own.
  Save(*p);
  auto scratchDoc = ReadBack(path, dir);
  std::vector<::Shape*> onScratch = TopShapes(*scratchDoc, p->Slides()[2]->SlideId());
  ASSERT_EQ(onScratch.size(), 2u);
  // The paste keeps the place on the slide, so the first item covers the group's top left quarter,
  // 1000..1500 units.
  EXPECT_EQ(onScratch[0]->GetBounds(), (ShapeRect{1000, 1000, 1500, 1500}));
  auto again = App()->Open(Utf8ToUtf16(path), false, false);
  ASSERT_EQ(again->Slides().size(), 3u);
  EXPECT_EQ(again->Slides()[2]->Shapes()[1]->GetTags().Get(u"NUM"), u"4");
  App()->Close(again.get());
  // The slide has been written to the file by now, so this also checks that a saved slide can be
  // taken out again and not just one that lived in memory.
  ByName(scratch, u"Delete");
  Save(*p);
  auto doc = ReadBack(path, dir);
  size_t count = 0;
  // The reader's list may hold null entries, so the slides present are counted instead of taking
  // the list's size.
  for (::Slide* sl : doc->slides.Items<::Slide>()) count += sl != nullptr;
  EXPECT_EQ(count, 2u);
  App()->Close(p.get());
}

// A slide made through the object model whose frontmost shape is a group
// made there: the slide's tags stay the slide's, the shapes' their own,
// for the converter's reader and the stand-in alike.
TEST(ShapeEdit, ASlideMadeHereWithAGroupInFrontKeepsItsTags) {
  std::string dir = Dir("newslide");
  std::string path = Deck(dir);
  auto p = App()->Open(Utf8ToUtf16(path), false, false);
  std::shared_ptr<pp::Slide> s = SlideWithAGroupInFront(p);
  ASSERT_EQ(s->Shapes().size(), 2u);
  Save(*p);
  const int32_t id = s->SlideId();

  auto doc = ReadBack(path, dir);
  ::Slide* read = nullptr;
  for (::Slide* sl : doc->slides.Items<::Slide>())
    if (sl && sl->GetId() == id) read = sl;
  ASSERT_NE(read, nullptr);
  // The null stands for no shape: the tag must belong to the slide itself. One attached to the
  // front group by mistake would not be found this way.
  const ::Tag* own = read->FindTag("_QVSLAUTO_", nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetValue(), "0");
  std::vector<::Shape*> top = TopShapes(*doc, id);
  ASSERT_EQ(top.size(), 2u);
  auto* group = dynamic_cast<::GroupShape*>(top[1]);
  ASSERT_NE(group, nullptr);
  std::vector<std::string> tags;
  // Turns each tag into one line that starts with its owner, the shape's id or the word slide, so
  // a tag filed under the wrong owner shows up as a different line.
  for (const auto& tag : read->GetTags())
    tags.push_back((tag->GetShape() ? std::to_string(tag->GetShape()->GetShapeId()) : std::string("slide")) +
                   " " + tag->GetName() + "=" + tag->GetValue());
  std::vector<std::string> want{std::to_string(top[0]->GetShapeId()) + " NUM=1",
                                std::to_string(group->GetShapeId()) + " NUM=group"};
  // The size of want picks the expected value: it is 2 before the first item is added, giving
  // NUM=2, and 3 before the second, giving NUM=3.
  for (::Shape* item : group->GetChildren()->Items<::Shape>())
    want.push_back(std::to_string(item->GetShapeId()) + " NUM=" + (want.size() == 2 ? "2" : "3"));
  want.push_back("slide _QVSLAUTO_=0");
  // The lists are compared whole and in order: shapes from back to front, a group before its
  // items, the slide's own tag last. A lost, doubled or extra tag fails as well as a misplaced
  // one.
  EXPECT_EQ(tags, want);

  auto again = App()->Open(Utf8ToUtf16(path), false, false);
  std::shared_ptr<pp::Slide> back = again->FindSlide(id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetTags().Get(u"_QVSLAUTO_"), u"0");
  ASSERT_EQ(back->Shapes().size(), 2u);
  ASSERT_EQ(back->Shapes()[1]->items.size(), 2u);
  EXPECT_EQ(back->Shapes()[0]->GetTags().Get(u"NUM"), u"1");
  EXPECT_EQ(back->Shapes()[1]->GetTags().Get(u"NUM"), u"group");
  EXPECT_EQ(back->Shapes()[1]->items[1]->GetTags().Get(u"NUM"), u"3");
  EXPECT_EQ(Bounds(*back->Shapes()[1]->items[1]), (std::array<double, 4>{400, 36, 100, 100}));
  App()->Close(again.get());
  App()->Close(p.get());
}

TEST(ShapeEdit, DeletingAGroupRemovesItWhole) {
  std::string dir = Dir("delete");
  std::string path = Deck(dir);
  auto p = App()->Open(Utf8ToUtf16(path), false, false);
  // Member 11 is Delete. Group 1027 goes together with 1028 and 1029, which must not come back as
  // loose shapes: just 1025 and 1026 remain below.
  ById(p->FindSlide(256)->Shapes()[2], 11, CallKind::Method);
  Save(*p);
  auto doc = ReadBack(path, dir);
  std::vector<::Shape*> top = TopShapes(*doc, 256);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[1]->GetShapeId(), 1026u);
  App()->Close(p.get());
}

TEST(ShapeEdit, EditsThatCannotBeDoneAreRefused) {
  std::string dir = Dir("refused");
  auto p = App()->Open(Utf8ToUtf16(Deck(dir)), false, false);
  std::shared_ptr<pp::Slide> s = p->FindSlide(256);
  DispatchPtr shapes = ShapesOf(s);
  // The clipboard is shared by the tests of one process. A copy left by an earlier test would let
  // the first case paste something.
  pp::Clipboard().reset();
  // The calls are wrapped so that they run inside EXPECT_THROW and not while the list is built.
  // They hold references to the locals of this test, which outlive the loop.
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  for (const Case& c : std::vector<Case>{
           {"paste with an empty clipboard", [&] { ById(shapes, 2012, CallKind::Method); }},
           {"group of one",
            [&] {
              // Range itself accepts a single shape, since other tests use one; it is Group that
              // must refuse it.
              ByName(ByName(shapes, u"Range", CallKind::Method, {Variant::I4(1)}).ToObject(), u"Group");
            }},
           {"a shape twice",
            [&] {
              ByName(ByName(shapes, u"Range", CallKind::Method, {Variant::I4(1), Variant::I4(1)}).ToObject(),
                     u"Group");
            }},
           {"range beyond the end", [&] { ByName(shapes, u"Range", CallKind::Method, {Variant::I4(4)}); }},
           {"ungroup a plain shape", [&] { ByName(s->Shapes()[0], u"Ungroup"); }},
           {"items of a plain shape", [&] { ById(s->Shapes()[0], 108); }},
           {"an item ungrouped in its group", [&] { pp::UngroupShape(*s->Shapes()[2]->items[0]); }},
           {"a shape of two ranges asked as one",
            [&] { ById(ByName(shapes, u"Range", CallKind::Method).ToObject(), 124); }},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(c.call(), ComError);
  }
  // Refusals must come before anything is changed: the slide still has its three shapes, and it is
  // not marked as regrouped, which would make a later save treat its drawing as edited.
  EXPECT_EQ(s->Shapes().size(), 3u);
  EXPECT_FALSE(s->regrouped);
  App()->Close(p.get());
}

// Apache POI reads the groups and pasted shapes: each top-level shape with
// its id, position and size, and the tags of a slide made here with a group
// in front.
TEST(ShapeEdit, ApachePoiReadsGroupedAndPastedShapes) {
  FW_NEED_TOOL(fw_test::PoiInstalled(), "needs java and Apache POI");
  std::string dir = Dir("poi");
  std::string path = Deck(dir);
  auto p = App()->Open(Utf8ToUtf16(path), false, false);
  std::shared_ptr<pp::Slide> s = p->FindSlide(256);
  // The slide now holds the new group at index 0 and the file's group at index 1, which the next
  // two lines rely on.
  pp::GroupShapes(*s, {s->Shapes()[0], s->Shapes()[1]});
  // The copy has to be made before the next line takes this group apart.
  pp::PasteShape(*p->FindSlide(257), *pp::CopyShape(*s->Shapes()[1]));
  pp::UngroupShape(*s->Shapes()[1]);
  std::shared_ptr<pp::Slide> made = SlideWithAGroupInFront(p);
  Save(*p);
  // The ids are read after the save, when the new shapes have been numbered in the file, and
  // before the presentation is closed.
  const std::string box = std::to_string(made->Shapes()[0]->fileShapeId),
                    group = std::to_string(made->Shapes()[1]->fileShapeId);
  App()->Close(p.get());
  const std::string tools = std::string(FW_SOURCE_DIR) + "/powerpoint/tests/tools/";
  const fw_test::JavaRun poi = fw_test::PoiRun({tools + "PptEditCheck.java"}, "PptEditCheck", {path});
  const std::string& got = poi.output;
  ASSERT_EQ(poi.rc, 0) << got;
  // The new group gets 1030, the id after 1029. It encloses both members: 400..4000 units across
  // and 800..3000 down, that is left 50, top 100, width 450 and height 275 points.
  EXPECT_NE(got.find("shape 1 1030 50.0 100.0 450.0 275.0 \n"), std::string::npos) << got;
  EXPECT_NE(got.find("shape 1 1029 187.5 187.5 62.5 62.5 \n"), std::string::npos) << got;
  // The file's group on the second slide, where it was copied.
  EXPECT_NE(got.find("shape 2 2049 125.0 125.0 125.0 125.0 \n"), std::string::npos) << got;
  // The slide made here: its box and, in front, its group.
  EXPECT_NE(got.find("shape 3 " + box + " 36.0 36.0 100.0 100.0 \nshape 3 " + group + " 200.0 36.0 300.0 100.0 \n"),
            std::string::npos)
      << got;
  const fw_test::JavaRun tags = fw_test::PoiRun({tools + "PptTagCheck.java"}, "PptTagCheck", {path});
  ASSERT_EQ(tags.rc, 0) << tags.output;
  EXPECT_NE(tags.output.find("slide 3 _QVSLAUTO_=0\nshape 3 " + box + " NUM=1\n"), std::string::npos)
      << tags.output;
}

// LibreOffice draws what the edits saved: a red rectangle moved with the
// group it was put in, and its copy pasted onto the next slide.
TEST(ShapeEdit, LibreOfficeDrawsGroupedMovedAndPastedShapes) {
  FW_NEED_TOOL(fw_test::Installed("soffice"), "needs LibreOffice");
  std::string dir = Dir("office");
  std::string path = dir + "/sample.ppt";
  // copy_file throws when the target exists, so this depends on Dir having emptied the folder.
  fs::copy_file(fs::path(FW_SOURCE_DIR) / "samples" / "sample.ppt", path);
  auto p = App()->Open(Utf8ToUtf16(path), false, false);
  ASSERT_GE(p->Slides().size(), 2u);
  std::shared_ptr<pp::Slide> first = p->Slides()[0], second = p->Slides()[1];
  // Colours given here have red in the low byte, 0x0000FF for red, while the pixels read below are
  // in the usual order with red on top, 0xFF0000. The same number means a different colour on the
  // two sides.
  auto box = [&](uint32_t color, double top) {
    auto s = first->AddShape(pp::kAutoShape, u"");
    s->madeHere = true;
    s->left = 36, s->top = top, s->width = 144, s->height = 108;
    s->fillType = 0, s->fillVisible = true, s->fillColor = color;
    return s;
  };
  auto red = box(0x0000FF, 36), blue = box(0xFF0000, 200);
  // Copied before the grouping and the move, so the copy belongs at left 36 on the second slide
  // and not at 336.
  pp::PasteShape(*second, *pp::CopyShape(*red));
  auto group = pp::GroupShapes(*first, {red, blue});
  group->left += 300;
  // The pictures are made from this state, so the edits are saved before the first export.
  Save(*p);
  // Exports the slide and gives the colour at a point measured in slide points. The picture has 96
  // pixels to the inch against 72 points, so 408 points across is pixel 544. The alpha byte is
  // dropped before comparing. A picture that cannot be loaded fails the inner check.
  auto pixel = [&](const std::shared_ptr<pp::Slide>& s, const std::string& name, double x, double y) {
    std::string png = dir + "/" + name + ".png";
    pp::ExportSlide(*s, Utf8ToUtf16(png), u"png", 0, 0);
    auto image = platform::imaging::LoadImageFile(png);
    uint32_t argb = 0;
    EXPECT_TRUE(image && image->GetPixel(int(x * 96 / 72), int(y * 96 / 72), argb));
    return argb & 0xFFFFFF;
  };
  // The middle of the red box after the move: 36 + 300 = 336 for the left edge, plus half of 144,
  // and 36 plus half of 108.
  EXPECT_EQ(pixel(first, "moved", 336 + 72, 36 + 54), 0xFF0000u);
  EXPECT_EQ(pixel(first, "moved", 336 + 72, 200 + 54), 0x0000FFu);
  // The old place must no longer be red; a renderer that drew the items without the group's move
  // would fail here.
  EXPECT_NE(pixel(first, "moved", 36 + 72, 36 + 54), 0xFF0000u);
  EXPECT_EQ(pixel(second, "pasted", 36 + 72, 36 + 54), 0xFF0000u);
  App()->Close(p.get());
}

}  // namespace
