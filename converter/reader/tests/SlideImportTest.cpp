// The slide record walk over small built decks: containers and their ends,
// groups and the patriarch, tags, header/footer strings, builds and actions,
// the text records of a shape, master fields and styles, the binary tag
// data, the look-ups of the slide model and the parse trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "converter/reader/GroupShape.h"
#include "converter/reader/tests/PptBuilder.h"
#include "converter/reader/tests/ReaderTestSupport.h"

using namespace pptfix;

namespace {

constexpr uint32_t kAnchored = 0x200;  // a plain shape with an anchor
constexpr uint32_t kGroup = 0x201;     // a group with an anchor
constexpr uint32_t kPatriarch = 0x5;   // the drawing's outermost group
constexpr uint32_t kFirstMasterId = 0x80000000;

Bytes U16s(std::initializer_list<uint16_t> vs) {
  Bytes b;
  for (uint16_t v : vs) Put16(b, v);
  return b;
}

Bytes Sp(uint32_t id, uint32_t flags, uint16_t shapeType = 1) {
  return Rec(0xF00A, U32s({id, flags}), shapeType, 2);
}
Bytes GroupRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  return Rec(0xF009, U32s({uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b)}), 0, 1);
}
Bytes ChildAnchor(int32_t l, int32_t t, int32_t r, int32_t b) {
  return Rec(0xF00F, U32s({uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b)}));
}
Bytes ClientAnchor(int16_t top, int16_t left, int16_t right, int16_t bottom) {
  return Rec(0xF010, U16s({uint16_t(top), uint16_t(left), uint16_t(right), uint16_t(bottom)}));
}
Bytes SchemeAtom(uint32_t first) { return Rec(0x07F0, U32s({first, 2, 3, 4, 5, 6, 7, 8}), 1); }
Bytes CStr(const std::u16string& s, uint16_t instance = 0) { return Rec(0x0FBA, Utf16(s), instance); }
Bytes TextBytes(const std::string& s) { return Rec(0x0FA8, Bytes(s.begin(), s.end())); }
Bytes Placeholder(uint8_t type) { return Rec(0x0BC3, Cat({U32s({0}), Bytes{type, 0, 0, 0}})); }

// A shape container: the shape atom, then the given records.
Bytes SpC(uint32_t id, uint32_t flags, std::initializer_list<Bytes> records = {}) {
  return Rec(0xF004, Cat({Sp(id, flags), Cat(records)}), 0, 0xF);
}
// A plain shape whose client text box holds a text of the type, then the
// given text records.
Bytes TextShape(uint32_t id, uint32_t textType, const std::u16string& text,
                std::initializer_list<Bytes> more = {}) {
  return SpC(id, kAnchored, {Rec(0xF00D, Cat({TextHeader(textType), TextChars(text), Cat(more)}), 0, 0xF)});
}
// A group container: the group's own shape container (rectangle, shape
// atom, anchor), then its children.
Bytes GroupC(uint32_t id, const Bytes& rect, const Bytes& anchor, std::initializer_list<Bytes> children) {
  Bytes own = Cont(0xF004, {rect, Sp(id, kGroup, 0), anchor});
  return Rec(0xF003, Cat({own, Cat(children)}), 0, 0xF);
}
// The drawing of a slide: the patriarch, then the top-level shapes.
Bytes Drawing(std::initializer_list<Bytes> shapes) {
  Bytes patriarch = Cont(0xF004, {GroupRect(0, 0, 0, 0), Sp(1024, kPatriarch, 0)});
  Bytes root = Rec(0xF003, Cat({patriarch, Cat(shapes)}), 0, 0xF);
  return Cont(0x040C, {Cont(0xF002, {Rec(0xF008, U32s({2, 1100})), root})});
}
// A slide container (or, by type, a master or notes container): the slide
// atom, then the records.
Bytes Page(std::initializer_list<Bytes> records, uint16_t flags = 0, uint16_t type = 0x03EE) {
  return Rec(type, Cat({SlideAtom(1, kFirstMasterId, flags), Cat(records)}), 0, 0xF);
}
Bytes ProgTags(std::initializer_list<Bytes> tags) { return Rec(0x1388, Cat(tags), 0, 0xF); }
Bytes StringTag(const std::u16string& name, const std::u16string& value) {
  return Cont(0x1389, {CStr(name), CStr(value, 1)});
}
Bytes BinaryTag(const Bytes& data) { return Cont(0x138A, {CStr(u"___PPT10"), Rec(0x138B, data)}); }

// A paragraph run and a character run as the style atom holds them.
Bytes Para(uint32_t count, uint16_t level, uint32_t mask) {
  Bytes b;
  Put32(b, count), Put16(b, level), Put32(b, mask);
  return b;
}
Bytes CharSize(uint32_t count, uint16_t size) {
  Bytes b;
  Put32(b, count), Put16(b, 0), Put16(b, 0x0002), Put16(b, size);
  return b;
}

