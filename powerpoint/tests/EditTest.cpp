// Slide and shape edits saved into .ppt files: read back by the converter's
// reader and by the stand-in, repeated saves that grow the file by the edits
// alone, hostile decks that are edited and saved without damage, and, where
// installed, LibreOffice opening an edited corpus deck.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Storage.h"
#include "converter/reader/TextModel.h"
#include "converter/reader/tests/HostileDecks.h"
#include "converter/reader/tests/PptBuilder.h"
#include "platform/base/ByteOrder.h"
#include "platform/codepage/CodePage.h"
#include "powerpoint/PowerPoint.h"
#include "platform/storage/CompoundFile.h"
#include "powerpoint/tests/StandInTestSupport.h"

using platform::base::Le16;

using namespace pptfix;
namespace pp = platform::powerpoint;
namespace fs = std::filesystem;
using platform::codepage::Utf16ToUtf8;
using platform::codepage::Utf8ToUtf16;
using platform::com::Args;
using platform::com::CallKind;
using platform::com::DispatchPtr;
using platform::com::Variant;
using standin_test::CorpusDecks;

namespace {

using standin_test::App;

// Gives an empty folder under the build tree. Anything left there is deleted first, so a test
// can't pass on an earlier run's files, and a second call with the same name drops what the first
// one held.
std::string Dir(const std::string& name) {
  fs::path d = fs::path(FW_TEST_BINARY_DIR) / "edit" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string();
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A shape with an eight-byte client anchor (top, left, right, bottom in
// master units) and, when given, text.
Bytes AnchoredShape(uint32_t id, int16_t top, int16_t left, int16_t right, int16_t bottom,
                    const std::u16string& text = u"") {
  Bytes anchor;
  // The order is top, left, right, bottom, unlike the left, top, right, bottom of ShapeRect in the
  // checks below.
  for (int16_t v : {top, left, right, bottom}) Put16(anchor, uint16_t(v));
  Bytes shape = Cat({Rec(0xF00A, U32s({id, 0x0A00}), 1, 2), Rec(0xF010, anchor)});
  if (!text.empty()) shape = Cat({shape, Cont(0xF00D, {TextHeader(4), TextChars(text)})});
  return Rec(0xF004, shape, 0, 0xF);
}

// A slide container with one drawing. Shape ids start at the drawing's number times 1024: drawing
// 1 has its root shape at 1024 and its own shapes from 1025, drawing 2 has them at 2048 and 2049.
// Callers must pass ids from that range. The extra records go between the slide atom and the
// drawing.
Bytes SlideOf(uint32_t drawingId, std::initializer_list<Bytes> shapes, const Bytes& extra = {}) {
  Bytes patriarch =
      Cont(0xF004, {Rec(0xF009, U32s({0, 0, 0, 0}), 0, 1), Rec(0xF00A, U32s({drawingId << 10, 5}), 0, 2)});
  Bytes group = Rec(0xF003, Cat({patriarch, Cat(shapes)}), 0, 0xF);
  Bytes drawing =
      Cont(0x040C, {Cont(0xF002, {Rec(0xF008, U32s({3, (drawingId << 10) + 2}), drawingId), group})});
  return Rec(0x03EE, Cat({SlideAtom(16, 0x80000000), extra, drawing}), 0, 0xF);
}

// Three slides (ids 256, 257, 258), the first with two shapes (2001 with
// text, 2002) and a transition; a drawing group counting their drawings.
std::string Deck(const std::string& dir) {
  // Three drawings are listed here as pairs at the end, so a slide added to Deck needs its own
  // pair as well as its persist entry.
  Bytes dgg = U32s({4 << 10, 4, 7, 3, 1, 3, 2, 3, 3, 3});
  Bytes group = Cont(0x040B, {Cont(0xF000, {Rec(0xF006, dgg)})});
  // The time is 1500 milliseconds. The byte 2 is the effect direction, which a test expects to
  // survive when the effect is changed from 7 to 9.
  Bytes transition = Rec(0x03F9, Cat({U32s({1500, 0}), Bytes{2, 7, 0x01, 0x00, 1, 0, 0, 0}}));
  Edit e;
  // The keys of objects are persist ids. SlidePersist ties each to a slide id: 2 to 256, 3 to 257
  // and 4 to 258. The test of twenty saves relies on these numbers to find a slide in the file.
  e.objects[1] = Document(
      {group, Rec(0x0FF0, Cat({SlidePersist(2, 256), SlidePersist(3, 257), SlidePersist(4, 258)}), 0, 0xF)});
  e.objects[2] = SlideOf(
      1, {AnchoredShape(1025, 800, 400, 2400, 1600, u"Hello"), AnchoredShape(1026, 2000, 3000, 4000, 3000)},
      transition);
  e.objects[3] = SlideOf(2, {AnchoredShape(2049, 100, 100, 900, 900)});
  e.objects[4] = SlideOf(3, {});
  std::string path = dir + "/deck.ppt";
  WriteFile(path, BuildFile(BuildDocument({e})));
  return path;
}

// Calls a member by name as an automation client would. A failure is thrown as ComError with the
// member's own description, so a test can expect the throw, and a chain of calls stops at the
// first one that fails.
Variant Member(const DispatchPtr& object, const std::u16string& name, Args args = {},
               CallKind kind = CallKind::Method) {
  Variant result;
  platform::com::ErrorInfo e;
  platform::com::HRESULT hr = platform::com::InvokeName(object, name, kind, std::move(args), &result, &e);
  if (platform::com::Failed(hr)) throw platform::com::ComError(hr, e.description);
  return result;
}
DispatchPtr Obj(const Variant& v) { return v.ToObject(); }

// Looks a shape up by the id it has in the file; null when the slide holds none with that id.
std::shared_ptr<pp::Shape> ShapeById(pp::Slide& s, int32_t fileId) {
  for (const auto& sh : s.Shapes())
    if (sh->fileShapeId == fileId) return sh;
  return nullptr;
}

// A failed import is reported as a test failure, but the document is returned all the same, so
// callers still check what they take from it.
std::unique_ptr<::Presentation> ReadBack(const std::string& path, const std::string& dir) {
  auto doc = std::make_unique<::Presentation>();
  EXPECT_TRUE(doc->Import(std::make_unique<Storage>(Utf8ToUtf16(path)), Utf8ToUtf16(dir)));
  return doc;
}

// Empty entries in the reader's list are left out, so an index here counts only the slides that
// were really read.
std::vector<::Slide*> ReadSlides(::Presentation& doc) {
  std::vector<::Slide*> out;
  for (::Slide* s : doc.slides.Items<::Slide>())
    if (s) out.push_back(s);
  return out;
}

size_t ShapeCount(::Slide& s) {
  size_t n = 0;
  for (::Shape* sh : s.GetShapes().Items<::Shape>()) n += sh != nullptr;
  return n;
}

std::vector<int32_t> SlideIds(::Presentation& doc) {
  std::vector<int32_t> ids;
  for (::Slide* s : doc.slides.Items<::Slide>())
    if (s) ids.push_back(s->GetId());
  return ids;
}

::Shape* ReaderShape(::Slide& s, uint32_t id) {
  for (::Shape* sh : s.GetShapes().Items<::Shape>())
    if (sh && sh->GetShapeId() == id) return sh;
  return nullptr;
}

// Measures the document stream and not the file, because a compound file grows in whole sectors
// and would hide small additions.
size_t DocumentStreamSize(const std::string& path) {
  Storage s(Utf8ToUtf16(path));
  std::vector<uint8_t> doc;
  EXPECT_TRUE(s.IsOpened() && s.GetRoot()->ReadRootStream(u"PowerPoint Document", doc));
  return doc.size();
}

TEST(Edit, SlidesAreAddedDeletedMovedAndTimedThroughTheObjectModel) {
  std::string dir = Dir("slides");
  std::string path = Deck(dir);
  auto p = App()->Open(Utf8ToUtf16(path), false, false);
  DispatchPtr slides = Obj(Member(p, u"Slides", {}, CallKind::PropertyGet));
  // Deleting the second slide, 257, leaves 256 and 258, so the second item on the next line is
  // 258.
  Member(Obj(Member(slides, u"Item", {Variant::I4(2)})), u"Delete");
  Member(Obj(Member(slides, u"Item", {Variant::I4(2)})), u"MoveTo", {Variant::I4(1)});  // 258 first
  // The order is 258, 256 at this point. The blank slide is appended as third, then the titled one
  // is put in at 2 and pushes 256 and the blank one back.
  DispatchPtr blank = Obj(Member(slides, u"Add", {Variant::I4(3), Variant::I4(12)}));
  DispatchPtr titled = Obj(Member(slides, u"Add", {Variant::I4(2), Variant::I4(11)}));
  DispatchPtr title = Obj(Member(Obj(Member(titled, u"Shapes", {}, CallKind::PropertyGet)), u"Title"));
  Member(Obj(Member(Obj(Member(title, u"TextFrame", {}, CallKind::PropertyGet)), u"TextRange")), u"Text",
         {Variant::Text(u"Added title")}, CallKind::PropertyPut);
  pp::Slide& first = *p->FindSlide(256);
  // The time is in seconds here and in milliseconds in the file: 2.5 is read back as 2500.
  first.hidden = true, first.advanceOnTime = true, first.advanceTime = 2.5, first.entryEffect = 9;
  p->FindSlide(258)->advanceOnTime = true;  // a slide without a transition atom gains one
  // New slides get their ids from the model, so these are read now to be compared with what the
  // file holds later.
  int32_t blankId = Member(blank, u"SlideID", {}, CallKind::PropertyGet).ToLong().value_or(0);
  int32_t titledId = Member(titled, u"SlideID", {}, CallKind::PropertyGet).ToLong().value_or(0);
  platform::com::ErrorInfo e;
  ASSERT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);

  std::vector<int32_t> want{258, titledId, 256, blankId};
  auto doc = ReadBack(path, dir);
  ASSERT_EQ(SlideIds(*doc), want);
  std::vector<::Slide*> read = ReadSlides(*doc);
  const SlideTransition* t = read[2]->GetTransition();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(read[2]->IsHidden());
  EXPECT_EQ(t->time, 2500);
  EXPECT_EQ(t->GetEffectType(), 9);
  EXPECT_EQ(t->GetEffectDirection(), 2);  // kept from the file
  EXPECT_NE(t->transitionType & SlideTransition::kAdvanceAfterTime, 0u);
  ASSERT_NE(read[0]->GetTransition(), nullptr);
  EXPECT_FALSE(read[0]->IsHidden());
  EXPECT_NE(read[0]->GetTransition()->transitionType & SlideTransition::kAdvanceAfterTime, 0u);
  // The file numbers layouts differently from the object model: layout 11 asked for above is
  // stored as 7, and 12 as 16.
  EXPECT_EQ(read[1]->GetLayout(), 7u);
  EXPECT_EQ(read[3]->GetLayout(), 16u);
  ::Shape* readTitle = read[1]->FindShapeByTextType(0);
  ASSERT_NE(readTitle, nullptr);
  ASSERT_NE(readTitle->GetTextBox(), nullptr);
  EXPECT_EQ(readTitle->GetTextBox()->GetText(), u"Added title");

  // The stand-in reads back what it saved, and a second save of the same
  // state adds nothing to the document.
  auto again = App()->Open(Utf8ToUtf16(path), false, false);
  ASSERT_EQ(again->Slides().size(), 4u);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(again->Slides()[i]->SlideId(), want[i]);
  EXPECT_TRUE(again->Slides()[2]->hidden);
  EXPECT_DOUBLE_EQ(again->Slides()[2]->advanceTime, 2.5);
  // Only the title that the layout brought along; the blank slide's layout adds none of its own to
  // this one.
  EXPECT_EQ(again->Slides()[1]->Shapes().size(), 1u);
  EXPECT_TRUE(again->Slides()[1]->Shapes()[0]->isTitle);
  // Taken after the reopening and before the save, so the comparison covers that one save alone.
  size_t size = DocumentStreamSize(path);
  ASSERT_EQ(again->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
  EXPECT_EQ(DocumentStreamSize(path), size);

  // A deleted slide object refuses further use.
  EXPECT_THROW(Member(Obj(Member(slides, u"Item", {Variant::I4(1)})), u"MoveTo", {Variant::I4(9)}),
               platform::com::ComError);
}

TEST(Edit, ShapesAreMovedResizedDeletedAndAdded) {
  std::string dir = Dir("shapes");
  std::string path = Deck(dir);
  auto p = App()->Open(Utf8ToUtf16(path), false, false);
  pp::Slide& s = *p->FindSlide(256);
  auto moved = ShapeById(s, 1025);
  ASSERT_NE(moved, nullptr);
  // Positions in the model are in points and those in the file in master units, eight to a point:
  // 400 / 8 = 50.
  EXPECT_DOUBLE_EQ(moved->left, 50);  // 400 master units
  moved->left = 100, moved->top = 60.5, moved->width = 200, moved->height = 80;
  ASSERT_TRUE(s.RemoveShape(ShapeById(s, 1026).get()));
  DispatchPtr shapes = Obj(Member(p->FindSlide(257), u"Shapes", {}, CallKind::PropertyGet));
  DispatchPtr box =
      Obj(Member(shapes, u"AddTextbox",
                 {Variant::I4(1), Variant::R8(10), Variant::R8(20), Variant::R8(300), Variant::R8(40)}));
  // The line feed given here is stored as a carriage return, the paragraph mark of the file's
  // text.
  Member(Obj(Member(Obj(Member(box, u"TextFrame", {}, CallKind::PropertyGet)), u"TextRange")), u"Text",
         {Variant::Text(u"Line one\nLine two")}, CallKind::PropertyPut);
  Member(shapes, u"AddShape",
         {Variant::I4(1), Variant::R8(400), Variant::R8(300), Variant::R8(100), Variant::R8(50)});
  EXPECT_THROW(Member(shapes, u"AddShape",
                      {Variant::I4(1), Variant::R8(0), Variant::R8(0), Variant::R8(-1), Variant::R8(1)}),
               platform::com::ComError);
  platform::com::ErrorInfo e;
  ASSERT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);

  auto doc = ReadBack(path, dir);
  std::vector<::Slide*> read = ReadSlides(*doc);
  ASSERT_EQ(read.size(), 3u);
  ::Shape* r = ReaderShape(*read[0], 1025);
  ASSERT_NE(r, nullptr);
  // In master units: left 100 * 8 = 800, top 60.5 * 8 = 484, right (100 + 200) * 8 = 2400, bottom
  // (60.5 + 80) * 8 = 1124. The half point shows that fractions are not cut off before the
  // conversion.
  EXPECT_EQ(r->GetBounds(), (ShapeRect{800, 484, 2400, 1124}));
  ASSERT_NE(r->GetTextBox(), nullptr);
  EXPECT_EQ(r->GetTextBox()->GetText(), u"Hello");
  EXPECT_EQ(ReaderShape(*read[0], 1026), nullptr);
  // The new shapes take ids after the drawing's highest.
  ::Shape* added = ReaderShape(*read[1], 2050);
  // The slide's only shape was 2049, so the text box becomes 2050 and the rectangle 2051, in the
  // order they were added.
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetShapeType(), 202u);
  // From 10, 20, 300 and 40 points: the right edge is (10 + 300) * 8 = 2480 and the bottom (20 +
  // 40) * 8 = 480. The refused shape of width -1 has left nothing behind.
  EXPECT_EQ(added->GetBounds(), (ShapeRect{80, 160, 2480, 480}));
  ASSERT_NE(added->GetTextBox(), nullptr);
  EXPECT_EQ(added->GetTextBox()->GetText(), u"Line one\rLine two");
  ASSERT_NE(ReaderShape(*read[1], 2051), nullptr);
  EXPECT_EQ(ReaderShape(*read[1], 2051)->GetBounds(), (ShapeRect{3200, 2400, 4000, 2800}));

  auto again = App()->Open(Utf8ToUtf16(path), false, false);
  pp::Slide& s1 = *again->FindSlide(256);
  ASSERT_EQ(s1.Shapes().size(), 1u);
  EXPECT_DOUBLE_EQ(s1.Shapes()[0]->top, 60.5);
  // The shape the deck came with and the two added ones.
  EXPECT_EQ(again->FindSlide(257)->Shapes().size(), 3u);
  // Saving the reopened deck again writes no shape twice.
  again->FindSlide(257)->GetTags().Set(u"T", u"1");
  // The tag is a change to the slide other than its shapes. If the shapes added earlier still
  // counted as new after reopening, this save would write them a second time.
  ASSERT_EQ(again->Save(&e), platform::com::S_OK);
  auto third = ReadBack(path, dir);
  EXPECT_EQ(ShapeCount(*ReadSlides(*third)[1]), ShapeCount(*read[1]));
}

TEST(Edit, FillLineShadowAndThreeDAreWrittenIntoThePropertyTable) {
  std::string dir = Dir("format");
  std::string path = Deck(dir);
  auto p = App()->Open(Utf8ToUtf16(path), false, false);
  std::shared_ptr<pp::Shape> shape = ShapeById(*p->FindSlide(256), 1025);
  ASSERT_NE(shape, nullptr);
  DispatchPtr fill = Obj(Member(shape, u"Fill", {}, CallKind::PropertyGet));
  // Solid sets the fill's type and the next call its colour; both are checked as separate
  // properties after the save.
  Member(fill, u"Solid");
  Member(Obj(Member(fill, u"ForeColor", {}, CallKind::PropertyGet)), u"RGB", {Variant::I4(0x3366FF)},
         CallKind::PropertyPut);
  EXPECT_THROW(Member(Obj(Member(fill, u"ForeColor", {}, CallKind::PropertyGet)), u"RGB", {Variant::I4(-1)},
                      CallKind::PropertyPut),
               platform::com::ComError);
  struct Case {
    const char16_t* member;
    bool visible;
  };
  for (Case c : {Case{u"Line", false}, Case{u"Shadow", true}, Case{u"ThreeD", true}})
    Member(Obj(Member(shape, c.member, {}, CallKind::PropertyGet)), u"Visible", {Variant::Bool(c.visible)},
           CallKind::PropertyPut);
  // A text box made here: no fill until it is given one.
  auto box = p->FindSlide(257)->AddShape(pp::kTextBox, u"");
  // Shapes added straight through the C++ model have madeHere and their size set by the test
  // itself, unlike those added through AddShape of the Shapes object.
  box->madeHere = true, box->width = box->height = 10;
  box->shadowVisible = true;
  platform::com::ErrorInfo e;
  ASSERT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);

