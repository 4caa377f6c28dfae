// A slide rendered alone: the master's shapes and background switched off
// and a background colour of its own, saved into the file; the masters
// with their shapes and hyperlinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <optional>

#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Storage.h"
#include "converter/reader/tests/PptBuilder.h"
#include "platform/codepage/CodePage.h"
#include "powerpoint/PowerPoint.h"
#include "powerpoint/tests/StandInTestSupport.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace fs = std::filesystem;
using platform::codepage::Utf16ToUtf8;
using platform::codepage::Utf8ToUtf16;
using standin_test::CorpusDecks;

TEST(SlideBackground, OwnBackgroundOnlyOnceTheMastersIsOff) {
  auto app = std::make_shared<pp::Application>();
  auto p = app->Add(false);
  auto slide = p->AddSlide(1, 12);
  // The fill is fetched before the slide gets its own background and is used again afterwards, so
  // it has to look at the slide's current state each time and not keep a copy.
  com::DispatchPtr fill = com::Get(com::Get(slide, u"Background").ToObject(), u"Fill").ToObject();
  EXPECT_THROW(com::Call(fill, u"Solid"), com::ComError) << "the slide follows the master's background";
  // -2 is the mixed value of the fill types: there is no fill of the slide's own to describe. Once
  // Solid has been called, the same property answers 1.
  EXPECT_EQ(com::Get(fill, u"Type").ToLong(), -2);

  // This has to come before Solid, which is refused while the slide follows its master.
  com::Put(slide, u"FollowMasterBackground", com::Variant::I4(0));
  com::Put(slide, u"DisplayMasterShapes", com::Variant::I4(0));
  com::Call(fill, u"Solid");
  com::Put(com::Get(fill, u"ForeColor").ToObject(), u"RGB", com::Variant::I4(0x00FF00));
  EXPECT_FALSE(slide->followMasterBackground);
  EXPECT_FALSE(slide->displayMasterShapes);
  EXPECT_EQ(slide->backgroundColor, 0x00FF00u);
  EXPECT_EQ(com::Get(fill, u"Type").ToLong(), 1);
  EXPECT_EQ(com::Get(slide, u"DisplayMasterShapes").ToLong(), 0);
  // A colour is a non-negative number, so -1 must be refused.
  EXPECT_THROW(com::Put(com::Get(fill, u"ForeColor").ToObject(), u"RGB", com::Variant::I4(-1)),
               com::ComError);
  // Changes made through the object model have to clear the saved mark, or a later save could pass
  // over them.
  EXPECT_FALSE(p->saved);
}

// ---- saved into the file and read back

namespace {

using standin_test::App;
using standin_test::OpenCopy;
using standin_test::Save;

std::string Dir(const std::string& name) {
  fs::path d = fs::path(FW_TEST_BINARY_DIR) / "masters" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string();
}

std::string Sample(const std::string& dir) {
  fs::path to = fs::path(dir) / "sample.ppt";
  fs::copy_file(fs::path(FW_SOURCE_DIR) / "samples" / "sample.ppt", to);
  // copy_file carries the permissions over. From a read-only source tree the copy would be
  // read-only too, and the tests save over it in place.
  fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
  return to.string();
}

std::vector<::Slide*> ReaderSlides(::Presentation& doc) {
  std::vector<::Slide*> out;
  for (::Slide* s : doc.slides.Items<::Slide>())
    if (s) out.push_back(s);
  return out;
}

// The colour of the reader's background shape of a slide, or nothing.
std::optional<uint32_t> BackgroundColor(::Slide& slide) {
  // Property 0x0181 is the fill colour, red in the low byte. A background shape that does not
  // state the colour itself is passed over, so nothing is returned for a slide that just inherits
  // one.
  for (::Shape* s : slide.GetShapes().Items<::Shape>()) {
    uint32_t color = 0;
    if (s && (s->GetFlags() & ::Shape::kBackgroundFlag) && s->GetProperty(0x0181, color)) return color;
  }
  return std::nullopt;
}

}  // namespace

