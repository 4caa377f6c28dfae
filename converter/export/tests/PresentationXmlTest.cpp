/*
 * Exercises PresentationXmlWriter, which turns a presentation into presentation.xml and
 * slide_N.xml files. A Deck holds a presentation built in memory with its settings and folders; a
 * test first adds slides, fixtures and movie files to it, then calls Deck::Write or
 * WriteSlideDescription, then reads the output back. Load parses a file for checks on its
 * elements, while ReadFile gives the raw text for checks on what parsing hides, such as CDATA,
 * comments and the order of attributes. The last test makes real title movies, with a fixed text
 * measurer registered for the time of the run.
 */
#include "converter/export/PresentationXml.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "converter/export/TopicTitleMovies.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/StaticTextExport.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfShapeRecords.h"
#include "converter/text/SharedFonts.h"
#include "converter/timeline/FrameSequenceBuilder.h"
#include "converter/swf/SwfMovie.h"
#include "converter/timeline/InstanceInfo.h"
#include "converter/timeline/TimelineFrame.h"
#include "platform/fs/tests/TestScratch.h"
#include "platform/testing/TestSupport.h"
#include "shared/TextConversion.h"

namespace {

namespace fs = std::filesystem;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// A file that cannot be opened reads as an empty string, so a check that some text is absent
// proves nothing unless the file is also known to exist.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the parent folders first, because an ofstream does not create them. The temporary stream
// closes at the end of the statement, so the bytes are on disk before the writer under test looks
// for them.
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A movie of the given number of frames.
void WriteMovie(const std::string& path, int frames) {
  SwfMovie movie;
  // Each show-frame tag ends one frame, so the number of tags is the frame count that the
  // totalFrames checks expect.
  for (int i = 0; i < frames; ++i) movie.AddTag(std::make_unique<SwfShowFrame>());
  // A failed ASSERT leaves only this helper; the calling test goes on and then fails on its own
  // checks.
  ASSERT_TRUE(movie.Save(path, 100, 100));
}

// The text type tells titles from notes: AddSlide passes 0 for a slide's title, and the notes page
// of the timeline test passes 2.
std::unique_ptr<Shape> TextShape(uint32_t id, const std::u16string& text, int32_t textType) {
  auto s = std::make_unique<Shape>(id, Shape::kHasAnchorFlag, 1);
  s->SetPropertyTable(std::make_unique<HashTable>());
  s->SetTextBox(std::make_unique<TextBox>(text, textType, 0));
  return s;
}

// A presentation "deck.ppt" in the test's scratch folder, exporting into
// its "out" folder.
struct Deck {
  // Must stay declared before the output path, which is initialized from it.
  std::string folder = fw_test::ScratchFolder().string();
  std::string out = folder + "/out";
  Presentation p;
  PresentationXmlSettings settings;