  auto doc = ReadBack(path, dir);
  std::vector<::Slide*> read = ReadSlides(*doc);
  ::Shape* r = ReaderShape(*read[0], 1025);
  ASSERT_NE(r, nullptr);
  // Reused by each GetProperty below; the value is compared only when the property was found.
  uint32_t v = 0;
  EXPECT_TRUE(r->GetProperty(0x0180, v) && v == 0);
  EXPECT_TRUE(r->GetProperty(0x0181, v) && v == 0x3366FF);
  // Each flag with its "use" bit: fill on, line off, shadow on, 3-D on.
  for (auto [id, mask, want] :
       {std::tuple{0x01BF, 0x100010u, 0x100010u}, std::tuple{0x01FF, 0x80008u, 0x80000u},
        std::tuple{0x023F, 0x20002u, 0x20002u}, std::tuple{0x02BC, 0x80008u, 0x80008u}}) {
    // Each mask joins a value bit in the low half with its "use" bit sixteen places higher. For
    // the line, 0x80000 out of 0x80008 means the use bit is set and the value bit clear: the line
    // is switched off outright, which is different from a property that says nothing.
    SCOPED_TRACE(id);
    ASSERT_TRUE(r->GetProperty(uint16_t(id), v));
    EXPECT_EQ(v & mask, want);
  }
  ::Shape* made = ReaderShape(*read[1], 2050);
  ASSERT_NE(made, nullptr);
  // Use bit set and value bit clear: the file states that the box has no fill, so no default fill
  // can show up in it.
  EXPECT_TRUE(made->GetProperty(0x01BF, v) && (v & 0x100010) == 0x100000);
  EXPECT_TRUE(made->GetProperty(0x023F, v) && (v & 0x20002) == 0x20002);