TEST(SlideBackground, MasterShapesAndOwnBackgroundAreSavedAndReadBack) {
  std::string dir = Dir("background");
  std::string deck = Sample(dir);
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  ASSERT_GE(p->Slides().size(), 2u);
  auto first = p->Slides()[0];
  EXPECT_TRUE(first->displayMasterShapes) << "read from the slide's flags";
  EXPECT_TRUE(first->followMasterBackground);
  com::Put(first, u"FollowMasterBackground", com::Variant::I4(0));
  com::Put(first, u"DisplayMasterShapes", com::Variant::I4(0));
  com::DispatchPtr fill = com::Get(com::Get(first, u"Background").ToObject(), u"Fill").ToObject();
  com::Call(fill, u"Solid");
  com::Put(com::Get(fill, u"ForeColor").ToObject(), u"RGB", com::Variant::I4(0x00FF00));
  // A slide made here has no background shape in its drawing yet.
  auto added = p->AddSlide(3, 12);
  added->followMasterBackground = false;
  added->backgroundColor = 0x123456;
  Save(*p);
  App()->Close(p.get());

  {
    ::Presentation doc;
    // The reader lives in a block of its own, so it is gone before the deck is opened and written
    // again.
    ASSERT_TRUE(doc.Import(std::make_unique<Storage>(Utf8ToUtf16(deck)), Utf8ToUtf16(dir)));
    std::vector<::Slide*> slides = ReaderSlides(doc);
    ASSERT_GE(slides.size(), 3u);
    // The mask covers two switches: 0x1 shows the master's shapes and 0x4 follows its background.
    // The first slide has both off.
    EXPECT_EQ(slides[0]->GetSlideFlags() & 0x5, 0u);
    EXPECT_EQ(BackgroundColor(*slides[0]), 0x00FF00u);
    EXPECT_EQ(slides[1]->GetSlideFlags() & 0x5, 0x5u) << "other slides keep their flags";
    // The added slide gave up the master's background alone, so 0x1 remains set and 0x4 is clear.
    EXPECT_EQ(slides[2]->GetSlideFlags() & 0x5, 0x1u);
    EXPECT_EQ(BackgroundColor(*slides[2]), 0x123456u);
  }
  auto again = App()->Open(Utf8ToUtf16(deck), false, false);
  EXPECT_FALSE(again->Slides()[0]->displayMasterShapes);
  EXPECT_FALSE(again->Slides()[0]->followMasterBackground);
  EXPECT_EQ(again->Slides()[0]->backgroundColor, 0x00FF00u);
  EXPECT_EQ(again->Slides()[2]->backgroundColor, 0x123456u);
  // A save without changes leaves the slides alone; following the master
  // again sets the flags back.
  auto size = fs::file_size(deck);
  Save(*again);
  EXPECT_EQ(fs::file_size(deck), size) << "nothing changed, nothing written";
  again->Slides()[0]->displayMasterShapes = again->Slides()[0]->followMasterBackground = true;
  // The line above writes the fields directly instead of going through com::Put, so the
  // presentation is marked as changed by hand; the save just before showed that an unmarked one is
  // left alone.
  again->saved = false;
  Save(*again);
  App()->Close(again.get());
  ::Presentation doc;
  ASSERT_TRUE(doc.Import(std::make_unique<Storage>(Utf8ToUtf16(deck)), Utf8ToUtf16(dir)));
  EXPECT_EQ(ReaderSlides(doc)[0]->GetSlideFlags() & 0x5, 0x5u);
}