  explicit Deck(const std::string& fileName = "deck.ppt") {
    fs::create_directories(out);
    // Only the name matters, no such file is written. The writer takes the fallback title from it,
    // and the assets folder of interactions is named after it.
    p.SetFileName(Utf8ToWide(folder + "/" + fileName));
    p.SetExportFolder(Utf8ToWide(out));
    p.fontMovieName = "fm01";
    settings.pptVersion = u"11";
    // The blank and the dot are there to show percent-encoding in the output.
    settings.logo = u"my logo.png";
    settings.bgColor = u"#102030";
    settings.headshot = u"me.jpg";
    settings.headshotText = u"Hi there";
    settings.workingFolder = folder + "/work";
  }
  // Adds a slide at the end of the presentation, which owns it; the returned reference is used by
  // tests even after further slides are added. The slide id doubles as the id of the title shape,
  // and an empty title adds no shape at all.
  Slide& AddSlide(int32_t id, const std::u16string& title, bool hidden = false) {
    SlidePersistRef ref;
    ref.slideId = id;
    Slide& s = *p.slides.Add(std::make_unique<NormalSlide>(ref, p.slides.Count(), nullptr));
    if (!title.empty()) s.GetShapes().Add(TextShape(uint32_t(id), title, 0));
    if (hidden) {
      // The transition is made from no record data, so its type has to be set by hand.
      auto t = std::make_unique<SlideTransition>(std::span<const uint8_t>());
      t->transitionType = SlideTransition::kHidden;
      s.SetTransition(std::move(t));
    }
    return s;
  }
  // Copies the fixture beside the deck under the one name the tests use for it, whatever the
  // fixture itself is called. Call it before Write, which reads the titles. Overwriting lets a
  // scratch folder that already holds such a file be used again.
  void UseSeminar(const std::string& fixture) {
    fs::copy_file(std::string(FW_TEST_DATA_DIR) + "/" + fixture, folder + "/SeminarTitles.xml",
                  fs::copy_options::overwrite_existing);
  }
  // Builds a new writer for each call, so one Deck can be written several times with changed
  // settings. Without a maker the topics get no title movies.
  bool Write(TitleMovieMaker maker = nullptr) {
    PresentationXmlWriter writer(p, settings);
    writer.SetTitleMovieMaker(std::move(maker));
    return writer.Write();
  }
  // Parses the file (which must be well-formed) and checks it with xmllint
  // (a test that loads one starts with FW_NEED_TOOL for it).
  XMLElement* Load(XMLDocument& doc, const std::string& name) {
    const std::string path = out + "/" + name;
    EXPECT_EQ(doc.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS) << name;
    // The quotes keep a path with blanks in one piece for the shell, and xmllint returns 0 only
    // for a file it accepts.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()), 0) << name;
    // The element belongs to the caller's document and is valid only as long as that lives. After
    // a failed parse it is null, which Attr and Children accept.
    return doc.RootElement();
  }
};

// Returns a marker for a missing element or attribute, so that a test can tell a missing attribute
// from an empty one.
std::string Attr(const XMLElement* e, const char* name) {
  const char* v = e ? e->Attribute(name) : nullptr;
  return v ? v : "<none>";
}

// A null name matches elements of every name. Text and comments between them are passed over, so
// the size of the result counts elements only.
std::vector<const XMLElement*> Children(const XMLElement* e, const char* name = nullptr) {
  std::vector<const XMLElement*> out;
  for (const XMLElement* c = e ? e->FirstChildElement(name) : nullptr; c; c = c->NextSiblingElement(name))
    out.push_back(c);
  return out;
}

// A missing element and an empty one both read as an empty string; a test that must tell them
// apart checks the pointer itself. CDATA counts as text.
std::string Text(const XMLElement* e) { return e && e->GetText() ? e->GetText() : ""; }

TEST(PresentationXml, WithoutSeminarTitlesListsVisibleSlides) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  // Neither the line feed nor the carriage return of the file name may reach the title, which must
  // read LineBreak.
  Deck d("Line\nBreak\r.ppt");
  d.AddSlide(256, u"First");
  d.AddSlide(257, u"Second", true);
  d.AddSlide(258, u"Third");
  ASSERT_TRUE(d.Write());

  const std::string raw = ReadFile(d.out + "/presentation.xml");
  // Searching backwards from position 0 can match only there, so this is a test for the start of
  // the file. The DOCTYPE stands inside a comment, and the root element follows on the next line.
  EXPECT_EQ(raw.rfind("<!--DOCTYPE presentation SYSTEM \"presentation.dtd\"-->\n<presentation>", 0), 0u)
      << raw;
  EXPECT_NE(raw.find("<title><![CDATA[LineBreak]]></title>"), std::string::npos) << raw;
  XMLDocument doc;
  XMLElement* root = d.Load(doc, "presentation.xml");
  ASSERT_TRUE(root);
  std::vector<std::string> order;
  for (const XMLElement* e : Children(root)) order.push_back(e->Name());
  // Comparing the whole list fixes the order of the elements as well as their presence, so an
  // element that is added, dropped or moved fails here.
  EXPECT_EQ(order, (std::vector<std::string>{"version", "title", "courseTitle", "fonts", "logo", "colors",
                                             "headshot", "windowMode", "rules", "playlist", "links", "topics",
                                             "slides"}));
  EXPECT_EQ(Attr(root->FirstChildElement("version"), "ppt"), "11");
  EXPECT_EQ(Text(root->FirstChildElement("version")), "4.7.1.326");
  EXPECT_EQ(Text(root->FirstChildElement("courseTitle")), "LineBreak");
  EXPECT_EQ(Attr(root->FirstChildElement("fonts"), "fileName"), "fonts/fm01.swf");
  // The encoding goes further than a URL needs: the blank becomes %20 and the dot %2E. The font
  // path and the colour around it are written unencoded.
  EXPECT_EQ(Attr(root->FirstChildElement("logo"), "fileName"), "my%20logo%2Epng");
  EXPECT_EQ(Attr(root->FirstChildElement("colors"), "bgcolor"), "#102030");
  EXPECT_EQ(Attr(root->FirstChildElement("windowMode"), "type"), "%windowMode%");
  const XMLElement* headshot = root->FirstChildElement("headshot");
  EXPECT_EQ(Attr(headshot, "id"), "hs0");
  EXPECT_EQ(Attr(headshot->FirstChildElement("headshotinfo")->FirstChildElement("img"), "url"), "me%2Ejpg");
  EXPECT_EQ(Text(headshot->FirstChildElement("headshotinfo")->FirstChildElement("text")), "Hi%20there");
  for (const char* empty : {"rules", "playlist", "links", "topics"})
    EXPECT_EQ(root->FirstChildElement(empty)->FirstChild(), nullptr) << empty;