  // The formatting must also come back through the object model, not just as raw properties in the
  // reader.
  auto again = App()->Open(Utf8ToUtf16(path), true, false);
  std::shared_ptr<pp::Shape> back = ShapeById(*again->FindSlide(256), 1025);
  DispatchPtr backFill = Obj(Member(back, u"Fill", {}, CallKind::PropertyGet));
  // Type 1 is a solid fill.
  EXPECT_EQ(Member(backFill, u"Type", {}, CallKind::PropertyGet).ToLong(), 1);
  EXPECT_EQ(Member(Obj(Member(backFill, u"ForeColor", {}, CallKind::PropertyGet)), u"RGB", {},
                   CallKind::PropertyGet)
                .ToLong(),
            0x3366FF);
  EXPECT_EQ(
      Member(Obj(Member(back, u"Line", {}, CallKind::PropertyGet)), u"Visible", {}, CallKind::PropertyGet)
          .ToLong(),
      0);
  // Compared as an optional, so a value that was never read from the file would fail just as false
  // would.
  EXPECT_EQ(back->threeDVisible, std::optional<bool>(true));
  App()->Close(again.get());
}

TEST(Edit, ScalingKeepsTheAspectRatioWhenLockedAndTheChosenCornerInPlace) {
  // The third argument of the scaling members picks the point that stays in place: 0 the top left
  // corner, 1 the middle, 2 the bottom right corner.
  struct Case {
    const char16_t* member;
    double factor;
    bool locked;
    int32_t from;
    double left, top, width, height;
  };
  auto p = App()->Add(false);
  auto slide = p->AddSlide(1, 12);
  for (Case c : {Case{u"ScaleHeight", 2, false, 0, 10, 20, 100, 100},
                 Case{u"ScaleHeight", 2, true, 1, -40, -5, 200, 100},
                 Case{u"ScaleWidth", 0.5, true, 2, 60, 45, 50, 25},
                 Case{u"ScaleWidth", 1.5, false, 1, -15, 20, 150, 50}}) {
    SCOPED_TRACE(Utf16ToUtf8(c.member) + " " + std::to_string(c.factor));
    // Each case scales a new shape, so no result depends on the one before. All start at 10, 20
    // with a size of 100 by 50, hence with the middle at 60, 45 and the bottom right corner at
    // 110, 70.
    auto shape = slide->AddShape(pp::kAutoShape, u"");
    shape->left = 10, shape->top = 20, shape->width = 100, shape->height = 50;
    Member(shape, u"LockAspectRatio", {Variant::Bool(c.locked)}, CallKind::PropertyPut);
    Member(shape, c.member, {Variant::R8(c.factor), Variant::Bool(false), Variant::I4(c.from)});
    // In the second case the locked ratio doubles both sides to 200 by 100 around the middle, so
    // left is 60 - 100 = -40 and top 45 - 50 = -5. In the third, half the size from the bottom
    // right corner gives left 110 - 50 = 60 and top 70 - 25 = 45.
    EXPECT_DOUBLE_EQ(shape->left, c.left);
    EXPECT_DOUBLE_EQ(shape->top, c.top);
    EXPECT_DOUBLE_EQ(shape->width, c.width);
    EXPECT_DOUBLE_EQ(shape->height, c.height);
  }
  // The shape of the first case, left at a height of 100. A negative factor, scaling relative to
  // the original size and an unknown fixed point are each refused, and the height must be the same
  // afterwards.
  auto shape = slide->Shapes()[0];
  for (Args bad : {Args{Variant::R8(-1)}, Args{Variant::R8(1), Variant::Bool(true)},
                   Args{Variant::R8(1), Variant::Bool(false), Variant::I4(3)}})
    EXPECT_THROW(Member(shape, u"ScaleHeight", bad), platform::com::ComError);
  EXPECT_DOUBLE_EQ(shape->height, 100);
  App()->Close(p.get());
}