// Imports a deck of slides (ids from 256), main masters (ids from
// 0x80000000; a slide container in the master list makes a title master)
// and notes pages (ids from 512), one persist id each.
std::unique_ptr<Presentation> Import(const std::vector<Bytes>& slides, const std::vector<Bytes>& masters,
                                     const std::vector<Bytes>& notes, ConversionLog* log = nullptr) {
  Edit e;
  uint32_t persist = 2;
  Bytes lists;
  auto list = [&](const std::vector<Bytes>& pages, uint16_t kind, uint32_t firstId) {
    if (pages.empty()) return;
    Bytes entries;
    for (size_t i = 0; i < pages.size(); ++i) {
      entries = Cat({entries, SlidePersist(persist, firstId + uint32_t(i))});
      e.objects[persist++] = pages[i];
    }
    lists = Cat({lists, Rec(0x0FF0, entries, kind, 0xF)});
  };
  list(masters, 1, kFirstMasterId);
  list(slides, 0, 256);
  list(notes, 2, 512);
  e.objects[1] = Document({lists});
  return ImportBytes(BuildFile(BuildDocument({e})), log);
}
std::unique_ptr<Presentation> Import(const std::vector<Bytes>& slides, ConversionLog* log = nullptr) {
  return Import(slides, {}, {}, log);
}

std::vector<Shape*> ShapesOf(Slide& s) { return Items<Shape>(s.GetShapes()); }
// A top-level shape of the slide; a missing one fails the test.
Shape* Top(Slide& s, uint32_t shapeId) {
  Shape* shape = s.FindShape(shapeId);
  if (!shape) throw std::runtime_error("no top-level shape " + std::to_string(shapeId));
  return shape;
}
std::vector<uint32_t> Ids(const List& shapes) {
  std::vector<uint32_t> out;
  for (const Shape* s : shapes.Items<Shape>()) out.push_back(s->GetShapeId());
  return out;
}
std::vector<uint32_t> FirstColours(Slide& s) {
  std::vector<uint32_t> out;
  for (ColorScheme* c : Items<ColorScheme>(s.GetColorSchemes())) out.push_back(c->GetColor(0).GetValue());
  return out;
}

// The parse-trace lines of a log, in order.
std::vector<std::string> TraceLines(const std::string& html) {
  const std::string head = "Parsing information:", tail = "</font>";
  std::vector<std::string> out;
  for (size_t at = html.find(head); at != std::string::npos; at = html.find(head, at)) {
    at += head.size();
    size_t end = html.find(tail, at);
    out.push_back(html.substr(at, end - at));
    at = end;
  }
  return out;
}

}  // namespace

TEST(SlideImport, ContainersEndWhereTheirLengthsSay) {
  // The 100 bytes of a skipped container hold records that would change the
  // slide if they were read.
  Bytes hidden = Cat({Sp(9999, kAnchored), SchemeAtom(0xBAD), Cont(0x7ABC, {Rec(0x7ABD, Bytes(28, 0))})});
  Bytes skipped = Rec(0x041F, hidden, 0, 0xF);
  ASSERT_EQ(skipped.size(), 108u);
  Bytes emptyData = Rec(0xF011, {}, 0, 0xF);
  Bytes slide =
      Page({SchemeAtom(0xA),
            Drawing({GroupC(2000, GroupRect(0, 0, 100, 100), ClientAnchor(0, 0, 10, 10),
                            {SpC(2001, kAnchored), emptyData}),
                     SpC(2002, kAnchored, {emptyData}),
                     SpC(2003, kAnchored,
                         {skipped, Rec(0xF00D, Cat({TextHeader(1), TextChars(u"after")}), 0, 0xF)})}),
            ProgTags({StringTag(u"where", u"slide")}), SchemeAtom(0xB)});
  // Records behind the slide container are not the slide's.
  Bytes stray = Cat({slide, SchemeAtom(0xC), SpC(3000, kAnchored)});
  TestLog log("slide_import_containers");
  auto p = Import({stray}, log.get());
  ASSERT_EQ(p->slides.Count(), 1);
  Slide& s = *Items<Slide>(p->slides)[0];
  EXPECT_EQ(Ids(s.GetShapes()), (std::vector<uint32_t>{1024, 2000, 2002, 2003}));
  // An empty container that ends the group closes it: 2002 is not a child.
  EXPECT_EQ(Ids(*Top(s, 2000)->GetChildren()), (std::vector<uint32_t>{2001}));
  ASSERT_NE(Top(s, 2003)->GetTextBox(), nullptr);
  EXPECT_EQ(Top(s, 2003)->GetTextBox()->GetText(), u"after");
  // The shape container closed before the tag: a tag of the slide.
  ASSERT_NE(s.FindTag("where", nullptr), nullptr);
  EXPECT_EQ(s.FindTag("where", nullptr)->GetValue(), "slide");
  // Two colour schemes, the last read first; nothing from the skipped body
  // or from behind the slide.
  EXPECT_EQ(FirstColours(s), (std::vector<uint32_t>{0xB, 0xA}));
  EXPECT_EQ(p->unknownRecords.Count(), 0);
  EXPECT_EQ(log->GetErrorCount(), 0) << log.Text();
}