  // The hidden second slide is skipped: the third becomes s2 / slide_2.xml.
  auto slides = Children(root->FirstChildElement("slides"), "slide");
  ASSERT_EQ(slides.size(), 2u);
  EXPECT_EQ(Attr(slides[1], "id"), "s2");
  EXPECT_EQ(Attr(slides[1], "fileName"), "slide_2.xml");
  EXPECT_EQ(Attr(slides[1], "required"), "true");
  // The number before the title is the place among the listed slides, not the place in the deck,
  // where this slide is third.
  EXPECT_EQ(Text(slides[1]->FirstChildElement("title")), "2. Third");
  EXPECT_TRUE(fs::exists(d.out + "/slide_1.xml"));
  EXPECT_FALSE(fs::exists(d.out + "/slide_3.xml"));
  XMLDocument second;
  XMLElement* slide = d.Load(second, "slide_2.xml");
  EXPECT_EQ(Attr(slide, "id"), "s2");
  EXPECT_EQ(ReadFile(d.out + "/slide_2.xml").rfind("<!--DOCTYPE slide SYSTEM \"slide.dtd\"-->", 0), 0u);
  // No notes page: the default text, percent-encoded.
  EXPECT_EQ(Text(slide->FirstChildElement("notes")), "No%20notes%20attached%20to%20this%20slide");
}

TEST(PresentationXml, HiddenHeadshotAndSlideRules) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  {
    // Every slide hidden: all are listed.
    Deck d;
    // With the headshot switched off the element is still written, but without id and content.
    d.settings.headshotShown = false;
    d.AddSlide(256, u"A", true);
    d.AddSlide(257, u"B", true);
    ASSERT_TRUE(d.Write());
    XMLDocument doc;
    XMLElement* root = d.Load(doc, "presentation.xml");
    EXPECT_EQ(Children(root->FirstChildElement("slides")).size(), 2u);
    EXPECT_EQ(Attr(root->FirstChildElement("headshot"), "id"), "<none>");
    EXPECT_EQ(root->FirstChildElement("headshot")->FirstChild(), nullptr);
  }
  {
    // No slides: no slides element; no headshot settings: no headshotinfo.
    Deck d;
    // Both must be empty for headshotinfo to go; the headshot element keeps its id, unlike when it
    // is switched off.
    d.settings.headshot.clear();
    d.settings.headshotText.clear();
    ASSERT_TRUE(d.Write());
    XMLDocument doc;
    XMLElement* root = d.Load(doc, "presentation.xml");
    EXPECT_EQ(root->FirstChildElement("slides"), nullptr);
    EXPECT_EQ(Attr(root->FirstChildElement("headshot"), "id"), "hs0");
    EXPECT_EQ(root->FirstChildElement("headshot")->FirstChild(), nullptr);
  }
}