TEST(Edit, ASlideShowStepsThroughClicksAndSkipsHiddenSlides) {
  auto p = App()->Add(false);
  for (int i = 1; i <= 5; ++i) p->AddSlide(i, 12);
  p->Slides()[1]->clickSteps = 2;
  p->Slides()[2]->hidden = true;
  DispatchPtr settings = Obj(Member(p, u"SlideShowSettings", {}, CallKind::PropertyGet));
  // Range type 2 limits the show to a part of the slides. No first slide is given, so it starts at
  // 1 and ends at 4 although there are five slides.
  Member(settings, u"RangeType", {Variant::I4(2)}, CallKind::PropertyPut);
  Member(settings, u"EndingSlide", {Variant::I4(4)}, CallKind::PropertyPut);
  DispatchPtr window = Obj(Member(settings, u"Run"));
  ASSERT_EQ(Member(Obj(Member(App(), u"SlideShowWindows", {}, CallKind::PropertyGet)), u"Count").ToLong(), 1);
  DispatchPtr view = Obj(Member(window, u"View", {}, CallKind::PropertyGet));
  // Gives position, click index and state together. State 1 is a running show and 5 one that is
  // done; -1 would mean the member gave no number.
  auto where = [&] {
    return std::tuple{Member(view, u"CurrentShowPosition", {}, CallKind::PropertyGet).ToLong().value_or(-1),
                      Member(view, u"GetClickIndex").ToLong().value_or(-1),
                      Member(view, u"State", {}, CallKind::PropertyGet).ToLong().value_or(-1)};
  };
  using W = std::tuple<int32_t, int32_t, int32_t>;
  EXPECT_EQ(where(), (W{1, 0, 1}));
  // Slide 2 takes two clicks, slide 3 is hidden, slide 4 ends the range.
  for (W want : {W{2, 0, 1}, W{2, 1, 1}, W{2, 2, 1}, W{4, 0, 1}, W{4, 0, 5}}) {
    // Slide 2 uses up its two clicks before the show moves on. The last step finds nothing after
    // slide 4 within the range, so only the state changes and the position stays at 4.
    Member(view, u"Next");
    EXPECT_EQ(where(), want);
  }
  for (W want : {W{4, 0, 1}, W{2, 2, 1}, W{2, 1, 1}}) {
    // The first step back only wakes the finished show on slide 4. The second skips hidden slide 3
    // and enters slide 2 with both clicks already shown, and the third takes back one click.
    Member(view, u"Previous");
    EXPECT_EQ(where(), want);
  }
  Member(view, u"GotoSlide", {Variant::I4(3)});  // a hidden slide is shown when gone to
  EXPECT_EQ(where(), (W{3, 0, 1}));
  EXPECT_EQ(std::static_pointer_cast<pp::Slide>(Obj(Member(view, u"Slide", {}, CallKind::PropertyGet))).get(),
            p->Slides()[2].get());
  // The limit for GotoSlide is the number of slides, five, and not the end of the range.
  EXPECT_THROW(Member(view, u"GotoSlide", {Variant::I4(6)}), platform::com::ComError);
  Member(view, u"Exit");
  EXPECT_EQ(Member(Obj(Member(App(), u"SlideShowWindows", {}, CallKind::PropertyGet)), u"Count").ToLong(), 0);
  // Closing a presentation ends its running shows, and only its own.
  auto other = App()->Add(false);
  other->AddSlide(1, 12);
  // Runs the first presentation's show again with the settings made above, next to a show of the
  // other presentation.
  Member(settings, u"Run");
  Member(Obj(Member(other, u"SlideShowSettings", {}, CallKind::PropertyGet)), u"Run");
  ASSERT_EQ(App()->slideShows.size(), 2u);
  App()->Close(p.get());
  ASSERT_EQ(App()->slideShows.size(), 1u);
  // The show left over must belong to the other presentation: a close that removed the wrong
  // window would pass the count alone.
  EXPECT_EQ(App()->slideShows[0]->GetPresentation(), other);
  App()->Close(other.get());
  EXPECT_TRUE(App()->slideShows.empty());
}