// A container nested past the record tree's cap ends the children of its
// container: what follows it there is not read (the same records without it
// are).
TEST(SlideImport, RecordsAfterAContainerNestedTooDeepAreNotRead) {
  for (bool deep : {false, true}) {
    SCOPED_TRACE(deep);
    // The tag's container at depth 63: its children are at the cap.
    Bytes tag = Rec(0x1389, Cat({deep ? Rec(0x1388, {}, 0, 0xF) : Bytes(), CStr(u"deep"), CStr(u"tag", 1)}), 0, 0xF);
    for (int i = 0; i < 62; ++i) tag = Rec(0x1388, tag, 0, 0xF);
    TestLog log(deep ? "slide_import_too_deep" : "slide_import_deep_enough");
    auto p = Import({Page({tag})}, log.get());
    ASSERT_EQ(p->slides.Count(), 1);
    Slide& s = *Items<Slide>(p->slides)[0];
    EXPECT_EQ(s.FindTag("deep", nullptr) != nullptr, !deep);
    EXPECT_EQ(log.Text().find("nested deeper than 64") != std::string::npos, deep) << log.Text();
  }
}

TEST(SlideImport, GroupsNestAndLaterShapesGoBackToTheEnclosingList) {
  Bytes inner = GroupC(2100, GroupRect(0, 0, 400, 300), ChildAnchor(150, 250, 450, 650),
                       {SpC(2101, kAnchored, {ChildAnchor(10, 20, 110, 220)})});
  Bytes outer = GroupC(2000, GroupRect(100, 200, 1100, 1200), ClientAnchor(10, 20, 30, 40),
                       {SpC(2001, kAnchored), inner, SpC(2002, kAnchored)});
  Bytes background = SpC(2200, 0x400);
  auto p = Import({Page({Drawing({outer, SpC(2003, kAnchored, {ClientAnchor(1, 2, 3, 4)}), background})})});
  Slide& s = *Items<Slide>(p->slides)[0];
  std::vector<Shape*> top = ShapesOf(s);
  EXPECT_EQ(Ids(s.GetShapes()), (std::vector<uint32_t>{1024, 2000, 2003, 2200}));
  // The patriarch is a plain shape, first in the list.
  EXPECT_EQ(dynamic_cast<GroupShape*>(top[0]), nullptr);
  EXPECT_EQ(top[0]->GetFlags(), kPatriarch);
  auto* g = dynamic_cast<GroupShape*>(top[1]);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Ids(g->Children()), (std::vector<uint32_t>{2001, 2100, 2002}));
  EXPECT_EQ(g->GetGroupCoordinates(), (ShapeRect{100, 200, 1100, 1200}));
  EXPECT_EQ(g->GetAnchor(), (ShapeRect{20, 10, 30, 40}));
  auto* nested = dynamic_cast<GroupShape*>(Items<Shape>(*g->GetChildren())[1]);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->GetGroupCoordinates(), (ShapeRect{0, 0, 400, 300}));
  EXPECT_EQ(nested->GetAnchor(), (ShapeRect{150, 250, 450, 650}));
  std::vector<Shape*> innermost = Items<Shape>(*nested->GetChildren());
  ASSERT_EQ(innermost.size(), 1u);
  EXPECT_EQ(innermost[0]->GetBounds(), (ShapeRect{10, 20, 110, 220}));
  EXPECT_EQ(top[2]->GetBounds(), (ShapeRect{2, 1, 3, 4}));
  // A background shape covers the slide without an anchor atom.
  EXPECT_EQ(top[3]->GetBounds(), (ShapeRect{0, 0, 5760, 4320}));
}

TEST(SlideImport, TagsAndHeaderFooterStrings) {
  // Flags 0x30: header and footer, so two strings are taken. Flags 0x34 add
  // the user date: three, but the container ends after two, and a tag's
  // string of instance 0 that follows is no user date.
  auto headersFooters = [](uint16_t flags) {
    return Cont(0x0FD9,
                {Rec(0x0FDA, U16s({0, flags})), CStr(u"Head", 1), CStr(u"Foot", 2), CStr(u"Third", 2)});
  };
  Bytes shapeTag = Rec(0xF011, ProgTags({StringTag(u"ABC", u"of the shape")}), 0, 0xF);
  Bytes first = Page({headersFooters(0x30), Drawing({SpC(2001, kAnchored, {shapeTag})}),
                      ProgTags({StringTag(u"ABC", u"of the slide")})});
  Bytes second =
      Page({Cont(0x0FD9, {Rec(0x0FDA, U16s({0, 0x34})), CStr(u"Head", 1), CStr(u"Foot", 2)}),
            ProgTags({StringTag(u"Name", u"Value")}), Drawing({SpC(2001, kAnchored, {shapeTag})})});
  auto p = Import({first, second});
  std::vector<Slide*> slides = Items<Slide>(p->slides);
  ASSERT_EQ(slides.size(), 2u);
  Slide& s = *slides[0];
  for (HeaderFooter* hf : {&s.GetHeaderFooter(), s.GetOwnHeaderFooter()}) {
    ASSERT_NE(hf, nullptr);
    EXPECT_EQ(hf->GetFlags(), 0x30);
    EXPECT_EQ(hf->GetHeader(), u"Head");
    EXPECT_EQ(hf->GetFooter(), u"Foot");
  }
  // The tags in reading order; the name is found without regard to case,
  // and a slide tag is never a shape's.
  ASSERT_EQ(s.GetTags().size(), 2u);
  Shape* shape = Top(s, 2001);
  EXPECT_EQ(s.GetTags()[0]->GetShape(), shape);
  ASSERT_NE(s.FindTag("abc", nullptr), nullptr);
  EXPECT_EQ(s.FindTag("abc", nullptr)->GetValue(), "of the slide");
  ASSERT_NE(s.FindTag("Abc", shape), nullptr);
  EXPECT_EQ(s.FindTag("Abc", shape)->GetValue(), "of the shape");
  EXPECT_EQ(s.FindTag("ab", nullptr), nullptr);
  EXPECT_EQ(slides[1]->FindTag("abc", nullptr), nullptr);  // only the shape has one

  Slide& t = *slides[1];
  EXPECT_EQ(t.GetHeaderFooter().GetShownFields(), 3);
  EXPECT_EQ(t.GetHeaderFooter().GetUserDate(), u"");
  EXPECT_EQ(t.GetOwnHeaderFooter()->GetUserDate(), u"");
  EXPECT_EQ(t.GetHeaderFooter().GetFooter(), u"Foot");
  ASSERT_NE(t.FindTag("name", nullptr), nullptr);
  EXPECT_EQ(t.FindTag("name", nullptr)->GetValue(), "Value");
}