TEST(PresentationXml, SeminarTitlesGiveTopicsRulesPlaylistLinksAndPassFail) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  Deck d;
  auto link = std::make_unique<Hyperlink>();
  // The link id gives the id k4 in the output, the letter k followed by the number.
  link->SetLinkId(4);
  link->SetAddress(u"http://example.com/a b");
  link->SetFriendlyName(u"Tip");
  d.p.hyperlinks.Add(std::move(link));
  d.AddSlide(256, u"One");
  Slide& quiz = d.AddSlide(257, u"Two");
  auto holder = std::make_unique<InstanceInfo>(SwfRect{});
  // The holder name in the output is this name with an h in front, hquiz.
  holder->name = "quiz";
  holder->elementFile = "exobj_001.swf";
  InstanceInfo* h = AddInstance(quiz, std::move(holder));
  auto interaction = std::make_unique<InteractiveObjectInfo>();
  // This configuration names no data file, so it must come out unchanged as the text of the smart
  // object.
  interaction->name = u"<XML><config a='1'/></XML>";
  AddMedia(quiz, std::move(interaction), h);
  d.UseSeminar("SeminarTitles-full.xml");
  ASSERT_TRUE(d.Write());

  const std::string raw = ReadFile(d.out + "/presentation.xml");
  EXPECT_NE(raw.find("<playlist id=\"pl1\" name=\"Background\" repeat=\"true\" volume=\"40\"/>"),
            std::string::npos)
      << raw;
  XMLDocument doc;
  XMLElement* root = d.Load(doc, "presentation.xml");
  // A course title from SeminarTitles.xml is percent-encoded, while the one taken from the file
  // name in the first test is plain text.
  EXPECT_EQ(Text(root->FirstChildElement("courseTitle")), "Course%20One");
  // Rules are copied as they are, comment and CDATA included.
  EXPECT_NE(raw.find("<rule id=\"r1\" kind=\"sequence\"><![CDATA[keep]]></rule>"), std::string::npos);
  EXPECT_NE(raw.find("<!-- copied too -->"), std::string::npos);
  auto l = Children(root->FirstChildElement("links"));
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(Attr(l[0], "id"), "k4");
  // Colon, slash, dot and blank are all encoded, here as %3A, %2F, %2E and %20.
  EXPECT_EQ(Attr(l[0], "url"), "http%3A%2F%2Fexample%2Ecom%2Fa%20b");
  EXPECT_EQ(Attr(l[0], "target"), "<none>");
  EXPECT_EQ(Attr(l[0], "tip"), "Tip");
  // With SeminarTitles.xml the slides element stays empty.
  EXPECT_EQ(root->FirstChildElement("slides")->FirstChild(), nullptr);

  auto topics = Children(root->FirstChildElement("topics"));
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(Attr(topics[0], "id"), "t1");
  EXPECT_EQ(Attr(topics[0], "hidden"), "false");
  EXPECT_EQ(Attr(topics[0], "tocSWF"), "<none>");  // no title movies without a maker
  // The Cyrillic letter U+0416 is the two bytes D0 96 in UTF-8, and each is encoded by itself.
  EXPECT_EQ(Text(topics[0]->FirstChildElement("title")), "Intro%20%D0%96");
  EXPECT_EQ(Attr(topics[1], "hidden"), "TRUE");
  EXPECT_EQ(Text(topics[1]->FirstChildElement("title")), "");
  auto entries = Children(topics[0]->FirstChildElement("slides"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(Attr(entries[1], "id"), "s2");
  EXPECT_EQ(Attr(entries[1], "fileName"), "slide_2.xml");
  EXPECT_EQ(Attr(entries[1], "required"), "false");
  auto smart = Children(entries[1]->FirstChildElement("smartObjects"));
  ASSERT_EQ(smart.size(), 2u);
  // In presentation.xml the id carries the slide too, so002_000 under entry s2; slide_2.xml calls
  // its first object just so000.
  EXPECT_NE(raw.find("<smartObject id=\"so002_000\" type=\"quiz\" required=\"true\" scored=\"true\" "
                     "visitreporting=\"false\" interactions=\"3\">"),
            std::string::npos);
  EXPECT_EQ(Text(smart[0]->FirstChildElement("masteryScore")), "80");
  EXPECT_EQ(Text(smart[0]->FirstChildElement("weight")), "2");
  EXPECT_EQ(Attr(smart[1], "passSlideIndex"), "<none>");
  // The hidden topic's entries are listed and keep counting.
  auto hiddenEntries = Children(topics[1]->FirstChildElement("slides"));
  ASSERT_EQ(hiddenEntries.size(), 1u);
  EXPECT_EQ(Attr(hiddenEntries[0], "id"), "s3");
  EXPECT_EQ(Attr(hiddenEntries[0], "fileName"), "slide_.xml");

  // Page 2 has two entries: the later one's pass and fail values win, an
  // empty fail index reads -1.
  XMLDocument slideDoc;
  XMLElement* slide = d.Load(slideDoc, "slide_2.xml");
  const XMLElement* so = slide->FirstChildElement("smartObjects")->FirstChildElement("smart");
  ASSERT_TRUE(so);
  EXPECT_EQ(Attr(so, "id"), "so000");
  EXPECT_EQ(Attr(so, "holderName"), "hquiz");
  EXPECT_EQ(Attr(so, "passSlideIndex"), "5");
  EXPECT_EQ(Attr(so, "failSlideIndex"), "-1");
  EXPECT_EQ(Text(so), "<XML><config a='1'/></XML>");
  XMLDocument firstDoc;
  // Loaded only for the checks that Load itself makes, parsing and xmllint.
  d.Load(firstDoc, "slide_1.xml");
}

TEST(PresentationXml, SeminarWithoutPartsReadsThemAsEmpty) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  Deck d;
  d.AddSlide(256, u"One");
  d.UseSeminar("SeminarTitles-bare.xml");
  ASSERT_TRUE(d.Write());
  XMLDocument doc;
  XMLElement* root = d.Load(doc, "presentation.xml");
  // Without a course title in the fixture the deck's file name is used, with the extension taken
  // off.
  EXPECT_EQ(Text(root->FirstChildElement("courseTitle")), "deck");
  for (const char* empty : {"rules", "playlist", "links", "topics", "slides"})
    EXPECT_EQ(root->FirstChildElement(empty)->FirstChild(), nullptr) << empty;
  // The slide's own file is written even though the slides element above stays empty.
  EXPECT_TRUE(fs::exists(d.out + "/slide_1.xml"));
}