// A save appends to the document stream instead of writing it anew. This test sets a limit for
// each save, so a save that wrote unchanged slides again would be caught.
TEST(Edit, TwentySavesGrowTheDocumentByTheirEditsOnly) {
  std::string dir = Dir("twenty");
  std::string path = Deck(dir);
  auto p = App()->Open(Utf8ToUtf16(path), false, false);
  size_t size = DocumentStreamSize(path);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    // One slide changed: its container, a persist directory of one entry
    // and a user edit are all a save may add.
    pp::Slide& s = *p->Slides()[size_t(i % 3)];
    // Different at each turn, so every save has a real change to write.
    s.advanceTime = i + 1;
    platform::com::ErrorInfo e;
    ASSERT_EQ(p->Save(&e), platform::com::S_OK) << Utf16ToUtf8(e.description);
    std::vector<uint8_t> doc;
    Storage st(Utf8ToUtf16(path));
    ASSERT_TRUE(st.GetRoot()->ReadRootStream(u"PowerPoint Document", doc));
    uint32_t offset = 0;
    // Persist ids start at 2 for the first slide, and the directory gives the offset of the newest
    // copy.
    ASSERT_TRUE(st.GetPersistDirectory().Find(uint32_t(2 + i % 3), offset));
    // The record's length field follows four bytes into its eight-byte header. Only its lower 16
    // bits are read, which is enough while a test slide stays below 64 KB.
    size_t slideSize = 8 + size_t(Le16(doc.data() + offset + 4));
    // 16 bytes cover a persist directory with one entry: an eight-byte header, four bytes for id
    // and count, four for the offset. The 40 leave room for the user edit record with its header.
    EXPECT_LE(doc.size() - size, slideSize + 16 + 40);
    // The next turn is measured from here, so one large save can't hide behind earlier small ones.
    size = doc.size();
  }
  auto doc = ReadBack(path, dir);
  ASSERT_NE(ReadSlides(*doc)[1]->GetTransition(), nullptr);
  // The second slide was last changed at i = 19, as 19 % 3 = 1, with a time of 20 seconds.
  EXPECT_EQ(ReadSlides(*doc)[1]->GetTransition()->time, 20000);
}

