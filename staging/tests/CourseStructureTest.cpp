// The course structure file over presentations built in the PowerPoint
// stand-in: the example course byte for byte, the default structure, the
// topic rules, the questions and their refusals, smart objects, the rules
// block and the background-audio playlist.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "powerpoint/PowerPoint.h"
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

// SafetyTraining builds a fresh deck and Run turns it into the text of the structure file, so a
// test alters the deck between the two. Answers must be scripted before Run, because ProcessTopics
// asks its questions while it works.
class CourseStructureTest : public StagingContentTest {
protected:
  // The example course: four visible slides, two topics, one quiz.
  std::shared_ptr<pp::Presentation> SafetyTraining(const std::u16string& file = u"Safety Training.ppt") {
    auto p = NewPresentation(file);
    p->CustomProperties().push_back({u"_QVCNAME_", com::Variant::Text(u"Safety Training"), 4});
    p->CustomProperties().push_back({u"_QVCTOPICS_", com::Variant::Text(u"2"), 4});
    // The part before the first dash is the hidden flag and the rest the name: 0-Introduction is
    // written as a visible topic called Introduction, while 1-Appendix in a later test gives
    // hidden='true'.
    p->CustomProperties().push_back({MakeTopicNameTag(1), com::Variant::Text(u"0-Introduction"), 4});
    p->CustomProperties().push_back({MakeTopicNameTag(2), com::Variant::Text(u"0-Final check"), 4});
    p->CustomProperties().push_back({u"_QVCSCORED_", com::Variant::Text(u"1"), 4});
    p->CustomProperties().push_back({u"_QVCREQSCORE_", com::Variant::Text(u"80"), 4});
    const char16_t* titles[] = {u"Welcome", u"Quiz", u"Rules", u"Summary"};
    // Topic, order within the topic and slide id, parted by dashes: 2-1-257 puts slide 257 first
    // in topic 2. The slides of a new deck get ids from 256 on, so the last part matches its slide
    // here; a tag with another slide's id marks a copied slide, which counts as unassigned.
    const char16_t* topics[] = {u"1-1-256", u"2-1-257", u"1-2-258", u"1-3-259"};
    for (int i = 0; i < 4; ++i) {
      auto slide = AddTitledSlide(p, titles[i]);
      slide->GetTags().Set(u"_QVSLTOPIC_", topics[i]);
    }
    // This name replaces the slide's title only when topics are on: the same slide is written as
    // Final quiz in the first run below and as Quiz in the run without topics.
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
    // Several engines write to the same folder within one test. Without this, a run that writes
    // nothing would hand back the text of the run before it instead of an empty string.
    fs::remove(dir_ / "SeminarTitles.xml");
    EXPECT_EQ(e.ProcessTopics(u""), expected);
    return Bytes(dir_ / "SeminarTitles.xml");
  }
};

// The rules block of a scored SCORM course with a required score of 80, as the safety course has
// it. The last test swaps the 80 for 75 by searching for 80<, so that text must first occur at the
// score.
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
  // The course id is made of random letters; fixing them makes it comparable. The id has ten, and
  // a shorter string is repeated, as Y gives YYYYYYYYYY further down.
  Engine::FixRandom("HBQXMCTAUD");
  auto p = SafetyTraining();
  Engine e(true);
  e.Config().flashFormat = 6;
  const std::string topics = Run(e, p);
  // The number in a name counts in the order of the file, pageno in the order of the presentation.
  // Slide 258 is therefore number 2 on page 3, and slide 257 comes last as number 4 although it is
  // page 2.
  const std::string expected =
      std::string(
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
  // Status 1 stands for topics with the slides all placed, 2 for a run that left slides unassigned
  // and 0 for a run without topics.
  EXPECT_EQ(e.GetCourseStructureStatus(), 1);
  EXPECT_EQ(e.GetFlash6Answer(), 0) << "Flash 6 asks nothing";

  // With topics off, the topic properties and slide tags are ignored: one hidden topic named after
  // the presentation takes the slides in presentation order, so number and page agree.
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

  // A topic count far beyond the definitions there are costs nothing more.
  for (auto& prop : p->CustomProperties())
    if (prop.name == u"_QVCTOPICS_") prop.value = com::Variant::Text(u"2147483647");
  Engine huge(true);
  huge.Config().flashFormat = 6;
  EXPECT_EQ(Run(huge, p), expected);
}