TEST(SlideImport, BuildsAndActions) {
  auto animInfo = [](uint8_t buildType, uint32_t soundRef) {
    Bytes b = U32s({0, 0x4000, soundRef, 500});
    Put16(b, 3), Put16(b, 0);
    b.insert(b.end(), {buildType, 12, 1, 0, 0, 0, 0, 0});
    return Rec(0xF011, Cont(0x1014, {Rec(0x0FF1, b)}), 0, 0xF);
  };
  struct {
    uint8_t buildType;
    uint32_t soundRef;
    bool kept;
  } builds[] = {{0, 5, false}, {0, 0, true}, {1, 5, true}};
  auto action = [](uint8_t act, uint32_t link) {
    return Cont(0x0FF2, {Rec(0x0FF3, Cat({U32s({0, link}), Bytes{act, 0, 0, 0, 8, 0, 0, 0}}))});
  };
  Bytes range1 = Rec(0x0FDF, U32s({2, 5})), range2 = Rec(0x0FDF, U32s({8, 9}));
  // A text with a link on characters 2..5; then an action of type 0 whose
  // range has nothing to go to.
  Bytes linked =
      SpC(3001, kAnchored,
          {Rec(0xF00D,
               Cat({TextHeader(1), TextChars(u"Linked text"), action(4, 7), range1, action(0, 0), range2}), 0,
               0xF)});
  Bytes button = SpC(3002, kAnchored, {Rec(0xF011, Cat({action(3, 0), Rec(0x0FDF, U32s({1, 1}))}), 0, 0xF)});
  std::vector<Bytes> shapes;
  for (size_t i = 0; i < std::size(builds); ++i)
    shapes.push_back(SpC(3100 + uint32_t(i), kAnchored, {animInfo(builds[i].buildType, builds[i].soundRef)}));
  Bytes drawing = Drawing({linked, button, shapes[0], shapes[1], shapes[2]});
  auto p = Import({Page({drawing})});
  Slide& s = *Items<Slide>(p->slides)[0];
  for (size_t i = 0; i < std::size(builds); ++i) {
    SCOPED_TRACE(i);
    Animation* a = Top(s, 3100 + uint32_t(i))->GetAnimation();
    ASSERT_EQ(a != nullptr, builds[i].kept);
    if (a) {
      EXPECT_EQ(a->buildType, builds[i].buildType);
      EXPECT_EQ(a->soundRef, builds[i].soundRef);
      EXPECT_EQ(a->delay, 500u);
    }
  }
  TextBox* text = Top(s, 3001)->GetTextBox();
  ASSERT_NE(text->GetInteractiveInfos(), nullptr);
  std::vector<InteractiveInfo*> links = Items<InteractiveInfo>(*text->GetInteractiveInfos());
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]->hyperlinkRef, 7u);
  EXPECT_EQ(links[0]->firstChar, 2);
  EXPECT_EQ(links[0]->lastChar, 5);
  EXPECT_EQ(Top(s, 3001)->GetAction(), nullptr);
  // Without a text the action is the shape's own.
  InteractiveInfo* own = Top(s, 3002)->GetAction();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->action, 3);
  EXPECT_EQ(own->firstChar, 1);
}

TEST(SlideImport, AnEndOfImportAtomStopsOnlyItsSlide) {
  Bytes stopped =
      Page({Drawing({SpC(2001, kAnchored), Rec(0x1011, {}), SpC(2002, kAnchored)}), SchemeAtom(1)});
  // Stopped inside a tag: the tag is not finished and not kept.
  Bytes inTag = Page({ProgTags({Cont(0x1389, {CStr(u"Name"), Rec(0x1011, {}), CStr(u"Value", 1)})})});
  Bytes whole = Page({Drawing({SpC(2001, kAnchored), SpC(2002, kAnchored)})});
  auto p = Import({stopped, inTag, whole});
  std::vector<Slide*> slides = Items<Slide>(p->slides);
  ASSERT_EQ(slides.size(), 3u);
  EXPECT_EQ(Ids(slides[0]->GetShapes()), (std::vector<uint32_t>{1024, 2001}));
  EXPECT_EQ(slides[0]->GetColorSchemes().Count(), 0);
  EXPECT_TRUE(slides[1]->GetTags().empty());
  EXPECT_EQ(Ids(slides[2]->GetShapes()), (std::vector<uint32_t>{1024, 2001, 2002}));
}

