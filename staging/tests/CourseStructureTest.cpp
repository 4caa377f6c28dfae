// The course structure file over presentations built in the PowerPoint
// stand-in: the example course byte for byte, the default structure, the
// topic rules, the questions and their refusals, smart objects, the rules
// block and the background-audio playlist.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/powerpoint/PowerPoint.h"
#include "platform/ui/UiDriver.h"
#include "shared/PresentationTagTable.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"
#include "staging/tests/StagingFixtures.h"

namespace pp = platform::powerpoint;
namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

using stagingtest::Bytes;
using stagingtest::Engine;
using stagingtest::StagingContentTest;

constexpr int kYes = 6, kNo = 7, kCancel = 2;

class CourseStructureTest : public StagingContentTest {
protected:
  // The example course: four visible slides, two topics, one quiz.
  std::shared_ptr<pp::Presentation> SafetyTraining(const std::u16string& file = u"Safety Training.ppt") {
    auto p = NewPresentation(file);
    p->CustomProperties().push_back({u"_QVCNAME_", com::Variant::Text(u"Safety Training"), 4});
    p->CustomProperties().push_back({u"_QVCTOPICS_", com::Variant::Text(u"2"), 4});
    p->CustomProperties().push_back({MakeTopicNameTag(1), com::Variant::Text(u"0-Introduction"), 4});
    p->CustomProperties().push_back({MakeTopicNameTag(2), com::Variant::Text(u"0-Final check"), 4});
    p->CustomProperties().push_back({u"_QVCSCORED_", com::Variant::Text(u"1"), 4});
    p->CustomProperties().push_back({u"_QVCREQSCORE_", com::Variant::Text(u"80"), 4});
    const char16_t* titles[] = {u"Welcome", u"Quiz", u"Rules", u"Summary"};
    const char16_t* topics[] = {u"1-1-256", u"2-1-257", u"1-2-258", u"1-3-259"};
    for (int i = 0; i < 4; ++i) {
      auto slide = AddTitledSlide(p, titles[i]);
      slide->GetTags().Set(u"_QVSLTOPIC_", topics[i]);
    }
    p->Slides()[1]->GetTags().Set(u"_QVSLTOCNAME_", u"Final quiz");
    auto quiz = AddSmartObject(p->Slides()[1]);
    quiz->GetTags().Set(u"_QVSOTYPE_", u"quiz");
    quiz->GetTags().Set(u"_QVSONUMI_", u"5");
    quiz->GetTags().Set(u"_QVSOM_", u"70");
    quiz->GetTags().Set(u"_QVSOW_", u"1");
    return p;
  }

  std::string Run(Engine& e, const std::shared_ptr<pp::Presentation>& p, bool expected = true) {
    e.Use(p, Folder());
    fs::remove(dir_ / "SeminarTitles.xml");
    EXPECT_EQ(e.ProcessTopics(u""), expected);
    return Bytes(dir_ / "SeminarTitles.xml");
  }
};

const char* const kRules =
    "<Rules>\r\n<LMS type=\"SCORM\" />\r\n<reportedScore>average</reportedScore>\r\n"
    "<onComplete>passed</onComplete>\r\n<timeLimit active=\"false\">01:00:00</timeLimit>\r\n"
    "<averageQuizMasteryScore active=\"true\" >\r\n80</averageQuizMasteryScore>\r\n"
    "<superQuizMasteryScore active=\"false\">75</superQuizMasteryScore>\r\n"
    "<individualQuizMasteryScore active=\"false\" />\r\n</Rules>\r\n";

const char* const kQuizObject =
    "<smartObjects>\r\n<smartObject id='so0000' type='quiz' required='true' scored='true' "
    "visitreporting='true' interactions='5' passSlideIndex='-1' failSlideIndex='-1'>\r\n"
    "<masteryScore>70</masteryScore>\r\n<weight>1</weight>\r\n</smartObject>\r\n</smartObjects>\r\n";