// Opens a deck, makes one edit of each kind and saves it; a deck the
// stand-in opens and saves must read back through the reader. With
// sameSlides, the reader must find the slides in the order the model had
// them. True when the deck was saved.
bool EditAndSave(const std::string& deck, const std::string& dir, bool sameSlides) {
  std::string copy = dir + "/deck.ppt";
  std::shared_ptr<pp::Presentation> p = standin_test::OpenCopy(deck, copy);
  if (!p) return false;
  if (!p->Slides().empty()) {
    pp::Slide& s = *p->Slides()[0];
    // Values far outside what the file's fields can hold. The save may refuse them or limit them,
    // but what it writes must still be readable.
    s.hidden = !s.hidden, s.advanceTime = 1e12, s.entryEffect = 300;
    for (const auto& sh : s.Shapes()) {
      sh->left += 1e9, sh->width = -5;
      // Only a shape that came from the file is removed, so the writer has to take a record out of
      // existing data. The loop ends there and does not go on over a list that has just changed.
      if (sh->fileShapeId > 0) {
        s.RemoveShape(sh.get());
        break;
      }
    }
    p->MoveSlide(p->Slides().back().get(), 1);
    // Only with more than two slides, so a small deck keeps some of its own slides next to the one
    // added below.
    if (p->Slides().size() > 2) p->RemoveSlide(p->Slides()[1].get());
  }
  p->AddSlide(1, 11);
  // Collected before the save and the close, from the model itself, as the order the file must
  // show.
  std::vector<int32_t> want;
  for (const auto& s : p->Slides()) want.push_back(s->SlideId());
  platform::com::ErrorInfo e;
  bool saved = p->Save(&e) == platform::com::S_OK;
  App()->Close(p.get());
  // A refused save is no failure here. The callers count the decks that were saved and ask for a
  // minimum, so refusing everything would not pass.
  if (!saved) return false;
  // The container is opened by itself first, so that a broken file is reported with the storage's
  // own reason.
  Storage check(Utf8ToUtf16(copy));
  EXPECT_TRUE(check.IsOpened() && check.IsPowerPoint()) << check.GetFailureText();
  ::Presentation doc;
  EXPECT_TRUE(doc.Import(std::make_unique<Storage>(Utf8ToUtf16(copy)), Utf8ToUtf16(dir)));
  if (sameSlides) EXPECT_EQ(SlideIds(doc), want);
  return true;
}