TEST(SlideImport, TextRecordsOfAShape) {
  // Paragraph runs that cover the text, then a character run of two: the
  // run added behind it covers the rest of the text length plus one.
  Bytes style = Rec(0x0FA1, Cat({Para(7, 0, 0), CharSize(2, 18)}));
  Bytes secondStyle = Rec(0x0FA1, Cat({Para(7, 0, 0), CharSize(7, 30)}));
  Bytes ruler = Rec(0x0FA6, Cat({U32s({0x1}), U16s({300})}));
  // Language 0 with alternative 0x409 over six characters, then a run the
  // text length of a bytes atom (5 + 1) leaves unread.
  Bytes special = Rec(0x0FAA, Cat({U32s({6, 0x6}), U16s({0, 0x409}), U32s({1, 0x2}), U16s({0x407})}));
  Bytes chars = TextShape(4001, 1, u"Hello", {style, secondStyle, ruler});
  Bytes bytes =
      SpC(4002, kAnchored, {Rec(0xF00D, Cat({TextHeader(4), TextBytes("Hello"), style, special}), 0, 0xF)});
  Bytes rulerFirst =
      SpC(4003, kAnchored, {Rec(0xF00D, Cat({ruler, TextHeader(1), TextChars(u"Late")}), 0, 0xF)});
  auto p = Import({Page({Drawing({chars, bytes, rulerFirst})})});
  Slide& s = *Items<Slide>(p->slides)[0];
  struct {
    uint32_t shape;
    std::u16string text;
    int32_t type;
    int32_t lastRun;  // text length - 2 + 1
  } rows[] = {{4001, u"Hello", 1, 4}, {4002, u"Hello", 4, 5}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.shape);
    TextBox* box = Top(s, r.shape)->GetTextBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetText(), r.text);
    EXPECT_EQ(box->GetTextType(), r.type);
    ASSERT_NE(box->GetStyle(), nullptr);
    std::vector<CharRun*> runs = Items<CharRun>(box->GetStyle()->CharRuns());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->aCharNumber, 2);
    EXPECT_EQ(runs[0]->aNewFontSize, 18);  // the second style atom is skipped
    EXPECT_EQ(runs[1]->aCharNumber, r.lastRun);
    EXPECT_EQ(runs[1]->aNewFontSize, 18);
  }
  TextBox* first = Top(s, 4001)->GetTextBox();
  ASSERT_NE(first->GetRuler(), nullptr);
  EXPECT_EQ(first->GetRuler()->defaultTab, 300);
  TextBox* second = Top(s, 4002)->GetTextBox();
  ASSERT_NE(second->GetSpecialInfo(), nullptr);
  std::vector<SpecialTextInfoElement*> languages =
      Items<SpecialTextInfoElement>(second->GetSpecialInfo()->Elements());
  ASSERT_EQ(languages.size(), 1u);
  EXPECT_EQ(languages[0]->GetLanguage(), 0x409);
  // A ruler before the shape has a text has nothing to go to.
  ASSERT_NE(Top(s, 4003)->GetTextBox(), nullptr);
  EXPECT_EQ(Top(s, 4003)->GetTextBox()->GetRuler(), nullptr);
}