TEST(PresentationXml, TitleMoviesOnlyForNamesThatNeedThem) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  std::vector<std::u16string> asked;
  // Notes each name it is asked for and makes a movie for kind 1 only. The file name returned for
  // kind 1 must end up in tocSWF, and the empty string for the other kind must leave tipSWF out.
  auto maker = [&](const std::u16string& name, int kind) {
    asked.push_back(name);
    return kind == 1 ? std::string("toc_001.swf") : std::string();
  };
  Deck d;
  d.UseSeminar("SeminarTitles-full.xml");
  // The maker is passed as a copy, so the same one serves again for the second run below. The deck
  // has no slides here; topics and their entries come from the fixture alone.
  ASSERT_TRUE(d.Write(maker));
  XMLDocument doc;
  XMLElement* root = d.Load(doc, "presentation.xml");
  auto topics = Children(root->FirstChildElement("topics"));
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(Attr(topics[0], "tocSWF"), "toc_001.swf");
  EXPECT_EQ(Attr(topics[0], "tipSWF"), "<none>");  // the maker made none
  EXPECT_EQ(Attr(topics[1], "tocSWF"), "<none>");  // hidden topic
  // Hiding a topic spares only its own title movie; the slide entries inside it still get theirs.
  EXPECT_EQ(Attr(topics[1]->FirstChildElement("slides")->FirstChildElement(), "tocSWF"), "toc_001.swf");
  EXPECT_EQ(asked.front(), u"Intro \u0416");

  // Off in the settings, or no name beyond Latin-1: no movies.
  asked.clear();
  d.settings.generateTocShapes = false;
  ASSERT_TRUE(d.Write(maker));
  EXPECT_TRUE(asked.empty());
  XMLDocument latin;
  // Decoded, the first name ends in U+00E9, within Latin-1. The quotes around q are U+201C and
  // U+201D, beyond it, and still ask for no movie. The Cyrillic letter would, but its topic is
  // hidden.
  latin.Parse(
      "<Seminar><Topics><topic name=\"caf%C3%A9\"><slide name=\"%E2%80%9Cq%E2%80%9D\"/></topic>"
      "<topic hidden=\"true\" name=\"%D0%96\"/></Topics></Seminar>");
  EXPECT_FALSE(PresentationXmlWriter::TopicNamesNeedTitleMovies(latin));
}