TEST(Edit, HostileDecksAreEditedAndSavedWithoutDamage) {
  std::string dir = Dir("hostile");
  std::vector<std::string> decks;
  for (const HostileDeck& h : HostileDecks()) {
    decks.push_back(dir + "/" + h.file);
    WriteFile(decks.back(), h.build());
  }
  // With an error code, a missing corpus folder gives an empty loop and not an exception.
  std::error_code ec;
  for (const auto& f :
       fs::directory_iterator(fs::path(FW_SOURCE_DIR) / "converter/reader/fuzz/corpus/fuzz_ppt_reader", ec))
    decks.push_back(f.path().string());
  // The edited deck with single bytes of its document stream changed: the
  // records the writers parse again carry the damage.
  std::string base = Deck(Dir("hostile-base"));
  Storage st(Utf8ToUtf16(base));
  std::vector<uint8_t> doc;
  ASSERT_TRUE(st.GetRoot()->ReadRootStream(u"PowerPoint Document", doc));
  // Steps of 7 share no factor with the eight bytes of a record header, so over a run of eight
  // steps each position within eight bytes is hit once.
  for (size_t at = 0; at < doc.size(); at += 7) {
    std::vector<uint8_t> bad = doc;
    // Odd offsets get all bits turned over and even ones only the highest bit, which gives both
    // wild and merely oversized values.
    bad[at] ^= uint8_t(at % 2 ? 0xFF : 0x80);
    platform::storage::CompoundFileWriter w;
    w.AddStream(u"PowerPoint Document", bad);
    std::vector<uint8_t> user;
    // The Current User stream is copied unchanged, so the reader is still led to the last edit and
    // meets the damage in the document itself.
    st.GetRoot()->ReadRootStream(u"Current User", user);
    w.AddStream(u"Current User", user);
    decks.push_back(dir + "/flip" + std::to_string(at) + ".ppt");
    WriteFile(decks.back(), w.Build());
  }
  ASSERT_GT(decks.size(), 20u);
  int saved = 0;
  for (const std::string& deck : decks) {
    SCOPED_TRACE(deck);
    // Dir empties the work folder for each deck, so no deck is judged by the file of the one
    // before.
    saved += EditAndSave(deck, Dir("hostile-work"), false);
  }
  // Guards against a test that passes because nearly all decks were refused.
  EXPECT_GT(saved, 10);
}

TEST(EditCorpus, EditedDecksReadBackThroughTheReader) {
  FW_NEED_CORPUS();
  std::vector<std::string> decks = CorpusDecks();
  ASSERT_FALSE(decks.empty()) << "no decks in " << fw_test::CorpusFolder();
  std::string dir = Dir("corpus");
  int saved = 0;
  for (const std::string& deck : decks) {
    SCOPED_TRACE(deck);
    // The slides' order is checked here, as these decks are expected to read alike in both. Each
    // copy replaces the last one under the same name.
    saved += EditAndSave(deck, dir, true);
  }
  EXPECT_GT(saved, 60);
}

// ---- Other readers of edited decks, where they are installed.

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A title-only slide first with its title, a text box on the deck's first
// slide and its last slide deleted; the ids to look for come back. False
// when the deck was not saved.
struct Edited {
  // What an outside reader is expected to find: the id of the slide put first and the number of
  // slides after the edits.
  int32_t newSlideId = 0;
  size_t slides = 0;
};
bool EditForReaders(const std::string& deck, const std::string& copy, Edited& out) {
  fs::copy_file(deck, copy, fs::copy_options::overwrite_existing);
  // copy_file carries over the source's permissions, so a copy of a read-only deck could not be
  // saved without this.
  fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
  std::shared_ptr<pp::Presentation> p;
  try {
    p = App()->Open(Utf8ToUtf16(copy), false, false);
  } catch (const platform::com::ComError&) {
    return false;
  }
  if (p->Slides().empty()) return App()->Close(p.get()), false;
  // The box is added before the new slide goes in at position 1, so in the saved file it is on the
  // second slide.
  auto box = p->Slides()[0]->AddShape(pp::kTextBox, u"");
  box->madeHere = true, box->text = u"Checked box";
  box->left = 100, box->top = 60, box->width = 200, box->height = 80;
  // Only with more than two slides, so the slide that holds the box is never the one deleted.
  if (p->Slides().size() > 2) p->RemoveSlide(p->Slides().back().get());
  auto added = p->AddSlide(1, 11);
  // A slide of layout 11 is made with its title as the first shape.
  added->Shapes()[0]->text = u"Added title";
  out.newSlideId = added->SlideId();
  // Counted after the removal and the addition, and before the presentation is closed.
  out.slides = p->Slides().size();
  platform::com::ErrorInfo e;
  bool saved = p->Save(&e) == platform::com::S_OK;
  App()->Close(p.get());
  return saved;
}