TEST(SlideImport, MasterFieldsStylesAndBullets) {
  Bytes footer = Rec(0x0FFA, U32s({0}));
  Bytes dateTime = Rec(0x0FF7, Cat({U32s({3}), Bytes{4, 5}, U16s({0x1234})}));
  Bytes shortDateTime = Rec(0x0FF7, U32s({3}));
  auto fieldShape = [](uint32_t id, std::initializer_list<Bytes> data, std::initializer_list<Bytes> fields) {
    return SpC(id, kAnchored,
               {Rec(0xF011, Cat(data), 0, 0xF),
                Rec(0xF00D, Cat({TextHeader(4), TextChars(u"Field *"), Cat(fields)}), 0, 0xF)});
  };
  Bytes shapes = Cat({fieldShape(2001, {Placeholder(9)}, {footer}),  // the footer placeholder
                      fieldShape(2002, {}, {footer, footer}),        // two in a row: added once
                      fieldShape(2003, {Placeholder(7)}, {footer}),  // a placeholder of another kind
                      fieldShape(2004, {}, {shortDateTime}),         // a wrong length: skipped
                      fieldShape(2005, {}, {dateTime})});
  // Body styles: line spacing 90 and size 40 on level 0.
  Bytes txStyle = Rec(0x0FA3, Cat({U16s({1}), U32s({0x1000}), U16s({90}), U32s({0x20000}), U16s({40})}), 1);
  // Numbered bullets of the master styles: text type 9 (none), six levels
  // of the body (the sixth has no place), a record of another type, then a
  // picture bullet of the notes with a character mask that carries a word.
  auto style9 = [](uint16_t textType, uint16_t levels, bool picture) {
    Bytes b = U16s({levels});
    for (uint16_t i = 0; i < levels; ++i)
      b = picture ? Cat({b, U32s({0x800000}), U16s({7}), U32s({0x40}), U16s({0})})
                  : Cat({b, U32s({0x1000000}), U16s({uint16_t(10 + i), uint16_t(20 + i)}), U32s({0})});
    return Rec(0x0FAD, b, textType);
  };
  Bytes bullets =
      BinaryTag(Cat({style9(9, 1, false), style9(1, 6, false), Rec(0x0FAE, U32s({1})), style9(2, 1, true)}));
  Bytes master = Page({txStyle, Drawing({shapes}), ProgTags({bullets})}, 0, 0x03F8);
  Bytes titleMaster = Page({ProgTags({bullets})});  // no style sheet to fill
  Bytes slide = Page({Drawing({fieldShape(2002, {}, {footer})})});
  auto p = Import({slide}, {master, titleMaster}, {});
  ASSERT_EQ(p->mainMasters.Count(), 1);
  ASSERT_EQ(p->titleMasters.Count(), 1);
  MasterSlide& m = *Items<MasterSlide>(p->mainMasters)[0];
  EXPECT_EQ(m.GetFooterPlaceholder(), Top(m, 2001));
  EXPECT_EQ(m.GetDatePlaceholder(), Top(m, 2003));
  EXPECT_EQ(m.GetSlideNumberPlaceholder(), nullptr);
  // The master objects are shapes of the shape list, each once.
  std::vector<Shape*> objects;
  for (const Shape* o : m.GetMasterObjects().Items<Shape>()) objects.push_back(const_cast<Shape*>(o));
  EXPECT_EQ(objects, (std::vector<Shape*>{Top(m, 2002), Top(m, 2003), Top(m, 2005)}));
  struct {
    uint32_t shape;
    bool flagged;
    int fields;
  } rows[] = {{2001, true, 1}, {2002, true, 2}, {2003, true, 1}, {2004, false, 0}, {2005, true, 1}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.shape);
    Shape* shape = Top(m, r.shape);
    EXPECT_EQ(shape->HasFieldFlag(), r.flagged);
    List* fields = shape->GetTextBox()->GetDateTimeInfos();
    EXPECT_EQ(fields ? fields->Count() : 0, r.fields);
  }
  auto* date = static_cast<DateTimeInfo*>(Top(m, 2005)->GetTextBox()->GetDateTimeInfos()->GetFirst());
  EXPECT_EQ(date->position, 3);
  EXPECT_EQ(date->format, 4);
  EXPECT_EQ(date->second, 5);
  EXPECT_EQ(date->value, 0x1234);

  ASSERT_NE(m.GetStyleSheet(), nullptr);
  PPTParaSheet* body = m.GetStyleSheet()->GetParaSheet(1);
  EXPECT_EQ(body->Level(0).lineSpacing, 90);
  EXPECT_EQ(m.GetStyleSheet()->GetCharSheet(1)->Level(0).size, 40);
  for (int level = 0; level < kStyleLevels; ++level) {
    SCOPED_TRACE(level);
    ASSERT_NE(body->Level(level).bulletInfo, nullptr);
    EXPECT_EQ(body->Level(level).bulletInfo->scheme, 10 + level);
    EXPECT_EQ(body->Level(level).bulletInfo->startNumber, 20 + level);
    EXPECT_EQ(body->Level(level).bulletInfo->pictureRef, 0xFFFF);
  }
  EXPECT_EQ(m.GetStyleSheet()->GetParaSheet(8)->Level(0).bulletInfo, nullptr);  // not for type 9
  const BulletInfo* notesBullet = m.GetStyleSheet()->GetParaSheet(2)->Level(0).bulletInfo;
  ASSERT_NE(notesBullet, nullptr);
  EXPECT_EQ(notesBullet->pictureRef, 7);
  EXPECT_EQ(notesBullet->scheme, 3);
  EXPECT_EQ(Items<MasterSlide>(p->titleMasters)[0]->GetStyleSheet(), nullptr);

  // On a slide a field changes the text only.
  Slide& s = *Items<Slide>(p->slides)[0];
  EXPECT_FALSE(Top(s, 2002)->HasFieldFlag());
  EXPECT_EQ(Top(s, 2002)->GetTextBox()->GetDateTimeInfos()->Count(), 1);
}