namespace {

// A deck whose master carries a shape with a click hyperlink to a
// document and a linked sound, and a slide.
std::string MasterLinkDeck(const std::string& dir) {
  using namespace pptfix;
  // The second number, 1, is the id of the hyperlink, matched by the 0x0FD3 record below. The
  // first byte appended after it says what a click does.
  Bytes info = U32s({0, 1});
  info.insert(info.end(), {4, 0, 0, 0, 0, 0, 0, 0});  // a hyperlink action
  // The anchor bytes are little-endian pairs in top, left, right, bottom order: 0, 0, 100, 50
  // units. After the edits of a later test the shape must still measure 100 by 50.
  Bytes linked =
      Cont(0xF004, {Rec(0xF00A, U32s({1025, 0xA00}), 1, 2), Rec(0xF010, Bytes{0, 0, 0, 0, 100, 0, 50, 0}),
                    Cont(0xF011, {Cont(0x0FF2, {Rec(0x0FF3, info)})})});
  Bytes patriarch = Cont(0xF004, {Rec(0xF009, U32s({0, 0, 0, 0}), 0, 1), Rec(0xF00A, U32s({1024, 5}), 0, 2)});
  // A sound linked to a file, shown as a picture frame.
  Bytes sound =
      Cont(0xF004, {Rec(0xF00A, U32s({1026, 0xA00}), 75, 2), Rec(0xF010, Bytes{0, 0, 100, 0, 132, 0, 32, 0}),
                    Cont(0xF011, {Rec(0x0BC1, U32s({2}))})});
  // Three shapes with 1026 as the last id. A shape added to the master is numbered after it.
  Bytes masterDrawing = Cont(0x040C, {Cont(0xF002, {Rec(0xF008, U32s({3, 1026}), 1),
                                                    Rec(0xF003, Cat({patriarch, linked, sound}), 0, 0xF)})});
  // Both strings have the same record type; instance 0 is the text shown and instance 1 the
  // address. They differ on purpose, so a reader that mixed them up would return report.doc for
  // the address.
  Bytes link = Cont(0x0FD7, {Rec(0x0FD3, U32s({1})), Rec(0x0FBA, Utf16(u"report.doc")),
                             Rec(0x0FBA, Utf16(u"docs\\report.doc"), 1)});
  // The id 2 is followed by zeros up to the eight bytes this record has.
  Bytes media = U32s({2});
  media.resize(8, 0);
  Bytes wave = Cont(0x1010, {Rec(0x1004, media), Rec(0x0FBA, Utf16(u"C:\\Old place\\voice.wav"))});
  // Hyperlinks and sounds share one list and one run of ids, so the link is 1 and the sound 2; the
  // leading record holds the highest id given out.
  Bytes exObjects = Cont(0x0409, {Rec(0x040A, U32s({2})), link, wave});
  Edit e;
  // The two lists differ by instance: 1 holds the masters and 0 the slides. The master's id has
  // its top bit set, which keeps it apart from slide ids such as 256.
  e.objects[1] = Document({exObjects, Rec(0x0FF0, SlidePersist(3, 0x80000000), 1, 0xF),
                           Rec(0x0FF0, SlidePersist(2, 256), 0, 0xF)});
  e.objects[2] = SlideWithText(0, u"Title");
  e.objects[3] = Cont(0x03F8, {SlideAtom(0, 0), masterDrawing});
  std::string path = dir + "/masterlink.ppt";
  Bytes file = BuildFile(BuildDocument({e}));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return path;
}

}  // namespace

TEST(Masters, TheSlideMastersHyperlinksAndSoundLinksAreReadAndSaved) {
  std::string dir = Dir("links");
  std::string deck = MasterLinkDeck(dir);
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  com::DispatchPtr master = com::Get(p, u"SlideMaster").ToObject();
  ASSERT_TRUE(master);
  EXPECT_THROW(com::Get(p, u"TitleMaster"), com::ComError) << "the deck has no title master";
  EXPECT_EQ(com::Get(p, u"HasTitleMaster").ToLong(), 0);
  com::DispatchPtr shapes = com::Get(master, u"Shapes").ToObject();
  ASSERT_EQ(com::Get(shapes, u"Count").ToLong(), 2);
  // Fetches the sound and its LinkFormat anew on each use, so a value that was put is read back
  // through the collection and not from an object the test still holds. It serves the reopened
  // deck as well.
  auto linkFormat = [](const com::DispatchPtr& shapes) {
    com::DispatchPtr sound = com::Call(shapes, u"Item", {com::Variant::I4(2)}).ToObject();
    EXPECT_EQ(com::Get(sound, u"Type").ToLong(), pp::kMedia);
    return com::Get(sound, u"LinkFormat").ToObject();
  };
  EXPECT_EQ(com::Get(linkFormat(shapes), u"SourceFullName").ToText(), u"C:\\Old place\\voice.wav");
  com::Put(linkFormat(shapes), u"SourceFullName", com::Variant::Text(u"voice.wav"));
  // A presentation cannot do without its slide master, so deleting it is refused.
  EXPECT_THROW(com::Call(master, u"Delete"), com::ComError);
  // Member 2012 of a master is its Hyperlinks, as pre-conversion asks.
  com::Variant list;
  com::ErrorInfo e;
  com::Args none;
  // The number is invoked directly because it is what is being tested: 2012 means Paste on a
  // Shapes collection but Hyperlinks on a master. A lookup by name would not catch a mix-up.
  ASSERT_EQ(master->Invoke(2012, com::CallKind::PropertyGet, none, &list, &e), com::S_OK);
  com::DispatchPtr links = list.ToObject();
  ASSERT_EQ(com::Get(links, u"Count").ToLong(), 1);
  com::DispatchPtr link = com::Call(links, u"Item", {com::Variant::I4(1)}).ToObject();
  EXPECT_EQ(com::Get(link, u"Address").ToText(), u"docs\\report.doc");
  // The new address is the same as the link's display text in the deck. The check after reopening
  // therefore relies on the first read above having told the two strings apart.
  com::Put(link, u"Address", com::Variant::Text(u"report.doc"));
  Save(*p);
  App()->Close(p.get());

  auto again = App()->Open(Utf8ToUtf16(deck), false, false);
  ASSERT_TRUE(again->slideMaster);
  com::DispatchPtr back =
      com::Get(com::Get(again->slideMaster, u"Hyperlinks").ToObject(), u"Item", {com::Variant::I4(1)})
          .ToObject();
  EXPECT_EQ(com::Get(back, u"Address").ToText(), u"report.doc");
  EXPECT_EQ(
      com::Get(linkFormat(com::Get(again->slideMaster, u"Shapes").ToObject()), u"SourceFullName").ToText(),
      u"voice.wav");
  App()->Close(again.get());
}

