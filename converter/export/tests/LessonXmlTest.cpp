/*
 * Builds small presentations in memory, has XMLFenwright write the lesson file for them, and
 * checks the XML together with the records that the pass leaves behind. A Deck holds the
 * presentation, the records and the writer. A test fills it with slides, shapes, transitions and
 * tags first, because Create works from what is there when it runs. The text is then read back
 * from the scratch folder, parsed and searched with Children and Value. The clean-up tests go one
 * step further: they compare the element movies on disk, and the records are then pointed at the
 * file that stays.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "converter/export/LessonRecords.h"
#include "converter/export/XMLCleanUp.h"
#include "converter/export/XMLFenwright.h"
#include "converter/reader/Animation.h"
#include "converter/reader/FileElement.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

namespace {

namespace fs = std::filesystem;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Goes into a slide's transition type. The writer then leaves the slide out, unless every slide of
// the deck carries it.
constexpr uint32_t kHiddenSlide = 0x40000;

// The anchor flag is added to whatever flags the caller gives, so each shape made here counts as
// placed. The property table starts out empty, and tests can set properties such as the rotation
// on the shape afterwards. The caller owns the result until it is moved into a slide's shape list.
std::unique_ptr<Shape> MakeShape(uint32_t id, uint32_t type, ShapeRect anchor, uint32_t flags = 0) {
  auto s = std::make_unique<Shape>(id, flags | Shape::kHasAnchorFlag, type);
  s->SetPropertyTable(std::make_unique<HashTable>());
  s->SetBoundsFromChildAnchor(anchor.left, anchor.top, anchor.right, anchor.bottom);
  return s;
}

// The transition is made from an empty record, then the two fields the tests need are set by hand.
// The time is the value expected back as the delay entry in the XML.
std::unique_ptr<SlideTransition> Transition(uint32_t type, int32_t time = 0) {
  auto t = std::make_unique<SlideTransition>(std::span<const uint8_t>());
  t->transitionType = type;
  t->time = time;
  return t;
}

// A presentation in the test's scratch folder with one main master (id 7);
// the lesson file stays for the test to read.
struct Deck {
  // The order of these members matters: the writer is given the addresses of the presentation and
  // the records, so both must be built before it and outlive it. For the same reason a Deck must
  // stay where it was made; a copy's writer would still point into the old one.
  Presentation p;
  LessonRecords records;
  XMLFenwright writer{&p, &records};
  std::string folder = fw_test::ScratchFolder().string();

  Deck() {
    p.SetExportFolder(Utf8ToWide(folder));
    // Create below reads the file after the pass, which works only while this is set. A test that
    // clears it has to call the writer directly.
    records.keepLessonFile = true;
    SlidePersistRef masterRef;
    masterRef.slideId = 7;
    p.mainMasters.Add(std::make_unique<MasterSlide>(masterRef, false, nullptr));
  }
  // Appends a slide that uses master 7, the one the constructor adds. Its index is the number of
  // slides already there, so slides count from 0 in the order they are added. The presentation
  // owns the slide and the reference stays good as long as the deck does.
  Slide& AddSlide(int32_t id, uint32_t flags = 0) {
    SlidePersistRef ref;
    ref.slideId = id;
    auto s = std::make_unique<NormalSlide>(ref, p.slides.Count(), nullptr);
    s->SetMasterId(7);
    s->SetSlideFlags(flags);
    return *p.slides.Add(std::move(s));
  }
  std::string Create() {
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a string. After a failed pass the caller still gets whatever could be read, an empty
    // string if there is no file.
    EXPECT_TRUE(writer.Create());
    std::ifstream in(XMLFenwright::LessonFilePath(p), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be compared or deleted right after.
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    return name;
  }
};

std::vector<const XMLElement*> Children(const XMLElement* parent, const char* name) {
  // Direct children only, in document order. A null parent gives an empty list, so a missing
  // element shows up as a wrong count or value in the test rather than as a crash here.
  std::vector<const XMLElement*> out;
  for (const XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr; e;
       e = e->NextSiblingElement(name))
    out.push_back(e);
  return out;
}

// The text of the named attribute (or property) entry below the element.
std::string Value(const XMLElement* parent, const char* name, const char* tag = "attribute") {
  // The first entry with the name decides. An entry without text gives an empty string, since
  // GetText returns null for it, while a missing entry gives the marker below, so a failed
  // comparison tells the two apart.
  for (const XMLElement* e : Children(parent, tag))
    if (std::string(e->Attribute("name")) == name) return e->GetText() ? e->GetText() : "";
  return "<none: " + std::string(name) + ">";
}

// The values the writer operations print.
TEST(LessonWriter, WritesEntriesAsGiven) {
  Presentation p;
  LessonRecords records;
  XMLFenwright w(&p, &records);
  std::ostringstream out;
  w.BindStream(&out);
  w.AddIntAttribute("int", "depth", -3);
  // Larger than a signed 32-bit integer can hold, so printing it as signed would give a negative
  // number.
  w.AddUnsignedAttribute("int", "delay", 4000000000u);
  // The explicit length keeps the zero byte and the two letters after it in the string. The writer
  // is expected to stop at the zero byte and print only "ab".
  w.AttributeString("String", "cut", std::string("ab\0cd", 5));
  w.AddEmptyAttribute("String", "path");
  w.AddIntProperty("int", "startID", 9);
  // Double properties are printed in their shortest form, 0.75 and 1, unlike double attributes,
  // which have six decimals.
  w.AddDoubleProperty("double", "bgrScaleX", 0.75);
  w.AddDoubleProperty("double", "bgrScaleY", 1.0);
  // The three open calls write start tags only, so the expected text ends with its elements still
  // open.
  w.OpenPageRef("a", "b");
  w.OpenInstanceRef("i");
  w.OpenElement("e");
  EXPECT_EQ(out.str(),
            "<attribute type=\"int\" name=\"depth\">-3</attribute>"
            "<attribute type=\"int\" name=\"delay\">4000000000</attribute>"
            "<attribute type=\"String\" name=\"cut\">ab</attribute>"
            "<attribute type=\"String\" name=\"path\"></attribute>"
            "<property type=\"int\" name=\"startID\">9</property>"
            "<property type=\"double\" name=\"bgrScaleX\">0.75</property>"
            "<property type=\"double\" name=\"bgrScaleY\">1</property>"
            "<page local-ref=\"a\" local-ref2=\"b\"><instance local-ref=\"i\"><element local-id=\"e\">");
}

TEST(LessonWriter, DoublesAreCutToFiveDecimals) {
  // The value is cut after the fifth decimal and printed with six, so the last digit is 0. For
  // 0.123456, the fifth decimal is at 12345.6 hundred-thousandths, cut to 12345 and printed as
  // 0.123450; rounding would give 0.123460. A tiny negative value must lose its minus sign too.
  // 50000.123456 is about 5000012345 hundred-thousandths, more than 32 bits hold.
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.000000"},
      {0.123456, "0.123450"},
      {2.5, "2.500000"},
      {-1.5, "-1.500000"},
      {-0.000004, "0.000000"},
      {90.0, "90.000000"},
      // Past 32 bits the value is still cut, not wrapped.
      {50000.123456, "50000.123450"},
      {-30000.5, "-30000.500000"},
      {std::numeric_limits<double>::quiet_NaN(), "0.000000"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(XMLFenwright::FormatDoubleAttribute(value), text) << value;
  }
}

TEST(LessonWriter, HiddenSlideRule) {
  struct Case {
    bool hidden;
    int32_t hiddenCount, slideCount;
    bool listed;
  };
  // A slide is left out only if it is hidden and at least one other is not. Two hidden of three
  // leaves the hidden ones out; three of three lists them all, as does a deck whose single slide
  // is hidden.
  const Case cases[] = {
      {false, 0, 3, true}, {false, 2, 3, true}, {true, 1, 3, false},
      {true, 2, 3, false}, {true, 3, 3, true},  {true, 1, 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSlideListed(c.hidden, c.hiddenCount, c.slideCount), c.listed)
        << c.hidden << " " << c.hiddenCount << "/" << c.slideCount;
}

// Two slides and a hidden one: a text shape building by paragraph, a group,
// a rectangle and a background shape. The file parses, lists the visible
// slides' pages with their instances and the template, and the records of
// the pass name their element files.
TEST(LessonWriter, SmallPresentationIsWellFormedAndComplete) {
  Deck d;
  d.p.xScale = 0.5;
  d.p.yScale = 0.25;
  // The lesson's startID is expected one below this, at 99.
  d.p.charIdBase = 100;
  // Following the master in all three ways makes the page refer to the master's background and
  // objects. The second slide has no such flags, so it names its own background and the blank
  // page.
  Slide& first = d.AddSlide(
      256, Slide::kFollowMasterObjects | Slide::kFollowMasterBackground | Slide::kFollowMasterScheme);
  Shape* title = first.GetShapes().Add(MakeShape(10, 1, {576, 576, 1152, 864}));
  title->SetTextBox(std::make_unique<TextBox>(u"Tom & \"Jerry\"", 0, 0));
  Shape* built = first.GetShapes().Add(MakeShape(11, 1, {0, 0, 576, 576}));
  // The carriage return splits the text into two paragraphs, matching the paragraph count set
  // below. Each paragraph becomes an instance of its own, next to one for the shape's back.
  built->SetTextBox(std::make_unique<TextBox>(u"one\rtwo", 1, 0));
  auto effect = std::make_unique<Animation>();
  effect->buildType = 2;
  // The paragraphs are expected at the orders after this one, 4 and 5.
  effect->order = 3;
  effect->flags = 0x4000;
  built->SetAnimation(std::move(effect));
  built->SetParagraphCount(2);
  built->SetBackgroundWithText(true);
  auto group = std::make_unique<GroupShape>(12, Shape::kGroupFlag | Shape::kHasAnchorFlag, 0);
  group->SetBoundsFromChildAnchor(0, 0, 100, 100);
  // Child 13 must not turn up in the page's instance list; only the group's own id 12 does.
  group->GetChildren()->Add(MakeShape(13, 1, {0, 0, 50, 50}));
  first.GetShapes().Add(std::move(group));

  Slide& second = d.AddSlide(257);
  // The background flag keeps this shape out of the page's instances, where only shape 21 is
  // expected.
  second.GetShapes().Add(MakeShape(20, 1, {0, 0, 10, 10}, Shape::kBackgroundFlag));
  second.GetShapes().Add(MakeShape(21, 1, {0, 0, 720, 720}));
  Slide& hidden = d.AddSlide(258);
  hidden.SetTransition(Transition(kHiddenSlide));
  hidden.GetShapes().Add(MakeShape(30, 1, {0, 0, 10, 10}));

  const std::string text = d.Create();
  XMLDocument doc;
  ASSERT_EQ(doc.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS) << text;
  const XMLElement* package = doc.FirstChildElement("lesson-package");
  ASSERT_TRUE(package);
  const XMLElement* lesson = package->FirstChildElement("lesson");
  EXPECT_EQ(Value(lesson, "bgrScaleX", "property"), "0.5");
  EXPECT_EQ(Value(lesson, "bgrScaleY", "property"), "0.25");
  EXPECT_EQ(Value(lesson, "startID", "property"), "99");

  const auto pages = Children(lesson->FirstChildElement("pages"), "page");
  // ASSERT, because the lines below index both pages.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_STREQ(pages[0]->Attribute("local-ref"), "master_slide_backgr_ref_007");
  EXPECT_STREQ(pages[0]->Attribute("local-ref2"), "master_slide_obj_ref_007");
  EXPECT_STREQ(pages[1]->Attribute("local-ref"), "slide_backgr_ref_257");
  EXPECT_STREQ(pages[1]->Attribute("local-ref2"), "blank_ref");
  // Escaped in the file, read back as written on the slide.
  EXPECT_NE(text.find(">Tom &amp; &quot;Jerry&quot;</attribute>"), std::string::npos);
  EXPECT_EQ(Value(pages[0], "caption"), "Tom & \"Jerry\"");
  // Page numbers and thumbnails count from 0, so the second slide is page 1 with thumbnail 001.
  EXPECT_EQ(Value(pages[1], "pagenum"), "1");
  EXPECT_EQ(Value(pages[1]->FirstChildElement("notes"), "caption"),
            "No%20notes%20attached%20to%20this%20slide");
  EXPECT_EQ(Value(pages[1]->FirstChildElement("thumbnail"), "filename"), "thumbnail_slide_001.swf");

  auto instances = [](const XMLElement* page) {
    std::vector<std::string> names;
    const XMLElement* list =
        page->FirstChildElement("layers")->FirstChildElement("layer")->FirstChildElement("instances");
    for (const XMLElement* i : Children(list, "instance")) names.push_back(i->Attribute("local-ref"));
    return names;
  };
  EXPECT_EQ(instances(pages[0]), (std::vector<std::string>{"0000000010", "0000000011_back", "0000000011_0000",
                                                           "0000000011_0001", "0000000012"}));
  EXPECT_EQ(instances(pages[1]), (std::vector<std::string>{"0000000021"}));

  // The title: index 0, depth 0; the paragraph pieces take further depths
  // from the slide's counter; the group is one instance.
  const XMLElement* list =
      pages[0]->FirstChildElement("layers")->FirstChildElement("layer")->FirstChildElement("instances");
  const auto all = Children(list, "instance");
  EXPECT_EQ(Value(all[0], "depth"), "0");
  EXPECT_EQ(Value(all[0], "x"), "40.000000");  // 576 units = 80 pixels, x scale 0.5
  // The same 80 pixels as for x, times the y scale of 0.25.
  EXPECT_EQ(Value(all[0], "y"), "20.000000");
  EXPECT_EQ(Value(all[0]->FirstChildElement("parameters")->FirstChildElement("parameter"), "value"),
            "Tom & \"Jerry\"");
  EXPECT_EQ(Value(all[1], "depth"), "1");
  EXPECT_EQ(Value(all[2], "depth"), "2");
  EXPECT_EQ(Value(all[3], "depth"), "3");
  EXPECT_EQ(Value(all[2]->FirstChildElement("animation"), "order"), "4");
  EXPECT_EQ(Value(all[3]->FirstChildElement("animation"), "order"), "5");
  EXPECT_EQ(Value(all[4], "depth"), "4");

  const XMLElement* templ = package->FirstChildElement("template");
  std::vector<std::string> ids;
  for (const XMLElement* page : Children(templ->FirstChildElement("pages"), "page"))
    ids.push_back(page->Attribute("local-id"));
  // The template defines the pages that the listed slides refer to, in order of first use. The
  // hidden slide adds no entry of its own.
  EXPECT_EQ(ids, (std::vector<std::string>{"master_slide_backgr_ref_007", "master_slide_obj_ref_007",
                                           "slide_backgr_ref_257", "blank_ref"}));

  std::vector<std::string> elements;
  for (const XMLElement* e : Children(package->FirstChildElement("elements"), "element")) {
    elements.push_back(std::string(e->Attribute("local-id")) + " " + Value(e, "caption") + " " +
                       Value(e->FirstChildElement("file"), "filename"));
  }
  // Only the pieces of the paragraph build are listed as elements here, each with the shape's id
  // as caption. The title and the group have no element entry, but their movies are named in the
  // records checked below.
  EXPECT_EQ(elements, (std::vector<std::string>{"0000000011_back 11 shape_256_90000011_back.swf",
                                                "0000000011_0000 11 shape_256_90000011_0000.swf",
                                                "0000000011_0001 11 shape_256_90000011_0001.swf"}));

  const SlideLessonRecords& r = d.records.Of(first);
  ASSERT_TRUE(r.Find("mb_00000007"));
  EXPECT_EQ(r.Find("mb_00000007")->elementFile, "master_slide_background_007.swf");
  EXPECT_EQ(r.Find("mo_00000007")->depth, 2);
  EXPECT_EQ(r.Find("0000000010")->elementFile, "shape_256_22500010.swf");
  EXPECT_EQ(r.Find("0000000012")->elementFile, "shape_256_00000012.swf");
  EXPECT_EQ(r.Find("0000000011_0001")->elementFile, "shape_256_90000011_0001.swf");
  EXPECT_TRUE(r.Find("0000000011_0001")->range);
  // Shape 11 is the only one with a build, and its back and two paragraphs account for the three
  // copies.
  EXPECT_EQ(r.Animations().size(), 3u);
  // Record names of page backgrounds carry the id in hexadecimal, file names in decimal: slide 257
  // is 101 in the record and 257 in the file. Master 7 looks the same in both.
  EXPECT_EQ(d.records.Of(second).Find("sb_00000101")->elementFile, "slide_background_257.swf");
  // Find returns null for a slide that the pass left out.
  EXPECT_EQ(d.records.Find(hidden), nullptr);
  EXPECT_TRUE(first.HasAnimations());
}

// Without the test setting the file is removed after the pass; when every
// slide is hidden, every slide is listed.
TEST(LessonWriter, AllHiddenSlidesAreListedAndTheFileIsRemoved) {
  Deck d;
  d.records.keepLessonFile = false;
  for (int32_t id : {256, 257}) {
    Slide& s = d.AddSlide(id);
    s.SetTransition(Transition(kHiddenSlide));
    // The shape takes the slide's id, so the record names looked up below are that id padded to
    // ten digits.
    s.GetShapes().Add(MakeShape(uint32_t(id), 1, {0, 0, 100, 100}));
  }
  EXPECT_TRUE(d.writer.Create());
  EXPECT_FALSE(fs::exists(XMLFenwright::LessonFilePath(d.p)));
  const char* const names[] = {"0000000256", "0000000257"};
  int i = 0;
  for (Slide* s : d.p.slides.Items<Slide>()) {
    const SlideLessonRecords* r = d.records.Find(*s);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Find(names[i++]));
  }
}

// The slide's transition and the template chosen with a title master.
TEST(LessonWriter, TimedTransitionAndTitleMasterBackground) {
  Deck d;
  SlidePersistRef ref;
  // The title master has the same id as the main master. The slide asks for master 7, and the
  // title master's background is expected to win.
  ref.slideId = 7;
  d.p.titleMasters.Add(std::make_unique<MasterSlide>(ref, true, nullptr));
  Slide& s = d.AddSlide(300, Slide::kFollowMasterBackground | Slide::kFollowMasterScheme);
  // The low byte of the type is the direction and the byte above it the transition type, so 0x0305
  // reads back as direction 5 and type 3. The time comes out as the delay.
  s.SetTransition(Transition(0x4000000 | 0x10000 | 0x0305, 3000));
  Slide& click = d.AddSlide(301, Slide::kFollowMasterBackground);
  // Both of those bytes are zero here and no time is given, so the page gets no transition
  // element.
  click.SetTransition(Transition(0x10000));
  XMLDocument doc;
  const std::string text = d.Create();
  ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
  const auto pages =
      Children(doc.RootElement()->FirstChildElement("lesson")->FirstChildElement("pages"), "page");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_STREQ(pages[0]->Attribute("local-ref"), "title_slide_backgr_ref_007");
  const XMLElement* t = pages[0]->FirstChildElement("transition");
  ASSERT_TRUE(t);
  EXPECT_EQ(Value(t, "type"), "3");
  EXPECT_EQ(Value(t, "direction"), "5");
  EXPECT_EQ(Value(t, "delay"), "3000");
  EXPECT_EQ(Value(t, "advanceType"), "1");
  EXPECT_FALSE(pages[1]->FirstChildElement("transition"));
  // Master background without master scheme: the slide's own background.
  EXPECT_STREQ(pages[1]->Attribute("local-ref"), "slide_backgr_ref_301");
  EXPECT_TRUE(d.records.Of(s).Find("tb_00000007"));
  // The background is the only record: the slide has no shapes and does not follow the master's
  // objects.
  EXPECT_EQ(d.records.Of(s).Instances().size(), 1u);
}

// Writing a page prepares its builds first: builds that share an order get
// orders of their own (the one lowest in the display list first, whatever
// the depth counters its element movie left), a build after a paragraph
// build moves past its paragraphs, and the slide's timing tag makes
// on-click builds timed. The instances' build copies carry it.
TEST(LessonWriter, PageSpreadsSharedOrdersAndAppliesTheTimingTag) {
  Deck d;
  Slide& s = d.AddSlide(300);
  // Depth counters as element movies leave them: all alike, or the other
  // way round from the stacking.
  auto build = [&](uint32_t id, uint16_t order, uint16_t depth) {
    auto shape = MakeShape(id, 1, {100, 100, 400, 300});
    auto a = std::make_unique<Animation>();
    a->order = order, a->buildType = 1, a->effect = 12;
    shape->SetAnimation(std::move(a));
    shape->SetDepth(depth);
    return s.GetShapes().Add(std::move(shape));
  };
  // Both shapes ask for order 1. Sorting by depth would put the front shape, with 5, before the
  // back one, with 9; the place in the shape list must decide instead. Once the front shape has
  // moved to 2, the third build has to give way and becomes 3.
  Shape* back = build(10, 1, 9);
  Shape* front = build(11, 1, 5);
  Shape* after = build(12, 2, 2);
  d.Create();
  EXPECT_EQ(back->GetAnimation()->order, 1);
  EXPECT_EQ(front->GetAnimation()->order, 2);
  EXPECT_EQ(after->GetAnimation()->order, 3);
  std::vector<uint16_t> orders;
  for (const auto& copy : d.records.Of(s).Animations()) orders.push_back(copy->order);
  // Sorted so that the check does not depend on the sequence in which the copies were recorded.
  std::sort(orders.begin(), orders.end());
  EXPECT_EQ(orders, (std::vector<uint16_t>{1, 2, 3}));

  Deck timed;
  Slide& t = timed.AddSlide(301);
  auto tag = std::make_unique<Tag>();
  tag->SetName("_QVSLPTMG_");
  // The slide has one build, which takes the first figure: 1.5 seconds become a delay of 1500
  // milliseconds.
  tag->SetValue("1.5|4");
  t.GetTags().push_back(std::move(tag));
  auto shape = MakeShape(20, 1, {100, 100, 400, 300});
  auto a = std::make_unique<Animation>();
  a->order = 1, a->buildType = 1, a->effect = 12;
  shape->SetAnimation(std::move(a));
  Shape* clicked = t.GetShapes().Add(std::move(shape));
  timed.Create();
  EXPECT_EQ(clicked->GetAnimation()->delay, 1500u);
  EXPECT_EQ(clicked->GetAnimation()->tagTimed, 1u);
  // Checked on the recorded copy as well as on the shape, since a copy taken before the tag was
  // applied would still hold the on-click build.
  ASSERT_EQ(timed.records.Of(t).Animations().size(), 1u);
  EXPECT_EQ(timed.records.Of(t).Animations()[0]->tagTimed, 1u);
  EXPECT_NE(timed.records.Of(t).Animations()[0]->flags & 0x4, 0u);
}

// A rectangle turned a quarter is placed at its turned corner; flips turn
// the written rotation.
TEST(LessonWriter, TurnedAndFlippedShapesArePlacedAtTheTurnedCorner) {
  struct Case {
    uint32_t flags;
    const char* rotate;
  };
  // One flip reverses the sign of the rotation, and a second flip turns it back.
  const Case cases[] = {{0, "90.000000"},
                        {Shape::kFlipHorizontalFlag, "-90.000000"},
                        {Shape::kFlipHorizontalFlag | Shape::kFlipVerticalFlag, "90.000000"}};
  for (const Case& c : cases) {
    Deck d;
    Slide& s = d.AddSlide(256);
    Shape* shape = s.GetShapes().Add(MakeShape(5, 1, {0, 0, 2000, 1000}, c.flags));
    // The rotation is a fixed-point number with the whole degrees in the upper 16 bits.
    shape->SetProperty(Shape::kRotationProperty, 90u << 16);
    XMLDocument doc;
    const std::string text = d.Create();
    ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    const XMLElement* instance = doc.RootElement()
                                     ->FirstChildElement("lesson")
                                     ->FirstChildElement("pages")
                                     ->FirstChildElement("page")
                                     ->FirstChildElement("layers")
                                     ->FirstChildElement("layer")
                                     ->FirstChildElement("instances")
                                     ->FirstChildElement("instance");
    ASSERT_TRUE(instance);
    // The rectangle is 2000 by 1000 around the centre (1000, 500). After a quarter turn it is 1000
    // wide and 2000 high around the same centre, so its top left corner lies at (500, -500). The
    // factor is 80 pixels per 576 units, which puts x at 69.44444. The corner is the same for each
    // flip case; only the written rotation differs.
    EXPECT_EQ(Value(instance, "x"), XMLFenwright::FormatDoubleAttribute(500 * 0.1388888888888889));
    EXPECT_EQ(Value(instance, "y"), XMLFenwright::FormatDoubleAttribute(-500 * 0.1388888888888889));
    EXPECT_EQ(Value(instance, "rotate"), c.rotate);
  }
}

// Identical element movies: the first recorded stays, the instances that
// named the other now name it, and the other is deleted. Equal size with
// other bytes, the same file twice and a file that vanished all stay.
TEST(LessonCleanUp, KeepsOneFileOfIdenticalElementMovies) {
  Deck d;
  Slide& s = d.AddSlide(256);
  for (uint32_t id : {1, 2, 3, 4}) s.GetShapes().Add(MakeShape(id, 1, {0, 0, 100, 100}));
  // shapes 1 and 2 write the same bytes, 3 the same size with other bytes.
  d.Write("shape_256_00000001.swf", "FWS-same");
  d.Write("shape_256_00000002.swf", "FWS-same");
  d.Write("shape_256_00000003.swf", "FWS-diff");
  d.Write("shape_256_00000004.swf", "FWS-gone");
  d.Create();
  XMLCleanUp& cleanUp = d.records.CleanUp();
  cleanUp.AddFileElement(d.p, "again", "shape_256_00000001.swf");
  cleanUp.AddFileElement(d.p, "missing", "no_such_file.swf");
  cleanUp.AddFileElement(d.p, "outside", "../shape_256_00000001.swf");
  // Create records the four movies and "again" adds a fifth entry for a file already listed. The
  // missing file and the path that leaves the export folder are turned away.
  EXPECT_EQ(cleanUp.Files().Count(), 5);
  fs::remove(d.folder + "/shape_256_00000004.swf");  // vanished before the comparison

  cleanUp.ProcessFileList(d.p);
  // After the comparison the list holds only the files marked as duplicates, each with the name of
  // the file that replaces it. The second entry for movie 1 is not marked, which would have had
  // the file deleted as a copy of itself.
  ASSERT_EQ(cleanUp.Files().Count(), 1);
  // The cast is there because GetFirst cannot be called on a const list; the test only reads
  // through it.
  const FileElement* marked = static_cast<const FileElement*>(const_cast<List&>(cleanUp.Files()).GetFirst());
  EXPECT_EQ(marked->GetPath(), "shape_256_00000002.swf");
  ASSERT_TRUE(marked->GetDuplicate());
  EXPECT_EQ(*marked->GetDuplicate(), "shape_256_00000001.swf");

  // Has to follow ProcessFileList, whose marks say which file goes and which name the records take
  // over.
  cleanUp.RemoveDuplicateFiles(d.p, d.records);
  const SlideLessonRecords& r = d.records.Of(s);
  EXPECT_EQ(r.Find("0000000001")->elementFile, "shape_256_00000001.swf");
  EXPECT_EQ(r.Find("0000000002")->elementFile, "shape_256_00000001.swf");
  EXPECT_EQ(r.Find("0000000003")->elementFile, "shape_256_00000003.swf");
  EXPECT_TRUE(fs::exists(d.folder + "/shape_256_00000001.swf"));
  EXPECT_FALSE(fs::exists(d.folder + "/shape_256_00000002.swf"));
  EXPECT_TRUE(fs::exists(d.folder + "/shape_256_00000003.swf"));
}

TEST(LessonCleanUp, ComparesWholeFiles) {
  const std::string a = fw_test::ScratchPath("a"), b = fw_test::ScratchPath("b");
  std::string big(200000, 'x');
  std::ofstream(a, std::ios::binary) << big;
  // Both files have the same size and differ in one byte far from the start, so neither a size
  // check nor a comparison of just the first part would notice.
  big[150000] = 'y';
  std::ofstream(b, std::ios::binary) << big;
  EXPECT_FALSE(XMLCleanUp::SameContent(a, b));
  // A file does not count as a duplicate of itself, which keeps the clean-up from deleting the
  // only copy. A file that cannot be opened matches nothing either.
  EXPECT_FALSE(XMLCleanUp::SameContent(a, a));
  EXPECT_FALSE(XMLCleanUp::SameContent(a, fw_test::ScratchPath("none")));
  big[150000] = 'x';
  std::ofstream(b, std::ios::binary | std::ios::trunc) << big;
  EXPECT_TRUE(XMLCleanUp::SameContent(a, b));
}

}  // namespace