TEST_F(CourseStructureTest, TheExampleCourseComesOutByteForByteWithAndWithoutTopics) {
  Engine::FixRandom("HBQXMCTAUD");
  auto p = SafetyTraining();
  Engine e(true);
  e.Config().flashFormat = 6;
  const std::string topics = Run(e, p);
  const std::string expected = std::string(
                                   "<Seminar name='Safety%20Training' title='Safety%20Training' "
                                   "id='HBQXMCTAUD'><Topics>\r\n"
                                   "<Topic name='Introduction'  hidden='false'>\r\n"
                                   "<Slide id='256' name='1%2E%20Welcome' pageno='1' required='true'>\r\n</Slide>\r\n"
                                   "<Slide id='258' name='2%2E%20Rules' pageno='3' required='true'>\r\n</Slide>\r\n"
                                   "<Slide id='259' name='3%2E%20Summary' pageno='4' required='true'>\r\n</Slide>\r\n"
                                   "</Topic>\r\n"
                                   "<Topic name='Final%20check'  hidden='false'>\r\n"
                                   "<Slide id='257' name='4%2E%20Final%20quiz' pageno='2' quizWeighting='' "
                                   "required='true'>\r\n") +
                               kQuizObject + "</Slide>\r\n</Topic>\r\n</Topics>\r\n" + kRules + "</Seminar>\r\n";
  EXPECT_EQ(topics, expected);
  EXPECT_EQ(std::count(topics.begin(), topics.end(), '\n'), 31);
  EXPECT_EQ(e.GetCourseStructureStatus(), 1);
  EXPECT_EQ(e.GetFlash6Answer(), 0) << "Flash 6 asks nothing";

  Engine plain(false);
  plain.Config().flashFormat = 6;
  const std::string noTopics = Run(plain, p);
  const std::string expectedPlain =
      std::string(
          "<Seminar name='Safety%20Training' title='Safety%20Training' id='HBQXMCTAUD'><Topics>\r\n"
          "<Topic name='Safety%20Training' hidden='true'>\r\n"
          "<Slide id='256' name='1%2E%20Welcome' pageno='1' required='true'>\r\n</Slide>\r\n"
          "<Slide id='257' name='2%2E%20Quiz' pageno='2' quizWeighting='' required='true'>\r\n") +
      kQuizObject +
      "</Slide>\r\n"
      "<Slide id='258' name='3%2E%20Rules' pageno='3' required='true'>\r\n</Slide>\r\n"
      "<Slide id='259' name='4%2E%20Summary' pageno='4' required='true'>\r\n</Slide>\r\n"
      "</Topic>\r\n</Topics>\r\n" +
      kRules + "</Seminar>\r\n";
  EXPECT_EQ(noTopics, expectedPlain);
  EXPECT_EQ(plain.GetCourseStructureStatus(), 0);
  ExpectNoQuestions();
}

TEST_F(CourseStructureTest, TopicDefinitionsOrdersAndNumbering) {
  Engine::FixRandom("AAAAAAAAAA");
  auto p = NewPresentation(u"Deck.ppt");
  p->CustomProperties().push_back({u"_QVCTOPICS_", com::Variant::Text(u"5"), 4});
  const char16_t* definitions[] = {u"1-Appendix", u"", u"Intro", u"-Intro", u"Part-2"};
  for (int t = 0; t < 5; ++t)
    if (*definitions[t])
      p->CustomProperties().push_back({MakeTopicNameTag(t + 1), com::Variant::Text(definitions[t]), 4});
  p->CustomProperties().push_back({MakeTopicNameTag(9), com::Variant::Text(u"Nine"), 4});
  // Slides 256..261: topic 1 twice with one order, topic 2 (its definition
  // is gone), topic 4, topic 9 (above the count but defined), topic 1 first.
  const char16_t* tags[] = {u"1-5-0", u"1-5-0", u"2-1-0", u"4-1-0", u"9-1-0", u"1-2-0"};
  for (const char16_t* tag : tags) AddTitledSlide(p, u"T")->GetTags().Set(u"_QVSLTOPIC_", tag);
  // Slide 3 is corrected (its tag goes) and then counts as unassigned.
  Script().Then(ui::UiStep::Click(kYes)).Then(ui::UiStep::Click(kYes));

  Engine e(true);
  e.Config().flashFormat = 6;
  const std::string xml = Run(e, p);
  ExpectScriptUsedUp();
  EXPECT_EQ(e.GetCourseStructureStatus(), 2);
  EXPECT_EQ(p->Slides()[2]->GetTags().Get(u"_QVSLTOPIC_"), u"") << "the vanished topic's tag is deleted";
  const char* const parts[] = {
      // Equal orders keep presentation order; names follow the file's order,
      // page numbers the presentation's.
      "<Topic name='Appendix'  hidden='true'>\r\n"
      "<Slide id='261' name='1%2E%20T' pageno='6' required='true'>\r\n</Slide>\r\n"
      "<Slide id='256' name='2%2E%20T' pageno='1' required='true'>\r\n</Slide>\r\n"
      "<Slide id='257' name='3%2E%20T' pageno='2' required='true'>\r\n</Slide>\r\n</Topic>\r\n",
      "<Topic name='Intro'  hidden='false'>\r\n</Topic>\r\n",
      "<Topic name='%2DIntro'  hidden='false'>\r\n<Slide id='259' name='4%2E%20T' pageno='4'",
      "<Topic name='2'  hidden='false'>\r\n</Topic>\r\n</Topics>"};
  for (const char* part : parts) EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
  EXPECT_EQ(xml.find("id='258'"), std::string::npos);
  EXPECT_EQ(xml.find("id='260'"), std::string::npos) << "topic 9 lies above the count";
}

}  // namespace