// The slide master edited like a slide: a shape moved, one deleted, one
// added, a mouse-over link, its background and tags; saved into its own
// container and read back by the reader and the stand-in.
TEST(Masters, TheSlideMastersShapesBackgroundAndTagsAreSaved) {
  std::string dir = Dir("edits");
  std::string deck = MasterLinkDeck(dir);
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  ASSERT_TRUE(p->slideMaster);
  com::DispatchPtr master = com::Get(p, u"SlideMaster").ToObject();
  com::DispatchPtr shapes = com::Get(master, u"Shapes").ToObject();
  com::DispatchPtr linked = com::Call(shapes, u"Item", {com::Variant::I4(1)}).ToObject();
  com::Put(linked, u"Left", com::Variant::R4(20));
  com::Put(linked, u"Top", com::Variant::R4(30));
  // Action setting 2 is the mouse-over one; 1 would be the click, which already has a link in this
  // deck and has to keep it.
  com::DispatchPtr over =
      com::Get(com::Get(linked, u"ActionSettings", {com::Variant::I4(2)}).ToObject(), u"Hyperlink")
          .ToObject();
  com::Put(over, u"Address", com::Variant::Text(u"hover.html"));
  // The sound has the highest id in the drawing, 1026. Deleting it before a shape is added sets
  // the trap for the id check below.
  com::Call(com::Call(shapes, u"Item", {com::Variant::I4(2)}).ToObject(), u"Delete");
  // The arguments are the shape type, then left, top, width and height in points: 100, 100, 50, 40
  // becomes {800, 800, 1200, 1120} in the file.
  com::DispatchPtr added = com::Call(shapes, u"AddShape",
                                     {com::Variant::I4(1), com::Variant::R4(100), com::Variant::R4(100),
                                      com::Variant::R4(50), com::Variant::R4(40)})
                               .ToObject();
  com::DispatchPtr fill = com::Get(com::Get(master, u"Background").ToObject(), u"Fill").ToObject();
  com::Call(fill, u"Solid");
  com::Put(com::Get(fill, u"ForeColor").ToObject(), u"RGB", com::Variant::I4(0x112233));
  com::Call(com::Get(master, u"Tags").ToObject(), u"Add",
            {com::Variant::Text(u"Role"), com::Variant::Text(u"main")});
  Save(*p);
  const int32_t addedId = std::static_pointer_cast<pp::Shape>(added)->fileShapeId;
  EXPECT_GT(addedId, 1026) << "the deleted shape's id is not given again";
  App()->Close(p.get());

  {
    ::Presentation doc;
    ASSERT_TRUE(doc.Import(std::make_unique<Storage>(Utf8ToUtf16(deck)), Utf8ToUtf16(dir)));
    ::Slide* m = nullptr;
    // The deck has one master; the first entry that is not null is taken.
    for (::Slide* s : doc.mainMasters.Items<::Slide>())
      if (s && !m) m = s;
    ASSERT_TRUE(m);
    // Keyed by shape id, so the checks do not depend on drawing order. A missing id would give a
    // default rectangle and fail the comparison.
    std::map<uint32_t, ShapeRect> bounds;
    for (::Shape* s : m->GetShapes().Items<::Shape>())
      if (s && !(s->GetFlags() & (::Shape::kPatriarchFlag | ::Shape::kBackgroundFlag)))
        bounds[s->GetShapeId()] = s->GetBounds();
    ASSERT_EQ(bounds.size(), 2u) << "the sound was deleted";
    // Left 20 and top 30 points are 160 and 240 units; with the old size of 100 by 50 the far
    // corner is at 260, 290.
    EXPECT_EQ(bounds[1025], (ShapeRect{160, 240, 260, 290})) << "moved, its size kept";
    EXPECT_EQ(bounds[uint32_t(addedId)], (ShapeRect{800, 800, 1200, 1120}));
    EXPECT_EQ(BackgroundColor(*m), 0x112233u);
  }
  auto again = App()->Open(Utf8ToUtf16(deck), false, false);
  ASSERT_TRUE(again->slideMaster);
  const auto& back = again->slideMaster->Shapes();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->fileShapeId, 1025);
  EXPECT_DOUBLE_EQ(back[0]->left, 20);
  EXPECT_DOUBLE_EQ(back[0]->top, 30);
  // The new mouse-over link must stand beside the click link and not replace it, as both belong to
  // the same shape.
  ASSERT_TRUE(back[0]->clickLink && back[0]->overLink);
  EXPECT_EQ(back[0]->clickLink->address, u"docs\\report.doc");
  EXPECT_EQ(back[0]->overLink->address, u"hover.html");
  EXPECT_EQ(again->slideMaster->backgroundColor, 0x112233u);
  // Added as Role and read as ROLE, since tag names do not depend on case.
  EXPECT_EQ(again->slideMaster->GetTags().Get(u"ROLE"), u"main");
  auto size = fs::file_size(deck);
  Save(*again);
  EXPECT_EQ(fs::file_size(deck), size) << "nothing changed, nothing written";
  App()->Close(again.get());
}

