// The controller's answers on decks that LibreOffice made from the .fodp
// sources beside them (shared/tests/data/decks; remake a deck with
//   soffice -env:UserInstallation=file:///tmp/lo-profile --headless \
//           --convert-to ppt <name>.fodp
// ), checked against the facts of the sources and, where java and Apache
// POI are installed, against what POI reads in the same files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "powerpoint/PowerPoint.h"
#include "shared/PPTController.h"
#include "shared/PresentationTagTable.h"
#include "shared/TOCItem.h"
#include "shared/TextConversion.h"
#include "platform/testing/TestSupport.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace fs = std::filesystem;

namespace {

const fs::path kDecks = fs::path(FW_SOURCE_DIR) / "shared/tests/data/decks";

// What one deck must answer. titles and hidden run in parallel, and entry i - 1 belongs to slide
// i; their size also gives the slide count.
struct DeckFacts {
  const char* file;
  std::vector<std::u16string> titles;  // as the controller names the slides
  std::vector<bool> hidden;
  double width, height;
  std::u16string courseTitle, titleProperty;
  long topics;
};

// The decks cover opposite cases: landscape with named topics and a hidden slide, and portrait
// with no topics. In the second the course title is the file name without its extension, even
// though the title property says "Handout".
const DeckFacts kFacts[] = {
    {"course-titles.ppt",
     {u"Welcome", u"It's the exits \u2013 Ausg\u00e4nge", u"Slide 3", u"Alarms"},
     {false, false, true, false},
     720,
     540,
     u"Fire Safety",
     u"Safety Course",
     2},
    {"portrait-plain.ppt",
     {u"Slide 1", u"Second page"},
     {false, false},
     540,
     720,
     u"portrait-plain",
     u"Handout",
     0},
};

std::string Scratch(const std::string& name) {
  fs::path dir = fs::path(FW_TEST_BINARY_DIR) / "lodecks";
  fs::create_directories(dir);
  return (dir / name).string();
}

// Gives a test its own deck to save into, leaving the source tree as it is.
std::string CopyDeck(const char* file) {
  std::string copy = Scratch(file);
  fs::copy_file(kDecks / file, copy, fs::copy_options::overwrite_existing);
  // copy_file carries the permissions over, so a copy from a read-only source tree could be
  // neither saved nor overwritten by the next run without this.
  fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
  return copy;
}

TEST(LibreOfficeDecks, NamesSlidesTitlesPropertiesAndTheTableOfContents) {
  for (const DeckFacts& d : kFacts) {
    SCOPED_TRACE(d.file);
    auto app = std::make_shared<pp::Application>();
    // The second argument asks for read-only, which IsReadOnly confirms below; the tests that save
    // pass false.
    app->Open(Utf8ToWide((kDecks / d.file).string()), true, true);
    PPTController c(app);
    // Keeps GetSlideOrder below from answering with an order held for an earlier deck.
    ClearSlideOrderCache();
    std::u16string name = Utf8ToWide(d.file);
    EXPECT_EQ(c.GetPresentationName(), name);
    // Four characters are the ".ppt" ending.
    EXPECT_EQ(c.GetPresentationBaseName(), name.substr(0, name.size() - 4));
    EXPECT_EQ(c.GetPresentationPathNoExt(), Utf8ToWide((kDecks / d.file).replace_extension().string()));
    EXPECT_TRUE(c.IsReadOnly());
    ASSERT_EQ(c.GetSlideCount(), long(d.titles.size()));
    EXPECT_DOUBLE_EQ(c.GetSlideWidth(), d.width);
    EXPECT_DOUBLE_EQ(c.GetSlideHeight(), d.height);
    std::vector<long> visible;
    for (long i = 1; i <= c.GetSlideCount(); ++i) {
      EXPECT_EQ(c.GetSlideTitle(i), d.titles[size_t(i - 1)]) << i;
      EXPECT_EQ(c.GetSlideTocName(i), d.titles[size_t(i - 1)]) << i;
      EXPECT_EQ(c.IsSlideHidden(i), d.hidden[size_t(i - 1)]) << i;
      // Slide IDs in these decks start at 256, so slide 3 has ID 258. The topic tags written in
      // the next test rely on the same numbers.
      EXPECT_EQ(c.GetSlideID(i), 255 + i);
      EXPECT_EQ(c.GetSlideIndexByID(255 + i), i);
      EXPECT_EQ(c.CountSmartObjects(i), 0);
      if (!d.hidden[size_t(i - 1)]) visible.push_back(i);
    }
    EXPECT_EQ(c.GetCourseTitle(), d.courseTitle);
    EXPECT_EQ(c.GetTitleProperty(), d.titleProperty);
    EXPECT_EQ(c.GetTopicCount(), d.topics);

    TOCItem root = BuildTOC(c);
    EXPECT_EQ(root.GetName(), d.courseTitle);
    if (d.topics == 0) {
      // Each visible slide is a topic of its own.
      EXPECT_EQ(GetSlideOrder(c, true), visible);
      ASSERT_NE(root.GetChild(2), nullptr);
      EXPECT_EQ(root.GetChild(2)->GetName(), u"Second page");
      EXPECT_TRUE(root.GetChild(2)->GetFlag());
    } else {
      // Topics named in the properties, no slide placed yet: every slide.
      ASSERT_EQ(root.GetChildCount(), 2u);
      EXPECT_EQ(root.GetChild(1)->GetName(), u"Basics");
      EXPECT_TRUE(root.GetChild(1)->GetFlag());
      EXPECT_EQ(root.GetChild(2)->GetName(), u"Exits");
      EXPECT_FALSE(root.GetChild(2)->GetFlag());
      EXPECT_EQ(GetSlideOrder(c, true), (std::vector<long>{1, 2, 3, 4}));
    }
  }
}

TEST(LibreOfficeDecks, TopicTagsAndPropertiesWrittenAndSavedComeBackInCourseOrder) {
  std::string copy = CopyDeck("course-titles.ppt");
  {
    // The inner block ends the first application and controller before the file is opened again,
    // so the checks below read what was saved and not what was still in memory.
    auto app = std::make_shared<pp::Application>();
    app->Open(Utf8ToWide(copy), false, true);
    PPTController c(app);
    // Topic 1: slide 4, then slide 1; topic 2: slide 2, and the hidden
    // slide 3 at position 5 (positions that skip numbers).
    const char16_t* tags[] = {u"1-2-256", u"2-1-257", u"2-5-258", u"1-1-259"};
    // A tag reads topic, position, slide ID: "2-5-258" puts the slide with ID 258, which is slide
    // 3, at position 5 of topic 2.
    for (long i = 1; i <= 4; ++i) ASSERT_TRUE(c.SetSlideTag(i, 14, tags[i - 1]));
    // Tag 15 gives a slide its own name for the table of contents, and GetSlideTocName must then
    // prefer it to the slide's longer title.
    ASSERT_TRUE(c.SetSlideTag(2, 15, u"Exits"));
    ASSERT_TRUE(c.SetCourseName(u"Fire Safety 2"));
    ASSERT_TRUE(c.SetPresentationTag(3, u"true"));
    com::ErrorInfo e;
    ASSERT_TRUE(c.SavePresentation(&e)) << WideToUtf8(e.description);
  }
  auto app = std::make_shared<pp::Application>();
  app->Open(Utf8ToWide(copy), true, true);
  PPTController c(app);
  EXPECT_EQ(c.GetCourseTitle(), u"Fire Safety 2");
  EXPECT_EQ(c.GetPresentationTag(3), u"true");
  EXPECT_EQ(c.GetCustomProperty(u"_QVCTOPNAME_1"), u"1-Basics") << "untouched values stay";
  EXPECT_EQ(c.GetSlideTocName(2), u"Exits");
  // Sorted by topic and then position: topic 1 gives slides 4 and 1, topic 2 gives slides 2 and 3.
  // The hidden slide keeps its place.
  EXPECT_EQ(GetSlideOrder(c, true), (std::vector<long>{4, 1, 2, 3}));
  // Slide 3 is fourth in the course. The gap in the tags does not count, or the answer would
  // follow the 5 in its tag.
  EXPECT_EQ(GetSlidePosition(c, 3, false), 4);
  TOCItem root = BuildTOC(c);
  ASSERT_NE(root.GetChild(2), nullptr);
  // Children are looked up by their position number, not by count: topic 2 has two slides, yet the
  // second is found under 5. The assertions guard the pointers used next.
  ASSERT_NE(root.GetChild(2)->GetChild(5), nullptr);
  EXPECT_EQ(root.GetChild(2)->GetChild(5)->GetSlideId(), 258);
}

// ---- What Apache POI reads in the same files.

// A text as the checker writes it.
std::string Escaped(const std::u16string& t) {
  std::string out;
  // The bytes are taken as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and pass
  // for control characters. They go through unchanged. A vertical tab becomes \x0B, and a
  // backslash is doubled so that the same characters typed in a title stay distinct.
  for (unsigned char ch : WideToUtf8(t)) {
    if (ch == '\\') {
      out += "\\\\";
    } else if (ch < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", ch);
      out += b;
    } else {
      out += char(ch);
    }
  }
  return out;
}

TEST(LibreOfficeDecks, ApachePoiReadsWhatTheControllerAnswers) {
  FW_NEED_TOOL(fw_test::PoiInstalled(), "needs java and Apache POI");
  const std::string tool = (fs::path(FW_SOURCE_DIR) / "shared/tests/tools/PoiControllerCheck.java").string();

  // The committed decks and one saved through the controller.
  std::vector<std::string> decks;
  for (const DeckFacts& d : kFacts) decks.push_back((kDecks / d.file).string());
  std::string saved = CopyDeck("portrait-plain.ppt");
  {
    auto app = std::make_shared<pp::Application>();
    app->Open(Utf8ToWide(saved), false, true);
    PPTController c(app);
    // The letter outside ASCII checks that another reader decodes the saved text the same way.
    ASSERT_TRUE(c.SetCourseName(u"Hand\u00f6ut"));
    // With the course name this makes the two custom properties that the count at the end expects
    // in the saved deck.
    ASSERT_TRUE(c.SetCustomProperty(u"_QVCTOPICS_", u"0"));
    ASSERT_TRUE(c.SavePresentation());
  }
  decks.push_back(saved);

  std::vector<std::vector<std::string>> runs;
  for (const std::string& deck : decks) runs.push_back({deck});
  // There is one run for each deck, in the same order, so poi[i] belongs to decks[i].
  const std::vector<fw_test::JavaRun> poi = fw_test::PoiRuns({tool}, "PoiControllerCheck", runs);
  for (size_t i = 0; i < decks.size(); ++i) {
    const std::string& deck = decks[i];
    SCOPED_TRACE(deck);
    ASSERT_EQ(poi[i].rc, 0) << poi[i].output;
    auto app = std::make_shared<pp::Application>();
    app->Open(Utf8ToWide(deck), true, false);
    PPTController c(app);
    // The deck is opened with false as the last argument here, and the controller is handed the
    // newest presentation directly.
    c.SetPresentation(app->Presentations().back());
    std::istringstream in(poi[i].output);
    std::string line;
    int slides = 0, customs = 0;
    // The first word of a line tells what it describes; lines of other kinds are passed over.
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string kind;
      words >> kind;
      if (kind == "slides") {
        long n = 0;
        words >> n;
        EXPECT_EQ(c.GetSlideCount(), n);
      } else if (kind == "slide") {
        long number = 0, id = 0;
        int hidden = 0;
        std::string w;
        // w swallows the label words that stand between the numbers.
        words >> number >> w >> id >> w >> hidden >> w;
        // The title is cut from the line because it may contain blanks, which reading by words
        // would split. Seven is the length of " title ", and the search takes its first
        // occurrence, so a title containing that word stays whole.
        std::string title = line.substr(line.find(" title ") + 7);
        // The controller is expected to give an apostrophe where the file has a backquote, so the
        // checker's text is changed to match before comparing.
        for (char& ch : title)
          if (ch == '`') ch = '\'';
        // A slide without a title is named by its number, as the controller names it.
        if (title.empty()) title = "Slide " + std::to_string(number);
        EXPECT_EQ(c.GetSlideID(number), id) << line;
        EXPECT_EQ(c.IsSlideHidden(number), hidden == 1) << line;
        EXPECT_EQ(Escaped(c.GetSlideTitle(number)), title) << line;
        ++slides;
      } else if (kind == "prop") {
        EXPECT_EQ("prop Title=" + Escaped(c.GetTitleProperty()), line);
      } else if (kind == "custom") {
        size_t eq = line.find('=');
        // "custom " is 7 characters long. The name ends at the first equals sign, so a value may
        // contain more of them.
        std::string propName = line.substr(7, eq - 7);
        // The skip comes before the counter, so these entries do not add to customs.
        if (propName.rfind("_PID_", 0) == 0) continue;  // binary values, not texts
        EXPECT_EQ(Escaped(c.GetCustomProperty(Utf8ToWide(propName))), line.substr(eq + 1)) << line;
        ++customs;
      }
    }
    // The checks above run once per line read, so empty output would pass them all. This count
    // catches that.
    EXPECT_EQ(slides, c.GetSlideCount());
    if (deck == saved) EXPECT_EQ(customs, 2);
  }
}

}  // namespace