TEST(SlideImport, BinaryTagDataOfASlide) {
  // A timing tree with one effect on shape `id`, on the text range ending
  // at `textIndex` (-1: the whole shape).
  auto effect = [](uint32_t id, int32_t textIndex) {
    Bytes variant = {2, 10, 0, 0, 0};
    return Cont(0xF144, {Cont(0xF13D, {Rec(0xF142, variant, 9)}),
                         Cont(0xF13C, {Rec(0x2AFB, U32s({0, 0, id, 0, uint32_t(textIndex)}))})});
  };
  // A style-text-prop 9 atom: an automatic number, then a picture bullet
  // whose last word carries a further word.
  Bytes numbered = Cat({U32s({0x03000000}), U16s({1, 2, 5}), U32s({0, 0})});
  Bytes pictured = Cat({U32s({0x00800000}), U16s({3}), U32s({0, 0x40}), U16s({0})});
  Bytes prop9 = Rec(0x0FAC, Cat({numbered, pictured}));
  Bytes withBullets = SpC(1025, kAnchored,
                          {Rec(0xF00D, Cat({TextHeader(1), TextChars(u"One\rTwo")}), 0, 0xF),
                           Rec(0xF011, ProgTags({BinaryTag(prop9)}), 0, 0xF)});
  Bytes group = GroupC(1027, GroupRect(0, 0, 10, 10), ClientAnchor(0, 0, 10, 10), {SpC(1028, kAnchored)});
  // Effects by shape and text index; a top-level group is found as well.
  struct {
    uint32_t shape;
    int32_t textIndex;
    bool builds;
  } rows[] = {{1025, 3, true}, {1026, -1, false}, {1027, 0, true}};
  Bytes tags;
  for (auto& r : rows) tags = Cat({tags, BinaryTag(effect(r.shape, r.textIndex))});
  Bytes slide = Page({Drawing({withBullets, SpC(1026, kAnchored), group}),
                      Rec(0x1388, Cat({tags, BinaryTag(prop9)}), 0, 0xF)});
  auto p = Import({slide});
  Slide& s = *Items<Slide>(p->slides)[0];
  ASSERT_EQ(s.GetEffects().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].shape);
    EXPECT_EQ(s.GetEffects()[i]->GetShapeId(), int32_t(rows[i].shape));
    EXPECT_EQ(s.GetEffects()[i]->GetTextIndex(), rows[i].textIndex);
    // An effect on a text range builds the shape by paragraph.
    Animation* build = Top(s, rows[i].shape)->GetAnimation();
    ASSERT_EQ(build != nullptr, rows[i].builds);
    if (build) {
      EXPECT_EQ(build->flags, 0x4004u);
      EXPECT_EQ(build->buildType, 2);
    }
  }
  // The bullets go to the shape whose tags hold them; at the slide's level
  // there is no shape to take them.
  ASSERT_NE(Top(s, 1025)->GetBulletExtensions(), nullptr);
  std::vector<BulletInfo*> bullets = Items<BulletInfo>(*Top(s, 1025)->GetBulletExtensions());
  ASSERT_EQ(bullets.size(), 2u);
  EXPECT_EQ(bullets[0]->hasAutoNumber, 1);
  EXPECT_EQ(bullets[0]->scheme, 2);
  EXPECT_EQ(bullets[0]->startNumber, 5);
  EXPECT_EQ(bullets[0]->pictureRef, 0xFFFE);
  EXPECT_EQ(bullets[1]->pictureRef, 3);
  EXPECT_EQ(bullets[1]->scheme, 0xFFFF);
  EXPECT_EQ(bullets[1]->hasAutoNumber, 0xFFFF);
  EXPECT_EQ(Top(s, 1026)->GetBulletExtensions(), nullptr);
}

TEST(SlideImport, ATextReplacedUnderTheWalkTakesNothingMore) {
  // An outline reference that finds nothing takes the shape's text away;
  // the style, language and field records behind it have no text to go to.
  Bytes style = Rec(0x0FA1, Cat({Para(6, 0, 0), CharSize(6, 18)}));
  Bytes special = Rec(0x0FAA, Cat({U32s({6, 0x2}), U16s({0x407})}));
  Bytes outlineRef = Rec(0x0F9E, U32s({7}));
  Bytes lost =
      SpC(5001, kAnchored,
          {Rec(0xF00D,
               Cat({TextHeader(1), TextChars(u"first"), outlineRef, style, special, Rec(0x0FFA, U32s({0}))}),
               0, 0xF)});
  // A second text replaces the one the link went to: the link's range has
  // nothing to go to either.
  Bytes link = Cont(0x0FF2, {Rec(0x0FF3, Cat({U32s({0, 7}), Bytes{4, 0, 0, 0, 8, 0, 0, 0}}))});
  Bytes relinked = SpC(
      5002, kAnchored,
      {Rec(0xF00D,
           Cat({TextHeader(1), TextChars(u"one"), link, TextChars(u"two"), Rec(0x0FDF, U32s({2, 5})), style}),
           0, 0xF)});
  Bytes master = Page({Drawing({lost, relinked})}, 0, 0x03F8);
  auto p = Import({Page({Drawing({lost, relinked})})}, {master}, {});
  for (Slide* s : {Items<Slide>(p->slides)[0], Items<Slide>(p->mainMasters)[0]}) {
    SCOPED_TRACE(s->IsMaster() ? "master" : "slide");
    EXPECT_EQ(Top(*s, 5001)->GetTextBox(), nullptr);
    TextBox* second = Top(*s, 5002)->GetTextBox();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetText(), u"two");
    EXPECT_EQ(second->GetInteractiveInfos(), nullptr);
    ASSERT_NE(second->GetStyle(), nullptr);  // the new text is the current one
  }
  EXPECT_EQ(Items<MasterSlide>(p->mainMasters)[0]->GetMasterObjects().Count(), 0);
}

