// Hyperlinks on text: placeholder text, which the slide list keeps, and
// mouse-over actions on text ranges, saved beside the click links and the
// text's other actions and read back by the converter's reader and the
// stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "converter/reader/DocumentRecords.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Storage.h"
#include "converter/reader/TextModel.h"
#include "converter/reader/tests/PptBuilder.h"
#include "platform/codepage/CodePage.h"
#include "powerpoint/PowerPoint.h"
#include "platform/storage/CompoundFile.h"
#include "powerpoint/tests/StandInTestSupport.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace fs = std::filesystem;
using platform::codepage::Utf16ToUtf8;
using platform::codepage::Utf8ToUtf16;
using standin_test::CorpusDecks;

namespace {

using standin_test::App;
using standin_test::OpenCopy;
using standin_test::Save;

std::string Dir(const std::string& name) {
  fs::path d = fs::path(FW_TEST_BINARY_DIR) / "textlinks" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string();
}

size_t DocumentSize(const std::string& path) {
  Storage st(Utf8ToUtf16(path));
  std::vector<uint8_t> d;
  st.GetRoot()->ReadRootStream(u"PowerPoint Document", d);
  return d.size();
}

// The interactive info atom of an action: a hyperlink (4) to a link id, or
// a jump (3) to the next slide.
pptfix::Bytes Action(uint8_t action, uint32_t linkId) {
  pptfix::Bytes b = pptfix::U32s({0, linkId});
  b.insert(b.end(), {action, 0, uint8_t(action == 3 ? 1 : 0), 0, uint8_t(action == 4 ? 8 : 0), 0, 0, 0});
  return b;
}

pptfix::Bytes TextAction(uint8_t action, uint32_t linkId, uint32_t first, uint32_t last,
                         uint16_t instance = 0) {
  using namespace pptfix;
  return Cat({Cont(0x0FF2, {Rec(0x0FF3, Action(action, linkId))}, instance),
              Rec(0x0FDF, U32s({first, last}), instance)});
}

// A placeholder whose text is the slide list's text of an index.
pptfix::Bytes Placeholder(uint32_t id, uint32_t outlineIndex, uint16_t top) {
  using namespace pptfix;
  return Cont(0xF004, {Rec(0xF00A, U32s({id, 0xA00}), 1, 2),
                       Rec(0xF010, Bytes{uint8_t(top), uint8_t(top >> 8), 0, 0, 0, 2, uint8_t(top + 80),
                                         uint8_t((top + 80) >> 8)}),
                       Cont(0xF00D, {Rec(0x0F9E, U32s({outlineIndex}))})});
}

// A deck whose slide shows two texts of the slide list: a title with a
// jump to the next slide on its first word (and a link to an id the deck
// does not list), and a body with a hyperlink on its first word. Its master has a text box of its own text.
std::string OutlineDeck(const std::string& dir) {
  using namespace pptfix;
  Bytes patriarch = Cont(0xF004, {Rec(0xF009, U32s({0, 0, 0, 0}), 0, 1), Rec(0xF00A, U32s({1024, 5}), 0, 2)});
  Bytes drawing = Cont(
      0x040C,
      {Cont(0xF002,
            {Rec(0xF008, U32s({3, 1026}), 1),
             Rec(0xF003, Cat({patriarch, Placeholder(1025, 0, 40), Placeholder(1026, 1, 200)}), 0, 0xF)})});
  Bytes slide = Cont(0x03EE, {SlideAtom(1, 0x80000000, 0x5), drawing});
  Bytes masterPatriarch =
      Cont(0xF004, {Rec(0xF009, U32s({0, 0, 0, 0}), 0, 1), Rec(0xF00A, U32s({2048, 5}), 0, 2)});
  Bytes masterBox =
      Cont(0xF004, {Rec(0xF00A, U32s({2049, 0xA00}), 202, 2), Rec(0xF010, Bytes{0, 0, 0, 0, 100, 0, 50, 0}),
                    Cont(0xF00D, {TextHeader(4), TextChars(u"Company name")})});
  Bytes masterDrawing =
      Cont(0x040C, {Cont(0xF002, {Rec(0xF008, U32s({2, 2049}), 2),
                                  Rec(0xF003, Cat({masterPatriarch, masterBox}), 0, 0xF)})});
  Bytes link =
      Cont(0x0FD7, {Rec(0x0FD3, U32s({1})), Rec(0x0FBA, Utf16(u"old")), Rec(0x0FBA, Utf16(u"old.html"), 1)});
  Bytes exObjects = Cont(0x0409, {Rec(0x040A, U32s({1})), link});
  Bytes listed =
      Cat({SlidePersist(2, 256), TextHeader(0), TextChars(u"Hello world"), TextAction(3, 0, 0, 5),
           TextAction(4, 9, 6, 8), TextHeader(1), TextChars(u"Body text here"), TextAction(4, 1, 0, 4)});
  Edit e;
  e.objects[1] =
      Document({exObjects, Rec(0x0FF0, SlidePersist(3, 0x80000000), 1, 0xF), Rec(0x0FF0, listed, 0, 0xF)});
  e.objects[2] = slide;
  e.objects[3] = Cont(0x03F8, {SlideAtom(0, 0), masterDrawing});
  std::string path = dir + "/outline.ppt";
  Bytes file = BuildFile(BuildDocument({e}));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return path;
}

std::shared_ptr<pp::Shape> ShapeById(const pp::Slide& slide, int32_t fileId) {
  for (const auto& s : slide.Shapes())
    if (s->fileShapeId == fileId) return s;
  return nullptr;
}

// The hyperlink object of a range's click (1) or mouse-over (2).
com::DispatchPtr RangeLink(const com::DispatchPtr& shape, int32_t start, int32_t length, int32_t which) {
  com::DispatchPtr range = com::Get(com::Get(shape, u"TextFrame").ToObject(), u"TextRange").ToObject();
  com::DispatchPtr chars =
      com::Call(range, u"Characters", {com::Variant::I4(start), com::Variant::I4(length)}).ToObject();
  com::DispatchPtr setting = com::Get(chars, u"ActionSettings", {com::Variant::I4(which)}).ToObject();
  return com::Get(setting, u"Hyperlink").ToObject();
}

std::u16string RangeAddress(const com::DispatchPtr& shape, int32_t start, int32_t length, int32_t which) {
  return com::Get(RangeLink(shape, start, length, which), u"Address").ToText().value_or(u"?");
}

// The actions of a reader shape's text: action, first, last, address.
using ReadAction = std::tuple<int, int32_t, int32_t, std::u16string>;
std::vector<ReadAction> ReaderTextActions(::Presentation& doc, uint32_t shapeId) {
  std::vector<ReadAction> out;
  for (::Slide* s : doc.slides.Items<::Slide>())
    if (s)
      for (::Shape* sh : s->GetShapes().Items<::Shape>())
        if (sh && sh->GetShapeId() == shapeId && sh->GetTextBox() && sh->GetTextBox()->GetInteractiveInfos())
          for (InteractiveInfo* i : sh->GetTextBox()->GetInteractiveInfos()->Items<InteractiveInfo>()) {
            std::u16string address;
            for (::Hyperlink* h : doc.hyperlinks.Items<::Hyperlink>())
              if (i->action == 4 && h && h->HasLinkId() && uint32_t(h->GetLinkId()) == i->hyperlinkRef)
                address = h->address;
            out.emplace_back(i->action, i->firstChar, i->lastChar, address);
          }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(TextLinks, PlaceholderTextLinksAreKeptInTheSlideList) {
  std::string dir = Dir("outline");
  std::string deck = OutlineDeck(dir);
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  ASSERT_EQ(p->Slides().size(), 1u);
  auto title = ShapeById(*p->Slides()[0], 1025), body = ShapeById(*p->Slides()[0], 1026);
  ASSERT_TRUE(title && body);
  EXPECT_EQ(body->text, u"Body text here");
  // The body's link is read from the slide list; the title's jump is no
  // hyperlink.
  EXPECT_EQ(RangeAddress(body, 1, 4, 1), u"old.html");
  EXPECT_EQ(RangeAddress(title, 1, 5, 1), u"");
  com::Put(RangeLink(title, 7, 5, 1), u"Address", com::Variant::Text(u"world.html"));
  com::Put(RangeLink(title, 1, 5, 2), u"Address", com::Variant::Text(u"hover.html"));
  com::Put(RangeLink(body, 1, 4, 1), u"Address", com::Variant::Text(u"new.html"));
  EXPECT_EQ(com::Get(com::Get(p->Slides()[0], u"Hyperlinks").ToObject(), u"Count").ToLong(), 3);
  Save(*p);
  App()->Close(p.get());

  {
    // The converter's reader finds the links; the jump and the link it
    // cannot follow stay, and the mouse-over is not taken for a click.
    ::Presentation doc;
    ASSERT_TRUE(doc.Import(std::make_unique<Storage>(Utf8ToUtf16(deck)), Utf8ToUtf16(dir)));
    EXPECT_EQ(ReaderTextActions(doc, 1025),
              (std::vector<ReadAction>{{3, 0, 5, u""}, {4, 6, 8, u""}, {4, 6, 11, u"world.html"}}));
    EXPECT_EQ(ReaderTextActions(doc, 1026), (std::vector<ReadAction>{{4, 0, 4, u"new.html"}}));
  }

  auto again = App()->Open(Utf8ToUtf16(deck), false, false);
  title = ShapeById(*again->Slides()[0], 1025), body = ShapeById(*again->Slides()[0], 1026);
  ASSERT_TRUE(title && body);
  EXPECT_EQ(RangeAddress(title, 7, 5, 1), u"world.html");
  EXPECT_EQ(RangeAddress(title, 1, 5, 2), u"hover.html");
  EXPECT_EQ(RangeAddress(title, 1, 5, 1), u"") << "the mouse-over is no click";
  EXPECT_EQ(RangeAddress(body, 1, 4, 1), u"new.html");
  EXPECT_EQ(RangeAddress(body, 1, 4, 2), u"");
  // Saved again unchanged, nothing is written.
  size_t before = DocumentSize(deck);
  Save(*again);
  EXPECT_EQ(DocumentSize(deck), before);
  App()->Close(again.get());
}

TEST(TextLinks, AMouseOverOnTextIsSavedBesideTheClickOfTheSameRange) {
  std::string dir = Dir("over");
  std::string deck = OutlineDeck(dir);
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  com::DispatchPtr shapes = com::Get(p->Slides()[0], u"Shapes").ToObject();
  com::DispatchPtr box = com::Call(shapes, u"AddTextbox",
                                   {com::Variant::I4(1), com::Variant::R4(10), com::Variant::R4(300),
                                    com::Variant::R4(200), com::Variant::R4(30)})
                             .ToObject();
  com::Put(com::Get(com::Get(box, u"TextFrame").ToObject(), u"TextRange").ToObject(), u"Text",
           com::Variant::Text(u"Point here"));
  com::Put(RangeLink(box, 7, 4, 2), u"Address", com::Variant::Text(u"over.html"));
  com::Put(RangeLink(box, 7, 4, 1), u"Address", com::Variant::Text(u"click.html"));
  EXPECT_THROW(com::Get(com::Call(com::Get(com::Get(box, u"TextFrame").ToObject(), u"TextRange").ToObject(),
                                  u"Characters", {com::Variant::I4(1), com::Variant::I4(2)})
                            .ToObject(),
                        u"ActionSettings", {com::Variant::I4(3)}),
               com::ComError);
  Save(*p);
  const int32_t id = std::static_pointer_cast<pp::Shape>(box)->fileShapeId;
  App()->Close(p.get());

  auto again = App()->Open(Utf8ToUtf16(deck), false, false);
  auto back = ShapeById(*again->Slides()[0], id);
  ASSERT_TRUE(back);
  EXPECT_EQ(RangeAddress(back, 7, 4, 1), u"click.html");
  EXPECT_EQ(RangeAddress(back, 7, 4, 2), u"over.html");
  // The mouse-over's address rewritten in place leaves the click alone.
  com::Put(RangeLink(back, 7, 4, 2), u"Address", com::Variant::Text(u"over2.html"));
  Save(*again);
  App()->Close(again.get());
  auto third = App()->Open(Utf8ToUtf16(deck), false, false);
  back = ShapeById(*third->Slides()[0], id);
  ASSERT_TRUE(back);
  EXPECT_EQ(RangeAddress(back, 7, 4, 1), u"click.html");
  EXPECT_EQ(RangeAddress(back, 7, 4, 2), u"over2.html");
  App()->Close(third.get());
}

// ---- decks PowerPoint wrote, and Apache POI

// Every corpus deck with a placeholder holding text on its first slide: a
// click on its first word and a mouse-over on the rest, saved into the
// slide list and read back by the reader and the stand-in; Apache POI reads
// the click of one of them.
TEST(TextLinksCorpus, PlaceholderLinksOfCorpusDecksReadBack) {
  FW_NEED_CORPUS();
  std::vector<std::string> decks = CorpusDecks();
  ASSERT_FALSE(decks.empty()) << "no decks in " << fw_test::CorpusFolder();
  std::string dir = Dir("corpus");
  std::string poiDeck;
  int32_t poiShape = 0;
  std::string poiWord;
  int checked = 0;
  for (const std::string& source : decks) {
    SCOPED_TRACE(source);
    std::string deck = dir + "/deck.ppt";
    std::shared_ptr<pp::Presentation> p = OpenCopy(source, deck);
    if (!p) continue;  // decks the reader refuses
    std::shared_ptr<pp::Shape> target;
    if (!p->Slides().empty())
      for (const auto& sh : p->Slides()[0]->Shapes())
        if (!target && sh->Type() == pp::kPlaceholder && sh->fileShapeId > 0 && sh->text.size() >= 2)
          target = sh;
    if (!target) {
      App()->Close(p.get());
      continue;
    }
    const int32_t id = target->fileShapeId;
    const int32_t size = int32_t(target->text.size());
    int32_t word = int32_t(std::min(target->text.find_first_of(u" \r\v\t"), target->text.size()));
    if (word == 0) word = 1;
    com::Put(RangeLink(target, 1, word, 1), u"Address", com::Variant::Text(u"word.html"));
    if (word < size)
      com::Put(RangeLink(target, word + 1, size - word, 2), u"Address", com::Variant::Text(u"rest.html"));
    const std::string text = Utf16ToUtf8(target->text.substr(0, size_t(word)));
    com::ErrorInfo e;
    bool saved = p->Save(&e) == com::S_OK;
    App()->Close(p.get());
    if (!saved) {
      EXPECT_NO_THROW(App()->Close(App()->Open(Utf8ToUtf16(deck), false, false).get()));
      continue;
    }
    {
      ::Presentation doc;
      ASSERT_TRUE(doc.Import(std::make_unique<Storage>(Utf8ToUtf16(deck)), Utf8ToUtf16(dir)));
      std::vector<ReadAction> read = ReaderTextActions(doc, uint32_t(id));
      EXPECT_NE(std::find(read.begin(), read.end(), ReadAction{4, 0, word, u"word.html"}), read.end());
      // (The reader leaves out a mouse-over on text a shape holds itself
      // when a click came before it: the stand-in reads it below.)
    }
    auto again = App()->Open(Utf8ToUtf16(deck), false, false);
    auto back = ShapeById(*again->Slides()[0], id);
    ASSERT_TRUE(back);
    EXPECT_EQ(RangeAddress(back, 1, word, 1), u"word.html");
    if (word < size) {
      EXPECT_EQ(RangeAddress(back, word + 1, size - word, 2), u"rest.html");
      EXPECT_EQ(RangeAddress(back, word + 1, size - word, 1), u"");
    }
    App()->Close(again.get());
    if (poiDeck.empty()) {
      poiDeck = dir + "/poi.ppt";
      fs::copy_file(deck, poiDeck, fs::copy_options::overwrite_existing);
      poiShape = id, poiWord = text;
    }
    ++checked;
  }
  EXPECT_GT(checked, 20);

  FW_NEED_TOOL(fw_test::PoiInstalled(), "needs java and Apache POI");
  ASSERT_FALSE(poiDeck.empty());
  std::string tool = std::string(FW_SOURCE_DIR) + "/powerpoint/tests/tools/PptMediaCheck.java";
  const fw_test::JavaRun poi = fw_test::PoiRun({tool}, "PptMediaCheck", {poiDeck});
  const std::string& s = poi.output;
  ASSERT_EQ(poi.rc, 0) << s;
  EXPECT_NE(s.find("textlink 1 " + std::to_string(poiShape) + " " + poiWord + " word.html\n"),
            std::string::npos)
      << s;
}

TEST(TextLinks, TheMastersOwnTextTakesClicksAndMouseOvers) {
  std::string dir = Dir("master");
  std::string deck = OutlineDeck(dir);
  auto p = App()->Open(Utf8ToUtf16(deck), false, false);
  ASSERT_TRUE(p->slideMaster);
  auto box = ShapeById(*p->slideMaster, 2049);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, u"Company name");
  com::Put(RangeLink(box, 1, 7, 1), u"Address", com::Variant::Text(u"company.html"));
  com::Put(RangeLink(box, 9, 4, 2), u"Address", com::Variant::Text(u"name.html"));
  Save(*p);
  App()->Close(p.get());

  {
    ::Presentation doc;
    ASSERT_TRUE(doc.Import(std::make_unique<Storage>(Utf8ToUtf16(deck)), Utf8ToUtf16(dir)));
    std::vector<ReadAction> read;
    for (::Slide* m : doc.mainMasters.Items<::Slide>())
      if (m)
        for (::Shape* sh : m->GetShapes().Items<::Shape>())
          if (sh && sh->GetShapeId() == 2049 && sh->GetTextBox() && sh->GetTextBox()->GetInteractiveInfos())
            for (InteractiveInfo* i : sh->GetTextBox()->GetInteractiveInfos()->Items<InteractiveInfo>())
              read.emplace_back(i->action, i->firstChar, i->lastChar, u"");
    // The reader keeps the click (a mouse-over after a click of the same
    // shape is no action of its own).
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.front(), (ReadAction{4, 0, 7, u""}));
  }
  auto again = App()->Open(Utf8ToUtf16(deck), false, false);
  box = ShapeById(*again->slideMaster, 2049);
  ASSERT_TRUE(box);
  EXPECT_EQ(RangeAddress(box, 1, 7, 1), u"company.html");
  EXPECT_EQ(RangeAddress(box, 9, 4, 2), u"name.html");
  EXPECT_EQ(RangeAddress(box, 9, 4, 1), u"");
  App()->Close(again.get());
}
