// Text elements, the file search over folders and positions in the course
// order.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>
#include <fstream>

#include "powerpoint/PowerPoint.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/PresentationTagTable.h"
#include "shared/TOCItem.h"
#include "shared/TextElements.h"
#include "shared/TextConversion.h"

namespace fs = std::filesystem;
namespace pp = platform::powerpoint;

// The first part prints an element and parses it again, so markup characters must survive
// escaping. The rows then vary what comes first inside the element: text behind a comment or a
// child element is not found.
TEST(TextElements, OnlyAFirstTextChildCounts) {
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(NewTextElement(doc, "title", u"A & <b> \u00e9"));
  // A null file makes the printer keep the text in memory, and true selects compact output.
  tinyxml2::XMLPrinter out(nullptr, true);
  doc.Print(&out);
  tinyxml2::XMLDocument back;
  ASSERT_EQ(back.Parse(out.CStr()), tinyxml2::XML_SUCCESS);
  EXPECT_EQ(GetElementText(back.FirstChildElement("title")), u"A & <b> \u00e9");

  struct Row {
    const char* xml;
    const char16_t* text;
  } rows[] = {{"<a><!--c-->text</a>", u""},
              {"<a>text<b>x</b></a>", u"text"},
              {"<a><b>x</b>text</a>", u""},
              {"<a/>", u""}};
  for (const Row& r : rows) {
    tinyxml2::XMLDocument d;
    ASSERT_EQ(d.Parse(r.xml), tinyxml2::XML_SUCCESS);
    EXPECT_EQ(GetElementText(d.FirstChildElement("a")), r.text) << r.xml;
  }
  EXPECT_EQ(GetElementText(nullptr), u"");
}

TEST(FileSearch, TheFirstFolderHoldingAFileOfTheNameWins) {
  const fs::path root = fs::path(FW_TEST_BINARY_DIR) / "findfile";
  // Files left by an earlier run could change which folder wins.
  fs::remove_all(root);
  for (const char* d : {"a", "b/data.xml", "c"}) fs::create_directories(root / d);
  std::ofstream(root / "c" / "data.xml") << "x";
  std::ofstream(root / "secret.xml") << "x";
  auto W = [&](const char* d) { return Utf8ToWide((root / d).string()); };
  std::u16string found = u"stale";
  EXPECT_TRUE(FindFileInFolders(u"data.xml", {W("a"), W("b"), W("c")}, found));
  EXPECT_EQ(found, W("c") + u"/data.xml") << "a subfolder of that name is passed over";
  EXPECT_FALSE(FindFileInFolders(u"data.xml", {}, found));
  // A failed search empties found, which still held the path from the search before.
  EXPECT_EQ(found, u"");
  // The file does exist one level above folder a, so it is the path inside the name that makes the
  // search fail.
  EXPECT_FALSE(FindFileInFolders(u"../secret.xml", {W("a")}, found));
}

TEST(CourseOrder, PositionsNameSlidesInTheOrderOfTheContents) {
  auto app = std::make_shared<pp::Application>();
  auto p = app->Add(true);
  for (int i = 1; i <= 3; ++i) p->AddSlide(i, 1);  // ids 256..258
  PPTController c(app);
  c.SetPresentationTag(1, u"1");
  c.SetCustomProperty(MakeTopicNameTag(1), u"0-Only");
  // Slides() counts from 0, so this is the third slide, id 258, put at position 1 of the topic.
  // The course order becomes slides 3, 1, 2.
  p->Slides()[2]->GetTags().Set(u"_QVSLTOPIC_", u"1-1-258");
  p->Slides()[0]->GetTags().Set(u"_QVSLTOPIC_", u"1-2-256");
  p->Slides()[1]->GetTags().Set(u"_QVSLTOPIC_", u"1-3-257");
  // Passing true builds the order from the tags; the lookups below pass false and use it as
  // remembered.
  EXPECT_EQ(GetSlideOrderCount(c, true), 3);
  // Indexed by position, which counts from 1: positions 0 and 4 lie outside the three slides and
  // give -1.
  long expected[] = {-1, 3, 1, 2, -1};
  for (long pos = 0; pos <= 4; ++pos) EXPECT_EQ(GetSlideAtOrderPosition(c, false, pos), expected[pos]) << pos;
  EXPECT_EQ(GetSlideAtOrderPosition(c, false, -5), -1);
}