// Corpus decks with a title master: its first shape moved and a box added,
// read back by the reader from the title master's container.
TEST(Masters, TitleMastersOfCorpusDecksTakeTheirEdits) {
  FW_NEED_CORPUS();
  std::vector<std::string> decks = CorpusDecks();
  ASSERT_FALSE(decks.empty()) << "no decks in " << fw_test::CorpusFolder();
  std::string dir = Dir("titlemasters");
  int checked = 0;
  for (const std::string& source : decks) {
    SCOPED_TRACE(source);
    std::string deck = dir + "/deck.ppt";
    // The decks are copied in turn to the same path, so the presentation has to be closed on each
    // way out of the loop body, and the reader goes out of scope at its end. A deck that does not
    // open is skipped.
    std::shared_ptr<pp::Presentation> p = OpenCopy(source, deck);
    if (!p) continue;
    std::shared_ptr<pp::Slide> title = p->titleMaster;
    // Passes over decks that cannot show the edit: no title master, no shapes on it, a first shape
    // without a file id to find it by, or a group in first place.
    if (!title || title->Shapes().empty() || title->Shapes()[0]->fileShapeId <= 0 ||
        title->Shapes()[0]->Type() == pp::kGroup) {
      App()->Close(p.get());
      continue;
    }
    // Taken before the edit and the close, because the reader has to find the same master and
    // shape by these numbers in the saved file.
    const int32_t masterId = title->SlideId(), movedId = title->Shapes()[0]->fileShapeId;
    const double left = title->Shapes()[0]->left;
    com::Put(title->Shapes()[0], u"Left", com::Variant::R4(float(left + 8)));
    com::DispatchPtr box = com::Call(com::Get(title, u"Shapes").ToObject(), u"AddShape",
                                     {com::Variant::I4(1), com::Variant::R4(10), com::Variant::R4(10),
                                      com::Variant::R4(20), com::Variant::R4(20)})
                               .ToObject();
    com::ErrorInfo e;
    // A refused save is not a failure of this test; the deck is left out and does not count as
    // checked.
    bool saved = p->Save(&e) == com::S_OK;
    // Read once the save has had its chance to number the new shape, and before the presentation
    // is closed.
    const int32_t boxId = std::static_pointer_cast<pp::Shape>(box)->fileShapeId;
    App()->Close(p.get());
    if (!saved) continue;
    ::Presentation doc;
    ASSERT_TRUE(doc.Import(std::make_unique<Storage>(Utf8ToUtf16(deck)), Utf8ToUtf16(dir)));
    ::Slide* m = doc.FindTitleMasterSlide(masterId);
    ASSERT_TRUE(m);
    bool moved = false, added = false;
    for (::Shape* s : m->GetShapes().Items<::Shape>()) {
      // Real decks have positions that are not whole points, and the value passes through a float,
      // so one master unit of difference is allowed. With left 10.1 the goal is 18.1 * 8 = 144.8,
      // rounded to 145.
      if (s && int32_t(s->GetShapeId()) == movedId)
        moved = std::abs(s->GetBounds().left - int32_t(std::lround((left + 8) * 8))) <= 1;
      // The box was given in whole points and has to match exactly: 10 * 8 = 80 and (10 + 20) * 8
      // = 240. An id of 0 or less means it was not numbered, and then it stays unfound.
      if (s && boxId > 0 && int32_t(s->GetShapeId()) == boxId)
        added = s->GetBounds() == ShapeRect{80, 80, 240, 240};
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(added);
    ++checked;
  }
  // With so many reasons to skip a deck, the loop could pass without testing anything. At least
  // five decks must have gone all the way through.
  EXPECT_GT(checked, 4);
}