TEST(EditCorpus, ApachePoiReadsEditedSlidesAndShapes) {
  FW_NEED_CORPUS_AND_TOOL(fw_test::PoiInstalled(), "needs java and Apache POI");
  std::vector<std::string> decks = CorpusDecks();
  std::string dir = Dir("poi");
  const std::vector<std::string> tool{std::string(FW_SOURCE_DIR) +
                                      "/powerpoint/tests/tools/PptEditCheck.java"};
  // Decks POI itself cannot read are left out: one Java start reads them all.
  std::vector<std::vector<std::string>> runs;
  // One list of arguments for each deck, so the results come back under the same indexes as decks.
  for (const std::string& deck : decks) runs.push_back({deck});
  const std::vector<fw_test::JavaRun> originals = fw_test::PoiRuns(tool, "PptEditCheck", runs);
  for (const fw_test::JavaRun& r : originals) ASSERT_GE(r.rc, 0) << r.output;  // -1: no tool, or Java stopped
  // Edited copies of the first six of the rest that save, each in a file of
  // its own, read by a second start.
  struct Copy {
    std::string source, path;
    Edited edited;
  };
  std::vector<Copy> copies;
  for (size_t i = 0; i < decks.size() && copies.size() < 6; ++i) {
    // An edited copy of a deck that POI can't read in its original state would say nothing about
    // the save.
    if (originals[i].rc != 0) continue;
    // The name follows the number of copies kept, so a deck that fails to save leaves its name to
    // the next one, which overwrites the file.
    Copy copy{decks[i], dir + "/deck" + std::to_string(copies.size()) + ".ppt", {}};
    if (EditForReaders(copy.source, copy.path, copy.edited)) copies.push_back(copy);
  }
  runs.clear();
  for (const Copy& copy : copies) runs.push_back({copy.path});
  const std::vector<fw_test::JavaRun> edited = fw_test::PoiRuns(tool, "PptEditCheck", runs);
  int checked = 0;
  for (size_t i = 0; i < copies.size(); ++i) {
    SCOPED_TRACE(copies[i].source);
    const Edited& e = copies[i].edited;
    const std::string& s = edited[i].output;
    ASSERT_EQ(edited[i].rc, 0) << s;
    // rfind with position 0 can match only at the very start, so the new slide must be the first
    // line of the output.
    EXPECT_EQ(s.rfind("slide 1 " + std::to_string(e.newSlideId) + "\n", 0), 0u) << s;
    // The last expected slide number is there and the next one is not, which together fix the
    // number of slides.
    EXPECT_NE(s.find("slide " + std::to_string(e.slides) + " "), std::string::npos) << s;
    EXPECT_EQ(s.find("slide " + std::to_string(e.slides + 1) + " "), std::string::npos) << s;
    EXPECT_NE(s.find(" Added title\n"), std::string::npos) << s;
    // Position and size in points, exactly as given in EditForReaders, so POI confirms the
    // conversion to the file's units.
    EXPECT_NE(s.find(" 100.0 60.0 200.0 80.0 Checked box\n"), std::string::npos) << s;
    ++checked;
  }
  EXPECT_GT(checked, 3);
}

TEST(EditCorpus, LibreOfficeShowsTheEditedSlides) {
  FW_NEED_CORPUS_AND_TOOL(fw_test::Installed("soffice"), "needs LibreOffice");
  std::vector<std::string> decks = CorpusDecks();
  std::string dir = Dir("office");
  std::vector<fs::path> copies;
  std::vector<std::string> sources;
  std::vector<Edited> edits;
  for (size_t i = 0; i < decks.size() && copies.size() < 2; ++i) {
    std::string copy = dir + "/deck" + std::to_string(copies.size()) + ".ppt";
    Edited edited;
    if (!EditForReaders(decks[i], copy, edited)) continue;
    copies.push_back(copy);
    sources.push_back(decks[i]);
    edits.push_back(edited);
  }
  // Two copies are needed, however many decks fail to save before them; the later loops rely on
  // all lists having the same length.
  ASSERT_EQ(copies.size(), 2u);
  // The flat document format, both decks in one LibreOffice start: its
  // text shows what the slides hold.
  const std::vector<fs::path> flat = fw_test::OfficeConvert(copies, "fodp", dir + "/fodp");
  for (size_t i = 0; i < copies.size(); ++i) {
    SCOPED_TRACE(sources[i]);
    ASSERT_FALSE(flat[i].empty());
    std::string xml = ReadText(flat[i].string());
    EXPECT_NE(xml.find("Added title"), std::string::npos);
    EXPECT_NE(xml.find("Checked box"), std::string::npos);
    size_t pages = 0;
    // The space after the name keeps out longer element names that begin the same way, such as
    // draw:page-thumbnail.
    for (size_t at = xml.find("<draw:page "); at != std::string::npos; at = xml.find("<draw:page ", at + 1))
      ++pages;
    EXPECT_EQ(pages, edits[i].slides);
  }
}

}  // namespace