// The slide file of a slide with a generated timeline: parts, narration,
// objects, media, frames through the parts, masks and notes.
TEST(SlideDescription, TimelinePartsObjectsFramesAndNotes) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  Deck d;
  Slide& s = d.AddSlide(300, u"T");
  s.narrationName = "narr_300";
  // Narration has two parts and the timeline three, so the last part must come out without a
  // naration element.
  s.narrationParts = 2;
  for (int i = 0; i < 3; ++i) {
    auto part = std::make_unique<TimelinePart>();
    // With four frames in each part, frame i of part p is frame 4 * p + i + 1 of the slide,
    // counted from 1.
    for (int f = 0; f < 4; ++f) part->frames.push_back(std::make_unique<TimelineFrame>());
    s.timeline.push_back(MakeExportOwned(std::move(part)));
  }
  // Only the middle part gets a movie and a narration file. Their 7 and 9 frames differ from the 4
  // of the timeline, which shows that totalFrames is read from the files. The slide id is padded
  // to eight digits in the name, the part index to three.
  WriteMovie(d.out + "/slide_00000300_001.swf", 7);
  WriteMovie(d.out + "/narr_300_001.swf", 9);

  auto instance = [&](const std::string& name, const std::string& file, int32_t number) {
    auto info = std::make_unique<InstanceInfo>(SwfRect{});
    info->name = name, info->elementFile = file, info->number = number;
    return AddInstance(s, std::move(info));
  };
  InstanceInfo* picture = instance("pic", "pic.swf", 1);
  picture->mask = true;
  picture->maskX = 0.5, picture->maskY = 1, picture->maskWidth = 20, picture->maskHeight = 30.25;
  // An instance without a movie file must not appear among the objects.
  instance("empty", "", 2);
  // Gives the holder an object of its own, which moves it out of the plain objects and into the
  // independent or external ones.
  auto media = [&](InstanceInfo* holder, int32_t kind, bool loop, std::u16string name = u"") {
    auto o = std::make_unique<InteractiveObjectInfo>();
    o->kind = kind, o->loop = loop, o->name = std::move(name);
    return AddMedia(s, std::move(o), holder);
  };
  InteractiveObjectInfo* sound =
      media(instance("snd", "sound_001.swf", 3), InteractiveObjectInfo::kSound, true);
  InteractiveObjectInfo* video =
      media(instance("vid", "video_001.swf", 4), InteractiveObjectInfo::kVideo, false);
  InteractiveObjectInfo* flash =
      media(instance("fl", "exobj_001.swf", 5), InteractiveObjectInfo::kFlashOrAnimatedPicture, false);
  media(nullptr, InteractiveObjectInfo::kSound, false);  // not placed: skipped

  // Part 0, frame 3: 4 * 0 + 3 + 1 gives f4.
  s.timeline[0]->frames[3]->stop = true;
  TimelineFrame& masked = *s.timeline[1]->frames[1];  // frame 6 of the slide
  auto mask = std::make_unique<MaskEffect>();
  mask->objectNumber = 1, mask->SetName("wipe_left"), mask->durationFrames = 12;
  masked.masks.push_back(std::move(mask));
  // Seen from the masks folder this name leads to the file written into the working folder below.
  // That file exists, so only the check of the name can keep it from being copied.
  auto escaping = std::make_unique<MaskEffect>();
  escaping->objectNumber = 1, escaping->SetName("../escape"), escaping->durationFrames = 1;
  masked.masks.push_back(std::move(escaping));
  s.timeline[2]->frames[0]->objects = {sound, video, flash};  // frame 9
  WriteFile(d.settings.workingFolder + "/masks/wipe_left.swf", "mask");
  WriteFile(d.folder + "/work/escape.swf", "outside");

  SlidePersistRef notesRef;
  auto notes = std::make_unique<Notes>(notesRef, nullptr);
  // Ties the notes to the slide by slide id, not by position.
  notes->SetSlideRef(300);
  notes->GetShapes().Add(TextShape(1, u"Say \u00e9", 2));
  d.p.notes.Add(std::move(notes));

  PresentationXmlWriter writer(d.p, d.settings);
  // The number passed in names the file and the id, slide_4.xml and s4, although this is the
  // deck's first slide.
  ASSERT_TRUE(writer.WriteSlideDescription(s, 4));
  XMLDocument doc;
  XMLElement* root = d.Load(doc, "slide_4.xml");
  ASSERT_TRUE(root);
  EXPECT_EQ(Attr(root, "id"), "s4");
  auto parts = Children(root->FirstChildElement("parts"));
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(Attr(parts[0], "fileName"), "slide_00000300_000.swf");
  EXPECT_EQ(Attr(parts[2], "id"), "p2");
  EXPECT_EQ(Attr(parts[2], "fileName"), "slide_00000300_002.swf");
  EXPECT_EQ(Attr(parts[1], "totalFrames"), "7");
  // A part without a movie file is still listed, with a count of 0, so that the parts keep their
  // numbering.
  EXPECT_EQ(Attr(parts[0], "totalFrames"), "0");  // no movie
  EXPECT_EQ(Attr(parts[1]->FirstChildElement("naration"), "fileName"), "narr_300_001.swf");
  EXPECT_EQ(Attr(parts[1]->FirstChildElement("naration"), "totalFrames"), "9");
  EXPECT_EQ(parts[2]->FirstChildElement("naration"), nullptr);

  // Only instances with a movie and no object of their own.
  const std::string raw = ReadFile(d.out + "/slide_4.xml");
  EXPECT_NE(raw.find("<object id=\"o001\" holderName=\"hpic\" fileName=\"pic.swf\" cropX=\"0.50000000\" "
                     "cropY=\"1.00000000\" cropWidth=\"20.00000000\" cropHeight=\"30.25000000\"/>"),
            std::string::npos)
      << raw;
  EXPECT_EQ(Children(root->FirstChildElement("objects")).size(), 1u);
  // Sounds and videos share one counter, i000 and i001, while Flash objects count separately from
  // e000.
  EXPECT_NE(raw.find("<independent id=\"i000\" holderName=\"hsnd\" fileName=\"sound_001.swf\" loop=\"true\" "
                     "controlType=\"audio\"/>"),
            std::string::npos);
  EXPECT_NE(raw.find("<independent id=\"i001\" holderName=\"hvid\" fileName=\"video_001.swf\" loop=\"false\" "
                     "controlType=\"video\"/>"),
            std::string::npos);
  EXPECT_NE(raw.find("<external id=\"e000\" holderName=\"hfl\" fileName=\"exobj_001.swf\" loop=\"false\"/>"),
            std::string::npos);

  auto frames = Children(root->FirstChildElement("frames"));
  // Of the twelve frames only those that stop, mask or start something are listed.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(Attr(frames[0], "id"), "f4");
  EXPECT_EQ(Attr(frames[0], "stop"), "true");
  EXPECT_EQ(Attr(frames[1], "id"), "f6");
  EXPECT_EQ(Attr(frames[1], "stop"), "<none>");
  EXPECT_NE(raw.find("<mask objectID=\"o001\" name=\"wipe_left\" duration=\"12\"/>"), std::string::npos);
  EXPECT_EQ(Attr(frames[2], "id"), "f9");
  std::vector<std::string> started;
  for (const XMLElement* e : Children(frames[2]))
    started.push_back(std::string(e->Name()) + ":" + Attr(e, "objectID"));
  // The objects start in the order in which the frame holds them, and each refers to the id given
  // to it above.
  EXPECT_EQ(started, (std::vector<std::string>{"independentObject:i000", "independentObject:i001",
                                               "externalObject:e000"}));
  // The mask movie is copied once; a name that leaves the masks folder is not.
  EXPECT_EQ(ReadFile(d.out + "/wipe_left.swf"), "mask");
  EXPECT_FALSE(fs::exists(d.out + "/escape.swf"));
  // Copied under its own name, the escaping mask would land here, one level above the output
  // folder.
  EXPECT_FALSE(fs::exists(d.folder + "/escape.swf"));

  EXPECT_EQ(Text(root->FirstChildElement("notes")), "Say%20%C3%A9");
}