TEST(SlideImport, LookUpsOfTheSlideModel) {
  Bytes grouped =
      GroupC(2000, GroupRect(0, 0, 10, 10), ClientAnchor(0, 0, 10, 10), {TextShape(2001, 2, u"Notes")});
  Bytes titled = Page({Drawing({TextShape(1101, 0, u"Title"), TextShape(1102, 1, u"Body"), grouped})});
  Bytes centreFirst = Page({Drawing({TextShape(1201, 5, u"Centre body"), TextShape(1202, 0, u"Title")})});
  Bytes bodyOnly = Page({Drawing({TextShape(1301, 1, u"Body")})});
  Bytes master = Page({}, 0, 0x03F8);
  Bytes notesPage = Cont(0x03F0, {Rec(0x03F1, U32s({256, 0}))});
  NormalSlide::ResetSlideNumbers();
  auto p = Import({titled, centreFirst, bodyOnly}, {master}, {notesPage});
  std::vector<NormalSlide*> slides = Items<NormalSlide>(p->slides);
  ASSERT_EQ(slides.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Numbered in the order made, masters and notes not counted; the id is
    // the slide id.
    EXPECT_EQ(slides[size_t(i)]->GetSlideNumber(), uint32_t(i + 1));
    EXPECT_EQ(slides[size_t(i)]->GetId(), 256 + i);
  }
  EXPECT_EQ(Items<Slide>(p->mainMasters)[0]->GetId(), int32_t(kFirstMasterId));

  NormalSlide& s = *slides[0];
  struct {
    int32_t type;
    uint32_t found;  // 0: none
  } rows[] = {{0, 1101}, {6, 1101}, {1, 1102}, {5, 1102}, {7, 1102}, {8, 1102}, {2, 0}, {4, 0}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.type);
    Shape* found = s.FindShapeByTextType(r.type);
    EXPECT_EQ(found ? found->GetShapeId() : 0, r.found);  // a group's children are not searched
  }
  // A caller walking the shape list goes on from where it was.
  List& list = s.GetShapes();
  list.GetFirst();
  Object* at = list.GetNext();
  ASSERT_NE(s.FindShapeByTextType(7), nullptr);
  EXPECT_EQ(list.GetCursorItem(), at);
  EXPECT_EQ(list.GetNext(), Top(s, 1102));

  // The first title, centre title or centre body in list order.
  EXPECT_EQ(slides[0]->GetSlideTitle(), "Title");
  EXPECT_EQ(slides[1]->GetSlideTitle(), "Centre body");
  EXPECT_EQ(slides[2]->GetSlideTitle(), "");
}

TEST(SlideImport, ParseTraceLines) {
  Bytes shape = TextShape(1025, 1, u"Hi");
  Bytes drawing = Drawing({shape});
  Bytes unknown = Cont(0x04D2, {Rec(0x7ABD, Bytes(2, 0))});
  Bytes hf = Cont(0x0FD9, {Rec(0x0FDA, U16s({0, 0x30})), CStr(u"Head", 1)});
  Bytes slide = Page({drawing, unknown, unknown, hf}, 0x5);
  auto len = [](const Bytes& b) { return std::to_string(b.size() - 8); };
  // The drawing container holds the OfficeArt drawing, which holds its
  // 16-byte drawing atom and the group of the patriarch and the shape.
  const std::string dg = std::to_string(drawing.size() - 16), root = std::to_string(drawing.size() - 40);

  TestLog quiet("slide_import_no_trace", 4);
  auto p = Import({slide}, quiet.get());
  for (const std::string& line : TraceLines(quiet.Text()))
    EXPECT_EQ(line.find("S_SLIDE"), std::string::npos) << line;
  EXPECT_EQ(quiet.Text().find("IMPORTING"), std::string::npos);

  TestLog log("slide_import_trace", 5);
  auto q = Import({slide}, log.get());
  EXPECT_EQ(q->unknownRecords.Count(), 1);
  std::vector<std::string> lines = TraceLines(log.Text());
  const std::string expected[] = {
      "IMPORTING the NormalSlide with ID: 256",
      "-->S_SLIDE : " + len(slide),
      "-->S_SlideAtom : 256 BCG  OBJ , Layout: 1",
      "---->S_PPDRAWING : " + len(drawing),
      "------>S_DG_CONTAINER : " + dg + ",8",
      "-------->S_SPGR_CONTAINER : " + root + ", inst: 0, ver: 15",
      "---------->S_SP_CONTAINER : " + len(shape),
      "---------->S_msofbtSp: 8, shapeType:1",
      "------------>S_TextHeaderAtom : 4, textType : 1",
      "------------>S_TextCharsAtom : 4",
      "Closing the Shape Container for 1025",
      "---->S_HeadersFootersAtom : 4User Date: 0, TodaysDate: 0, Footer: 1, Header: 1, Number: 0",
      "CString text is: Head",
  };
  auto at = lines.begin();
  for (const std::string& e : expected) {
    auto found = std::find(at, lines.end(), e);
    EXPECT_NE(found, lines.end()) << "missing or out of order: " << e;
    if (found != lines.end()) at = found;
  }
  // An unknown container is traced each time and listed once.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "S_UNKNOWN container type : 1234"), 2);
}