TEST_F(CourseStructureTest, TopicDefinitionsOrdersAndNumbering) {
  Engine::FixRandom("AAAAAAAAAA");
  auto p = NewPresentation(u"Deck.ppt");
  p->CustomProperties().push_back({u"_QVCTOPICS_", com::Variant::Text(u"5"), 4});
  // Only a leading 1 hides the topic here: Part-2 comes out visible with the name 2, losing what
  // stood before the dash. With nothing before it, the dash belongs to the name, so -Intro keeps
  // it, written as %2D.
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
  // Order 2 puts slide 261 ahead of the two slides with order 5. A topic without slides is still
  // written, as Intro and 2 show.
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

// Yes lets the run go on to the next question; the first No ends it with result -2 and no file,
// where a finished run gives -1. The cases differ in how many questions the change to the deck
// brings.
TEST_F(CourseStructureTest, EachWarningAnsweredNoStopsAndYesGoesOn) {
  struct Case {
    const char* what;
    std::function<void(pp::Presentation&)> setup;
    size_t questions;  // asked when every answer is Yes
    uint16_t statusAfterYes;
  } cases[] = {
      {"two hidden slides: asked once",
       [](pp::Presentation& p) { p.Slides()[0]->hidden = p.Slides()[2]->hidden = true; }, 1, 1},
      {"a copied slide is unassigned",
       [](pp::Presentation& p) { p.Slides()[3]->GetTags().Set(u"_QVSLTOPIC_", u"1-9-256"); }, 1, 2},
      {"a hidden slide with an empty tag is unassigned",
       [](pp::Presentation& p) {
         p.Slides()[3]->hidden = true;
         p.Slides()[3]->GetTags().Set(u"_QVSLTOPIC_", u"");
       },
       2, 2},
      {"a hidden slide of a vanished topic: the slide order",
       [](pp::Presentation& p) {
         // Hidden, topic vanished and unassigned make three questions; the same slide left visible
         // in the next case brings two.
         p.Slides()[2]->hidden = true;
         p.Slides()[2]->GetTags().Set(u"_QVSLTOPIC_", u"7-1-258");
       },
       3, 2},
      {"a visible slide of a vanished topic, then unassigned",
       [](pp::Presentation& p) { p.Slides()[2]->GetTags().Set(u"_QVSLTOPIC_", u"7-1-258"); }, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int answer : {kNo, kYes}) {
      // A run may delete a slide's tag, so both answers start from a newly built deck.
      auto p = SafetyTraining();
      c.setup(*p);
      // The script's record grows over all the cases, so only the difference tells what this run
      // opened.
      size_t opened = Script().Opened().size();
      if (answer == kNo) {
        // One click is enough for No even in the case with three questions, because nothing is
        // asked after it.
        Script().Then(ui::UiStep::Click(kNo));
      } else {
        for (size_t i = 0; i < c.questions; ++i) Script().Then(ui::UiStep::Click(kYes));
      }
      Engine e(true);
      e.Config().flashFormat = 6;
      const std::string xml = Run(e, p, answer == kYes);
      ExpectScriptUsedUp();
      EXPECT_EQ(Script().Opened().size() - opened, answer == kNo ? 1 : c.questions);
      if (answer == kNo) {
        EXPECT_EQ(e.Result(), -2);
        EXPECT_TRUE(xml.empty()) << "nothing is written";
      } else {
        EXPECT_EQ(e.Result(), -1);
        EXPECT_EQ(e.GetCourseStructureStatus(), c.statusAfterYes);
        EXPECT_NE(xml.find("</Seminar>\r\n"), std::string::npos);
      }
    }
  }
}

TEST_F(CourseStructureTest, SmartObjectsRulesPlaylistAndNames) {
  Engine::FixRandom("Y");
  auto p = NewPresentation(u"A1,B.ppt");
  p->CustomProperties().push_back({u"_QVCNAME_", com::Variant::Text(u"Caf\u00e9 <1>"), 4});
  p->CustomProperties().push_back({u"_QVCSCORED_", com::Variant::Text(u"0"), 4});
  p->CustomProperties().push_back({u"_QVCBAUD_", com::Variant::Text(u"TRUE"), 4});
  p->CustomProperties().push_back({u"_QVCBAUDFILE_", com::Variant::Text(u"m\u00fasica.mp3"), 4});
  p->CustomProperties().push_back({u"_QVCBAUDVOL_", com::Variant::Text(u"250"), 4});
  p->CustomProperties().push_back({u"_QVCBAUDREPEAT_", com::Variant::Text(u"255"), 4});
  // The bytes are UTF-8 for the same name as in the property above. The file has to exist in the
  // folder given to ProcessTopics, or no playlist is written.
  stagingtest::Write(dir_ / "assets/m\xC3\xBAsica.mp3", "ID3");
  // A hidden slide takes the id 256 but no page number: the next slide is written as id 257 with
  // pageno 1.
  AddTitledSlide(p, u"Hidden")->hidden = true;
  auto required = AddTitledSlide(p, u"One\vtwo");
  required->GetTags().Set(u"_QVSLREQ_", u"False");
  auto kept = AddSmartObject(required);
  kept->GetTags().Set(u"_QVSOUID_", u"42");
  kept->GetTags().Set(u"_QVSOTYPE_", u"quiz");
  kept->GetTags().Set(u"_QVSOM_", u"<7&'>");
  auto two = AddTitledSlide(p, u"Two");
  auto survey = AddSmartObject(two);
  // Unlike 42, this text is not taken as an id. Made-up ids count only the objects that need one,
  // so this survey becomes so0000 and the quiz after it so0001, although object 42 came first.
  survey->GetTags().Set(u"_QVSOUID_", u"abc");
  survey->GetTags().Set(u"_QVSOTYPE_", u"survey");
  survey->GetTags().Set(u"_QVSOVR_", u"FALSE");
  auto quiz = AddSmartObject(two);
  // The slide's quizWeighting of 3 comes from this object, so Quiz counts as a quiz despite the
  // capital, while the type is written as spelt.
  quiz->GetTags().Set(u"_QVSOTYPE_", u"Quiz");
  quiz->GetTags().Set(u"_QVSOW_", u"3");

  Engine e(false, u"NONE");
  e.Use(p, Folder());
  ASSERT_TRUE(e.ProcessTopics(Path("assets")));
  ExpectNoQuestions();
  const std::string xml = stagingtest::Bytes(dir_ / "SeminarTitles.xml");
  const char* const parts[] = {
      // The character before the last comma goes too; names are UTF-8.
      "<Seminar name='A' title='Caf%C3%A9%20%3C1%3E' id='YYYYYYYYYY'><Topics>\r\n<Topic name='A' "
      "hidden='true'>\r\n",
      "<Slide id='257' name='1%2E%20Onetwo' pageno='1' quizWeighting='' required='False'>\r\n",
      "<smartObject id='42' type='quiz' required='False' scored='false' visitreporting='true' "
      "interactions='0' "
      "passSlideIndex='-1' failSlideIndex='-1'>\r\n<masteryScore>&lt;7&amp;&apos;&gt;</masteryScore>\r\n",
      "<Slide id='258' name='2%2E%20Two' pageno='2' quizWeighting='3' required='true'>\r\n",
      "<smartObject id='so0000' type='survey' required='true' scored='false' visitreporting='FALSE' ",
      "<smartObject id='so0001' type='Quiz' required='true' scored='false' visitreporting='true' ",
      "<onComplete>completed</onComplete>\r\n",
      "<averageQuizMasteryScore active=\"false\" >\r\n75</averageQuizMasteryScore>\r\n",
      "<LMS type=\"NONE\" />",
      // 250 % is 100 %, a quarter of it 25; 255 (continuous) is -1. The
      // track's path passes through the code page.
      "</Rules>\r\n<playlist id=\"pl1\" name=\"bgaudio\" repeat=\"-1\" volume=\"25\">\r\n<track id=\"tr1\" "
      "filename=\"",
      "/assets/m\xFAsica.mp3\" />\r\n</playlist>\r\n</Seminar>\r\n"};
  for (const char* part : parts) EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
  EXPECT_EQ(xml.find("id='256'"), std::string::npos) << "hidden slides are never written";

  // Other volumes and repeats; the playlist needs the file.
  struct Case {
    // A negative volume is raised to 0, and an empty one is written as 12. 254 is still a plain
    // number of repeats; empty text, like 255, becomes -1.
    const char16_t *volume, *repeat;
    const char* written;
  } cases[] = {{u"-5", u"3", "repeat=\"3\" volume=\"0\""},
               {u"", u"", "repeat=\"-1\" volume=\"12\""},
               {u"100", u"254", "repeat=\"254\" volume=\"25\""}};
  for (const Case& c : cases) {
    for (auto& prop : p->CustomProperties()) {
      if (prop.name == u"_QVCBAUDVOL_") prop.value = com::Variant::Text(c.volume);
      if (prop.name == u"_QVCBAUDREPEAT_") prop.value = com::Variant::Text(c.repeat);
    }
    ASSERT_TRUE(e.ProcessTopics(Path("assets")));
    EXPECT_NE(stagingtest::Bytes(dir_ / "SeminarTitles.xml").find(c.written), std::string::npos) << c.written;
  }
  ASSERT_TRUE(e.ProcessTopics(Path("elsewhere")));
  EXPECT_EQ(stagingtest::Bytes(dir_ / "SeminarTitles.xml").find("<playlist"), std::string::npos);
}

TEST_F(CourseStructureTest, AllSlidesHiddenGiveOneEmptyTopic) {
  Engine::FixRandom("B");
  auto p = NewPresentation(u"Only.pptx");
  AddTitledSlide(p, u"x")->hidden = true;
  Engine e(false);
  // Neither a score nor a scored property is set, and the block still shows an active score of 75:
  // a course counts as scored unless told otherwise, with 75 as the default.
  EXPECT_EQ(
      Run(e, p),
      "<Seminar name='Only' title='Only' id='BBBBBBBBBB'><Topics>\r\n<Topic name='Only' hidden='true'>\r\n"
      "</Topic>\r\n</Topics>\r\n" +
          std::string(kRules).replace(std::string(kRules).find("80<"), 2, "75") + "</Seminar>\r\n");
  ExpectNoQuestions();
}

}  // namespace