TEST(SlideDescription, PartsFromMovieFilesWithoutTimeline) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  Deck d;
  Slide& one = d.AddSlide(5, u"");
  Slide& two = d.AddSlide(6, u"");
  // A single narration part is looked for without a part number, n5.swf, just like the single
  // movie of the slide.
  one.narrationName = "n5";
  one.narrationParts = 1;
  WriteMovie(d.out + "/slide_00000005.swf", 3);
  WriteMovie(d.out + "/n5.swf", 2);
  // Numbered movies count from 000, and with no timeline the files found decide how many parts
  // there are.
  WriteMovie(d.out + "/slide_00000006_000.swf", 1);
  WriteMovie(d.out + "/slide_00000006_001.swf", 1);
  PresentationXmlWriter writer(d.p, d.settings);
  ASSERT_TRUE(writer.WriteSlideDescription(one, 1));
  ASSERT_TRUE(writer.WriteSlideDescription(two, 2));
  XMLDocument a, b;
  auto partsOne = Children(d.Load(a, "slide_1.xml")->FirstChildElement("parts"));
  ASSERT_EQ(partsOne.size(), 1u);
  EXPECT_EQ(Attr(partsOne[0], "fileName"), "slide_00000005.swf");
  EXPECT_EQ(Attr(partsOne[0], "totalFrames"), "3");
  EXPECT_EQ(Attr(partsOne[0]->FirstChildElement("naration"), "fileName"), "n5.swf");
  auto partsTwo = Children(d.Load(b, "slide_2.xml")->FirstChildElement("parts"));
  ASSERT_EQ(partsTwo.size(), 2u);
  EXPECT_EQ(Attr(partsTwo[1], "fileName"), "slide_00000006_001.swf");
}

