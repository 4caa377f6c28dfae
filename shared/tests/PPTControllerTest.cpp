// The controller over the stand-in application: presentations built in
// memory for the cases, corpus decks compared with what Apache POI read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/com/Classes.h"
#include "powerpoint/PowerPoint.h"
#include "shared/PPTController.h"
#include "shared/PptDispatch.h"
#include "shared/PresentationTagTable.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"
#include "shared/TOCItem.h"
#include "shared/XMessageBox.h"
#include "shared/tests/UiTestSupport.h"
#include "platform/testing/TestSupport.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
using com::Variant;

namespace {

class ControllerTest : public ::testing::Test {
protected:
  std::shared_ptr<pp::Application> app_ = std::make_shared<pp::Application>();
  // The full name is plain text and need not exist on disk. Each call leaves one more unnamed
  // presentation in the application, so the controller has to be told which one to use.
  std::shared_ptr<pp::Presentation> Named(const std::u16string& fullName) {
    app_->Add(true);  // an unnamed one before, so the working one is not simply the only one
    auto p = std::make_shared<pp::Presentation>(app_, fullName);
    return p;
  }
};

TEST_F(ControllerTest, NamesFoldersAndVersion) {
  // The endings .ppt and .pptx are cut off whatever their case, and once only: a.ppt.pptx becomes
  // a.ppt. Other endings such as .pps stay part of the base name and so of the folder's name.
  struct Row {
    std::u16string fullName, name, base, assets;
  } rows[] = {
      {u"/c/Lesson.PPTX", u"Lesson.PPTX", u"Lesson", u"/c/Lesson_assets"},
      {u"/c/Lesson.ppt", u"Lesson.ppt", u"Lesson", u"/c/Lesson_assets"},
      {u"/c/Lesson.pps", u"Lesson.pps", u"Lesson.pps", u"/c/Lesson.pps_assets"},
      {u"/c/a.ppt.pptx", u"a.ppt.pptx", u"a.ppt", u"/c/a.ppt_assets"},
  };
  PPTController c(app_);
  EXPECT_EQ(c.GetStoredVersion(), 11);
  EXPECT_TRUE(c.IsVersion10OrLater());
  for (const Row& r : rows) {
    c.SetPresentation(Named(r.fullName));
    EXPECT_EQ(c.GetPresentationName(), r.name);
    EXPECT_EQ(c.GetPresentationBaseName(), r.base);
    EXPECT_EQ(c.GetAssetsFolder(), r.assets);
    // A given name takes the place of the base name; the folder in front still comes from the
    // presentation.
    EXPECT_EQ(c.GetAssetsFolder(u"Other"), u"/c/Other_assets");
  }
  app_->SetVersion(u"9.0");
  // A new controller is built after the version change, so the answer does not depend on what the
  // first one had read.
  EXPECT_EQ(PPTController(app_).IsVersion10OrLater(), false);
}

// Callers have to know which group a getter is in: the name and slide getters raise, while the
// others answer with a value that can pass for real data, such as 720 by 540 or "Slide 3". "Not
// found" also differs, 0 for an ID but -1 for an index.
TEST_F(ControllerTest, WithoutAPresentationTheThinGettersRaiseAndTheOthersGiveTheirDefaults) {
  PPTController c(app_);
  EXPECT_THROW(c.GetPresentationName(), com::ComError);
  EXPECT_THROW(c.GetSlide(1), com::ComError);
  EXPECT_EQ(c.GetSlideCount(), 0);
  EXPECT_EQ(c.GetSlideID(1), 0);
  EXPECT_EQ(c.GetSlideIndexByID(256), -1);
  EXPECT_EQ(c.GetSlideWidth(), 720);
  EXPECT_EQ(c.GetSlideHeight(), 540);
  EXPECT_EQ(c.GetSlideTitle(3), u"Slide 3");
  EXPECT_EQ(c.GetSlideTag(1, 15), u"");
  EXPECT_FALSE(c.SetCustomProperty(u"a", u"b"));
  EXPECT_FALSE(c.SavePresentation());
  EXPECT_EQ(c.GetCourseTitle(), u"");
}

TEST_F(ControllerTest, SlidesTitlesAndHiddenState) {
  auto p = app_->Add(true);
  for (int i = 1; i <= 3; ++i) p->AddSlide(i, 1);
  auto title = p->Slides()[0]->AddShape(pp::kPlaceholder, u"Title 1");
  title->isTitle = true;
  title->text = u"It`s here";
  // A title placeholder without text counts as no title, so slide 2 falls back to its number just
  // as slide 3 does, which has no placeholder at all.
  auto empty = p->Slides()[1]->AddShape(pp::kPlaceholder, u"Title 1");
  empty->isTitle = true;
  p->Slides()[2]->hidden = true;
  // The sides are swapped against the default of 720 by 540, so a getter that fell back to its
  // default would be caught.
  p->slideWidth = 540, p->slideHeight = 720;
  // No presentation is set here; the controller works on the one the application has open.
  PPTController c(app_);
  EXPECT_EQ(c.GetSlideCount(), 3);
  EXPECT_EQ(c.GetSlideTitle(1), u"It's here");
  EXPECT_EQ(c.GetSlideTitle(2), u"Slide 2");
  EXPECT_EQ(c.GetSlideTitle(3), u"Slide 3");
  // The IDs start at 256, so slide 2 has 257 and slide 3 has 258. They are separate from the
  // slide's position, which is what the reverse lookup returns.
  EXPECT_EQ(c.GetSlideID(2), 257);
  EXPECT_EQ(c.GetSlideIndexByID(258), 3);
  EXPECT_EQ(c.GetSlideIndexByID(999), -1);
  EXPECT_FALSE(c.IsSlideHidden(2));
  EXPECT_TRUE(c.IsSlideHidden(3));
  // A slide that does not exist counts as not hidden, so a false answer does not prove that the
  // slide is there.
  EXPECT_FALSE(c.IsSlideHidden(4));
  EXPECT_EQ(c.GetShapeCount(1), 1);
  EXPECT_EQ(c.GetSlideShape(1, 1), title);
  EXPECT_EQ(c.GetSlideWidth(), 540);
  EXPECT_EQ(c.GetSlideHeight(), 720);
  // Writing a title: the placeholder's text; a slide without one keeps none.
  c.SetSlideTitle(2, u"New");
  EXPECT_EQ(empty->text, u"New");
  // Slide 3 has no title placeholder and slide 9 does not exist. Both writes are dropped without
  // an error, and no placeholder is added.
  c.SetSlideTitle(3, u"Lost");
  c.SetSlideTitle(9, u"Lost");
  EXPECT_EQ(c.GetSlideTitle(3), u"Slide 3");

  // The prepared failure hits one access and is then used up, which is why the same question is
  // answered properly the second time.
  p->FailMember(u"Slides", com::E_FAIL, u"busy");
  EXPECT_EQ(c.GetSlideCount(), 0) << "a failing call gives the neutral value";
  EXPECT_EQ(c.GetSlideCount(), 3);
}

TEST_F(ControllerTest, TagsAndCourseValues) {
  auto p = std::make_shared<pp::Presentation>(app_, u"/c/Course.ppt");
  auto slide = p->AddSlide(1, 1);
  auto shape = slide->AddShape(pp::kAutoShape, u"");
  PPTController c(app_);
  c.SetPresentation(p);
  // Tags are addressed by their number in the tag table: 15 stands for _QVSLTOCNAME_, and 31 below
  // for _QVSOPID. Checking the slide itself under the plain name ties the number to the text that
  // is stored.
  EXPECT_TRUE(c.SetSlideTag(1, 15, u"Intro"));
  EXPECT_EQ(slide->GetTags().Get(u"_QVSLTOCNAME_"), u"Intro");
  EXPECT_EQ(c.GetSlideTocName(1), u"Intro");
  EXPECT_EQ(c.GetShapeTag(shape, u"_QVSOUID_"), u"") << "a shape without tags";
  shape->GetTags().Set(u"_QVSOPID", u"256");
  EXPECT_EQ(c.GetShapeTag(shape, PresentationTagName(31)), u"256");

  EXPECT_EQ(c.GetCourseTitle(), u"Course") << "no course name: the base name";
  EXPECT_TRUE(c.SetCourseName(u"First"));
  EXPECT_TRUE(c.SetCourseName(u"Second"));
  EXPECT_EQ(c.GetCourseTitle(), u"Second");
  ASSERT_EQ(p->CustomProperties().size(), 1u) << "written twice, added once";
  EXPECT_EQ(p->CustomProperties()[0].type, 4);
  // The property is stored as _QVCNAME_, so a lower-case request does not find it.
  EXPECT_EQ(c.GetCustomProperty(u"_qvcname_"), u"") << "names are read exactly";

  // The count is read from the leading digits, so "12abc" gives 12. Text without a number and
  // negative values both give 0, and a number too large for a long stops at LONG_MAX instead of
  // wrapping round.
  for (auto [text, count] :
       std::initializer_list<std::pair<const char16_t*, long>>{{u"3", 3},
                                                               {u"0", 0},
                                                               {u"-2", 0},
                                                               {u"x", 0},
                                                               {u"12abc", 12},
                                                               {u"99999999999999999999", LONG_MAX}}) {
    c.SetPresentationTag(1, text);
    EXPECT_EQ(c.GetTopicCount(), count) << WideToUtf8(text);
  }
  // A number outside the tag table is refused: writing returns false, and reading gives an empty
  // text.
  EXPECT_FALSE(c.SetPresentationTag(35, u"x"));
  EXPECT_EQ(c.GetPresentationTag(-1), u"");

  p->BuiltInProperties()[0].value = Variant::Text(u"A title");
  EXPECT_EQ(c.GetTitleProperty(), u"A title");
}

// Without a PowerPoint to attach to, a controller that shows errors says
// so once, with an OK button; one that does not stays quiet.
class ControllerConnectTest : public uitest::UiTest {
protected:
  void TearDown() override {
    // The test removes the PowerPoint factory for the whole process, so it has to be put back for
    // the tests that follow. Doing it here covers the case where an assertion ends the test early.
    pp::RegisterApplicationClass();
    UiTest::TearDown();
  }
};

TEST_F(ControllerConnectTest, AFailedConnectionIsShownOnlyWhenAsked) {
  // A null factory leaves nothing to create under this name, so attaching fails.
  com::RegisterProcessFactory(u"PowerPoint.Application", nullptr);
  PPTController quiet;  // connects at once, without showing errors
  EXPECT_EQ(quiet.GetApplication(), nullptr);
  EXPECT_TRUE(Script().snapshots.empty());

  // The answer has to be queued before Connect, which shows the box and waits for a button within
  // the call.
  Script().Then(platform::ui::UiStep::Click(platform::ui::kIdOk));
  quiet.showErrors = true;
  EXPECT_FALSE(quiet.Connect());
  // The snapshot is indexed next, so the test must stop here if no box was shown. A count of one
  // also rules out a repeated message.
  ASSERT_EQ(Script().snapshots.size(), 1u);
  const auto& shot = Script().snapshots[0];
  EXPECT_EQ(shot.name, u"XMessageBox");
  EXPECT_EQ(shot.texts.at(kIdXmbText), u"Couldn't connect to PowerPoint.");
  EXPECT_EQ(shot.PushButtonIds(), (std::vector<int>{platform::ui::kIdOk}));
  ExpectScriptUsedUp();

  // With PowerPoint there again, the same controller attaches.
  pp::RegisterApplicationClass();
  EXPECT_TRUE(quiet.Connect());
  EXPECT_NE(quiet.GetApplication(), nullptr);
  // The successful attempt shows no box, even with showErrors still on.
  EXPECT_EQ(Script().snapshots.size(), 1u);
}

TEST(PptDispatch, InvokeByNameReportsUnknownMembersAndRaisedErrorsAsFailures) {
  auto app = std::make_shared<pp::Application>();
  auto p = app->Add(true);
  Variant r;
  // A missing object is reported as a plain failure, like an unknown member or a raised error, so
  // callers need a single check.
  EXPECT_FALSE(InvokeByName(com::CallKind::PropertyGet, &r, nullptr, u"Slides"));
  EXPECT_FALSE(InvokeByName(com::CallKind::PropertyGet, &r, p, u"NoSuchMember"));
  // The refusal applies to the next access alone. The last call reaches the same member and gets
  // its object.
  p->FailMember(u"Slides", com::E_ACCESSDENIED, u"denied");
  EXPECT_FALSE(InvokeByName(com::CallKind::PropertyGet, &r, p, u"Slides"));
  EXPECT_TRUE(InvokeByName(com::CallKind::PropertyGet, &r, p, u"Slides"));
  EXPECT_NE(r.ToObject(), nullptr);
}

// Whole numbers, texts and dates have a text form. Booleans and fractions give an empty text, the
// same as a date that cannot be shown.
TEST(PptDispatch, VariantToText) {
  EXPECT_EQ(VariantToText(Variant::I4(42)), u"42");
  EXPECT_EQ(VariantToText(Variant::I4(-7)), u"-7");
  EXPECT_EQ(VariantToText(Variant::Bool(true)), u"");
  EXPECT_EQ(VariantToText(Variant::R8(1.5)), u"");
  EXPECT_EQ(VariantToText(Variant::Text(u"x")), u"x");
  // An automation date counts days from 30 December 1899. Day 39511 is 4 March 2008, and the
  // fraction .75, six in the evening, is dropped.
  EXPECT_EQ(VariantToText(Variant::Date(39511.75)), u"Tuesday, March 04, 2008");
  EXPECT_EQ(VariantToText(Variant::Date(0)), u"Saturday, December 30, 1899");
  EXPECT_EQ(VariantToText(Variant::Date(1e300)), u"") << "outside the calendar";
}

TEST(PptDispatch, ASaveWritesTheFileAndAFailedOneIsReportedAndLeavesIt) {
  auto app = std::make_shared<pp::Application>();
  const std::string deck = std::string(FW_SOURCE_DIR) + "/converter/tests/data/one-sound.ppt";
  const std::string copy = std::string(FW_TEST_BINARY_DIR) + "/controller-save.ppt";
  // copy_file throws when the target exists, so the copy of an earlier run has to go first.
  std::filesystem::remove(copy);
  std::filesystem::copy_file(deck, copy);
  // The copy takes over the source's permissions. Without write permission of its own the first
  // save would fail in a read-only source tree.
  std::filesystem::permissions(copy,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto p = app->Open(Utf8ToWide(copy), false, true);
  PPTController c(app);
  EXPECT_TRUE(c.SetCustomProperty(u"_QVCNAME_", u"x"));
  com::ErrorInfo e;
  EXPECT_TRUE(c.SavePresentation(&e)) << WideToUtf8(e.description);
  // A second application reads the copy from disk, so the value cannot come from the first
  // presentation's memory.
  auto reread = std::make_shared<pp::Application>()->Open(Utf8ToWide(copy), true, false);
  ASSERT_EQ(reread->CustomProperties().size(), 1u);
  EXPECT_EQ(reread->CustomProperties()[0].value.ToText(), u"x");

  // Taken after the good save and before the failing one. The property is changed to "y" in
  // between so that there is something to write.
  const auto size = std::filesystem::file_size(copy);
  EXPECT_TRUE(c.SetCustomProperty(u"_QVCNAME_", u"y"));
  std::filesystem::permissions(copy, std::filesystem::perms::owner_read);
  EXPECT_FALSE(c.SavePresentation(&e));
  EXPECT_NE(e.description.find(u"read-only"), std::u16string::npos) << WideToUtf8(e.description);
  EXPECT_EQ(std::filesystem::file_size(copy), size);
  std::filesystem::permissions(copy,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // With no presentation at all the save fails by its return value and does not raise.
  EXPECT_FALSE(PPTController(std::make_shared<pp::Application>()).SavePresentation(&e))
      << "no presentation to save";
}

// Listens for the event sent before a save and asks the hub library, at that moment, how deep the
// save lock is. This is how the test looks inside a save that is otherwise a single call.
class LockSink : public com::DispatchObject {
public:
  LockSink() : DispatchObject(u"Sink") {
    AddMember(pp::kEventPresentationBeforeSave, u"PresentationBeforeSave", [this](com::CallKind, com::Args&) {
      using Level = int (*)();
      auto level = reinterpret_cast<Level>(GetBinProcAddress(u"QvHub.dll", "TestHubLockLevel"));
      // -1 records that the event arrived but the library function was not found, so a failed
      // lookup is not mistaken for an open lock, which is 0.
      levelDuringSave = level ? level() : -1;
      return Variant();
    });
  }
  // Stays at -2 until an event arrives, so a save that never sent one can be told from one that
  // ran outside the lock.
  int levelDuringSave = -2;
};

TEST(PptDispatch, EverySaveIsBracketedByTheCoresSaveLock) {
  std::string dir = std::string(FW_TEST_BINARY_DIR) + "/savelock";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Comes before any setting is written, so that the install path goes into the test's own
  // settings folder and not into the user's.
  setenv("FENWRIGHT_HOME", (dir + "/settings").c_str(), 1);
  WriteAddInSetting(u"InstallPath", u"" FW_SHARED_TEST_TREE);
  // Values cached by earlier tests would hide the install path just written, so the caches are
  // dropped before the library is looked up.
  ResetSettingsCaches();
  using Count = int (*)();
  auto calls = reinterpret_cast<Count>(GetBinProcAddress(u"QvHub.dll", "TestHubLockCalls"));
  auto level = reinterpret_cast<Count>(GetBinProcAddress(u"QvHub.dll", "TestHubLockLevel"));
  ASSERT_NE(calls, nullptr);
  // Other tests in the same process may already have saved, so the counter is compared with this
  // starting value and not with 0.
  int before = calls();

  auto app = std::make_shared<pp::Application>();
  auto sink = std::make_shared<LockSink>();
  app->Events().Advise(sink);
  const std::string copy = dir + "/deck.ppt";
  std::filesystem::copy_file(std::string(FW_SOURCE_DIR) + "/converter/tests/data/one-sound.ppt", copy);
  std::filesystem::permissions(copy,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto p = app->Open(Utf8ToWide(copy), false, true);
  PPTController c(app);
  EXPECT_TRUE(c.SavePresentation());
  EXPECT_EQ(sink->levelDuringSave, 1) << "the save ran inside the lock";
  // Two calls for one save: one takes the lock and one gives it back. The failing save below adds
  // two more, which makes 4.
  EXPECT_EQ(calls() - before, 2);
  EXPECT_EQ(level(), 0);
  // Without the reset the 1 from the first save would still be there and would pass for the result
  // of the second.
  sink->levelDuringSave = -2;
  std::filesystem::permissions(copy, std::filesystem::perms::owner_read);
  EXPECT_FALSE(c.SavePresentation());  // the failure comes back
  EXPECT_EQ(sink->levelDuringSave, 1);
  EXPECT_EQ(calls() - before, 4);
  EXPECT_EQ(level(), 0) << "a failed save gives the lock back";

  // The environment and the caches belong to the whole process. Left as they are, they would point
  // later tests at this folder.
  unsetenv("FENWRIGHT_HOME");
  ResetSettingsCaches();
}

// ---- corpus

// The POI data file of the reader's tests: per file its slide count and
// titles.
struct PoiDeck {
  long slides = -1;
  std::map<long, std::string> titles;
  bool ok = false;
};

// Lines belong to the last "file" line above them. If the data file cannot be opened, the map
// comes back empty, and the caller asserts against that.
std::map<std::string, PoiDeck> ReadPoi() {
  std::map<std::string, PoiDeck> decks;
  std::ifstream in(std::string(FW_SOURCE_DIR) + "/converter/reader/tests/data/poi_corpus.txt");
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.rfind("file ", 0) == 0) {
      current = line.substr(5);
    } else if (line.rfind("slides ", 0) == 0) {
      decks[current].slides = std::stol(line.substr(7));
    } else if (line.rfind("slide ", 0) == 0) {
      // In "slide 12 title Intro" the search from 6 finds the space at 8, so the number is the two
      // characters from 6 and the title starts at 15. Other facts about a slide are passed over,
      // and a slide without a title gets no entry.
      size_t sp = line.find(' ', 6);
      if (line.compare(sp, 7, " title ") == 0)
        decks[current].titles[std::stol(line.substr(6, sp - 6))] = line.substr(sp + 7);
    } else if (line == "end ok") {
      decks[current].ok = true;
    }
  }
  return decks;
}

// A title as the dump writes it: vertical tabs as line feeds (POI's way),
// backslashes doubled, control characters as \xHH.
std::string DumpForm(std::u16string t) {
  // Has to come before the escaping: a vertical tab is then written as \x0A, while afterwards it
  // would already have become \x0B.
  std::replace(t.begin(), t.end(), u'\x0B', u'\x0A');
  std::string out;
  // The bytes are taken as unsigned. With a signed char, the UTF-8 bytes from 0x80 up would be
  // negative and fall under the test for control characters.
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

TEST(ControllerCorpus, SlideCountsIdsTitlesAndTagsAgreeWithPoiAndTheStandIn) {
  FW_NEED_CORPUS();
  const std::filesystem::path dir = fw_test::CorpusFolder();
  std::map<std::string, PoiDeck> poi = ReadPoi();
  ASSERT_FALSE(poi.empty());
  auto app = std::make_shared<pp::Application>();
  PPTController c(app);
  int decks = 0, slides = 0, tagged = 0;
  for (const auto& [name, expected] : poi) {
    // POI reads a "Current User" record whose token is not PowerPoint's;
    // the reader refuses such a file (its corpus test lists why).
    if (!expected.ok || name == "bug56240.ppt") continue;
    // Names the deck in each failure message, since one test runs through the whole corpus.
    SCOPED_TRACE(name);
    std::shared_ptr<pp::Presentation> p;
    try {
      p = app->Open(Utf8ToWide((dir / name).string()), true, false);
    } catch (const com::ComError& e) {
      ADD_FAILURE() << "POI reads it, the stand-in does not: " << WideToUtf8(e.Description());
      continue;
    }
    c.SetPresentation(p);
    ++decks;
    // The loop below indexes the slides by the expected count, so a mismatch has to end the test
    // before it reads past the end.
    ASSERT_EQ(c.GetSlideCount(), expected.slides);
    EXPECT_EQ(c.GetPresentationName(), Utf8ToWide(name));
    for (long i = 1; i <= expected.slides; ++i) {
      ++slides;
      const pp::Slide& s = *p->Slides()[size_t(i - 1)];
      EXPECT_EQ(c.GetSlideID(i), s.SlideId());
      EXPECT_EQ(c.GetSlideIndexByID(s.SlideId()), i);
      EXPECT_EQ(c.IsSlideHidden(i), s.hidden);
      auto t = expected.titles.find(i);
      std::string want = t == expected.titles.end() ? "" : t->second;
      // The expected title gets the same treatment as the controller's: backquotes become
      // apostrophes, and an empty title becomes "Slide" with its number. The dump itself holds the
      // title as it is in the file.
      std::replace(want.begin(), want.end(), '`', '\'');
      if (want.empty()) want = "Slide " + std::to_string(i);
      EXPECT_EQ(DumpForm(c.GetSlideTitle(i)), want) << "slide " << i;
      // The constness is cast away to reach GetTags on a slide held by const reference; the tags
      // are only read.
      for (const auto& [tag, value] : const_cast<pp::Slide&>(s).GetTags().Items()) {
        ++tagged;
        EXPECT_EQ(c.GetSlideTagByName(i, tag), value) << WideToUtf8(tag);
      }
      for (const auto& shape : s.Shapes())
        for (const auto& [tag, value] : shape->GetTags().Items()) {
          ++tagged;
          EXPECT_EQ(c.GetShapeTag(shape, tag), value) << WideToUtf8(tag);
        }
    }
    // The controller lets go of the presentation before the application closes it, so it is not
    // left working on a closed one while the next deck opens.
    c.SetPresentation(nullptr);
    app->Close(p.get());
  }
  // Lower bounds, so that a corpus folder or data file with most decks missing does not pass as
  // agreement.
  EXPECT_GT(decks, 50);
  EXPECT_GT(slides, 400);
  // The number of tags goes into the test report and is not checked, so a run that met no tags can
  // be noticed there.
  RecordProperty("slide_tags", tagged);
}

// The POI dump of the stand-in's tests: per file the built-in title and the
// custom properties whose values are texts or whole numbers.
std::map<std::string, std::map<std::string, std::string>> ReadPoiProperties() {
  std::map<std::string, std::map<std::string, std::string>> decks;
  std::ifstream in(std::string(FW_SOURCE_DIR) + "/powerpoint/tests/data/poi_properties.txt");
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.rfind("file ", 0) == 0) {
      current = line.substr(5);
      // Creates the entry even if no property follows, so a deck without properties still gets its
      // slide order checked.
      decks[current];
    } else if (line.rfind("Title ", 0) == 0) {
      decks[current]["Title"] = line.substr(6);
    } else if (line.rfind("custom ", 0) == 0) {
      // The first equals sign ends the name, so "custom Author=A=B" gives the name Author and the
      // value A=B. The prefix stays in the key, which keeps a custom property called Title apart
      // from the built-in one.
      size_t eq = line.find('=');
      if (eq != std::string::npos) decks[current]["custom " + line.substr(7, eq - 7)] = line.substr(eq + 1);
    }
  }
  return decks;
}

// Escapes as DumpForm does but leaves a vertical tab as \x0B, because the line feed rule applies
// to the slide titles and not to the properties.
std::string Escaped(const std::u16string& t) {
  std::string out;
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

TEST(ControllerCorpus, DocumentPropertiesAgreeWithPoiAndTheOrderHoldsEveryVisibleSlide) {
  FW_NEED_CORPUS();
  const std::filesystem::path dir = fw_test::CorpusFolder();
  auto poi = ReadPoiProperties();
  ASSERT_FALSE(poi.empty());
  auto app = std::make_shared<pp::Application>();
  PPTController c(app);
  int decks = 0, values = 0;
  for (const auto& [name, props] : poi) {
    std::shared_ptr<pp::Presentation> p;
    try {
      p = app->Open(Utf8ToWide((dir / name).string()), true, false);
    } catch (const com::ComError&) {
      continue;  // the reader's own corpus test accounts for refused decks
    }
    SCOPED_TRACE(name);
    c.SetPresentation(p);
    ++decks;
    // Only what the dump lists is compared; a property the controller can read but the dump lacks
    // goes unnoticed. The substr(7) below takes the "custom " prefix off again.
    for (const auto& [key, value] : props) {
      ++values;
      if (key == "Title")
        EXPECT_EQ(Escaped(c.GetTitleProperty()), value);
      else
        EXPECT_EQ(Escaped(c.GetCustomProperty(Utf8ToWide(key.substr(7)))), value) << key;
    }
    // No course tags in these decks: one topic per visible slide, or every
    // slide when all are hidden.
    std::vector<long> visible;
    for (long i = 1; i <= c.GetSlideCount(); ++i)
      if (!c.IsSlideHidden(i)) visible.push_back(i);
    // The order follows the visible slides only where no topic count is stored, so a deck that
    // carries one is left out of this check.
    if (c.GetTopicCount() == 0) {
      // With slides 1 to 4 and slide 2 hidden, the order has to be 1, 3, 4. When all slides are
      // hidden just the length is compared, as there is no visible list to match.
      std::vector<long> order = GetSlideOrder(c, true);
      if (visible.empty())
        EXPECT_EQ(order.size(), size_t(c.GetSlideCount()));
      else
        EXPECT_EQ(order, visible);
    }
    c.SetPresentation(nullptr);
    app->Close(p.get());
  }
  // Decks the reader refuses are passed over without a failure, so this bound is what catches a
  // run in which too few could be opened.
  EXPECT_GT(decks, 50);
  RecordProperty("property_values", values);
}

}  // namespace