// The data file an interaction names is a bare name inside the assets
// folder "<deck>_assets/xoassets"; anything else gives no data.
TEST(SlideDescription, InteractionDataFileStaysInsideItsFolder) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  Deck d;
  WriteFile(d.folder + "/deck_assets/xoassets/quiz.xml", "<q>\u00e9 & 1</q>");
  // Lies one level above the permitted folder and really exists, so an empty result for it means
  // that the name was refused.
  WriteFile(d.folder + "/deck_assets/secret.xml", "secret");
  // Found only below the working folder, which shows that the assets are looked for there as well
  // as beside the deck.
  WriteFile(d.folder + "/work/deck_assets/xoassets/wd.xml", "from wd");
  // Each row pairs a configuration with the text expected for it. The first is percent-encoded and
  // has to be decoded before its file name can be read. Content taken from a data file comes out
  // percent-encoded. A configuration that names no file, or is not XML, comes out as it is, even
  // with the characters that would end a CDATA section.
  struct Row {
    std::u16string configuration;
    std::string data;
  } rows[] = {
      {u"%3CXML%3E%3Cxo-data-ref%20filename%3D%22quiz.xml%22%2F%3E%3C%2FXML%3E",
       "%3Cq%3E%C3%A9%20%26%201%3C%2Fq%3E"},
      {u"<XML><xo-data-ref filename=\"wd.xml\"/></XML>", "from%20wd"},
      {u"<XML><xo-data-ref filename=\"../secret.xml\"/></XML>", ""},
      {Utf8ToWide("<XML><xo-data-ref filename=\"" + d.folder + "/deck_assets/secret.xml\"/></XML>"), ""},
      {u"<XML><xo-data-ref filename=\"none.xml\"/></XML>", ""},
      {u"<XML><other/></XML>", "<XML><other/></XML>"},
      {u"not xml ]]> at all", "not xml ]]> at all"},
  };
  Slide& s = d.AddSlide(9, u"");
  // One interaction for each row, added in order, so that the results can be compared by index.
  for (const Row& r : rows) {
    auto holder = std::make_unique<InstanceInfo>(SwfRect{});
    holder->name = "so";
    holder->elementFile = "exobj.swf";
    auto o = std::make_unique<InteractiveObjectInfo>();
    o->name = r.configuration;
    AddMedia(s, std::move(o), AddInstance(s, std::move(holder)));
  }
  PresentationXmlWriter writer(d.p, d.settings);
  ASSERT_TRUE(writer.WriteSlideDescription(s, 1));
  XMLDocument doc;
  auto smart = Children(d.Load(doc, "slide_1.xml")->FirstChildElement("smartObjects"));
  ASSERT_EQ(smart.size(), std::size(rows));
  for (size_t i = 0; i < smart.size(); ++i) {
    EXPECT_EQ(Text(smart[i]), rows[i].data) << i;
    // No SeminarTitles.xml gives a value here, so the index reads -1.
    EXPECT_EQ(Attr(smart[i], "passSlideIndex"), "-1");
  }
  // Searches the whole file, so neither the content of the forbidden file nor its name may show up
  // anywhere.
  EXPECT_EQ(ReadFile(d.out + "/slide_1.xml").find("secret"), std::string::npos);
}

}  // namespace

namespace {

// Every character half an em wide; glyphs are empty outlines.
class HalfEm : public TextMeasurer {
public:
  TextSize Measure(const FontSpec& spec, std::u16string_view text) const override {
    // The height is 20 units for each unit of font size, and a character is half of that wide:
    // three characters at size 12 measure 360 by 240.
    return TextSize{double(text.size()) * spec.height * 10, spec.height * 20.0};
  }
  // Every font is said to have every character, so the result does not depend on the fonts
  // installed.
  bool Covers(const FontSpec&, char16_t) const override { return true; }
};

// The title movies of names beyond Latin-1: a table-of-contents and a tip
// movie of one frame each, numbered per kind; an empty name makes none.
TEST(TopicTitleMovies, MoviesOfTopicAndSlideNames) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  HalfEm measurer;
  // Registers the address of the local measurer and a glyph maker that adds only an end record;
  // empty services are set again once the movies are written.
  SetStaticTextServices(StaticTextServices{&measurer, [](uint16_t, FontSpec&, SwfShape* glyph) {
                                             glyph->AddRecord(std::make_unique<SwfEndShapeRecord>());
                                             return int16_t(512);
                                           }});
  Deck d;
  d.p.fonts.Add(std::make_unique<Font>(u"Arial Unicode MS", 0, 0, 0, 0));
  // The presentation's only font is also its default.
  d.p.defaultFontIndex = 0;
  d.p.sharedFonts = std::make_unique<SharedFonts>(1, d.p.charIdBase);
  d.UseSeminar("SeminarTitles-full.xml");
  TitleMovieMaker maker = MakeTopicTitleMovies(d.p);
  EXPECT_EQ(maker(u"", 1), "");
  // The run gets a maker of its own, separate from the one asked for an empty name above.
  ASSERT_TRUE(d.Write(MakeTopicTitleMovies(d.p)));
  SetStaticTextServices({});
  XMLDocument doc;
  XMLElement* root = d.Load(doc, "presentation.xml");
  auto topics = Children(root->FirstChildElement("topics"));
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(Attr(topics[0], "tocSWF"), "toc_001.swf");
  EXPECT_EQ(Attr(topics[0], "tipSWF"), "tip_001.swf");
  auto entries = Children(topics[0]->FirstChildElement("slides"));
  // The topic takes number 1 and its two entries 2 and 3. The hidden topic takes none, so the
  // entry inside it has toc_004.swf, checked below.
  EXPECT_EQ(Attr(entries[1], "tocSWF"), "toc_003.swf");
  EXPECT_EQ(Attr(topics[1], "tocSWF"), "<none>");
  for (const char* movie : {"toc_001.swf", "tip_001.swf", "toc_004.swf"})
    EXPECT_EQ(ReadSwfFrameCount(d.out + "/" + movie), 1) << movie;
}

}  // namespace
