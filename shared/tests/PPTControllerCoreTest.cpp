// The core's controller questions, its interaction queries and edit
// reference, and the save wrappers of its dispatch members.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "powerpoint/PowerPoint.h"
#include "shared/CmdBarDispatch.h"
#include "shared/PPTController.h"
#include "shared/SmartObjects.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;

namespace {

// An empty type or configuration leaves the tag off altogether, which is how the tests make an
// object without a type.
std::shared_ptr<pp::Shape> AddFlash(const std::shared_ptr<pp::Slide>& slide, const std::u16string& cls,
                                    const std::u16string& movie, const std::u16string& type,
                                    const std::u16string& config = u"") {
  auto shape = slide->AddShape(pp::kOleControl, u"flash");
  shape->oleClass = cls;
  shape->movie = movie;
  if (!type.empty()) shape->GetTags().Set(u"_QVSOTYPE_", type);
  if (!config.empty()) shape->GetTags().Set(u"_QVCFG_", config);
  return shape;
}

TEST(ControllerCore, UrlParametersAndFlashClassNames) {
  struct Case {
    const char16_t* url;
    bool found;
    long start, value;
  };
  // The start is the position of the separator and the value that of the first character after
  // "=". In "a.swf?testdata=x" the "?" is at 5, the name fills 6 to 13, "=" is at 14 and the value
  // begins at 15. A name without a separator before it or "=" right after it does not count.
  const Case cases[] = {{u"a.swf?testdata=x", true, 5, 15},    {u"a.swf?x=1&testdata=y", true, 9, 19},
                        {u"a.swf?testdatax=1", false, -1, -1}, {u"a.swf&testdata", false, -1, -1},
                        {u"testdata=1", false, -1, -1},        {u"", false, -1, -1}};
  for (const Case& c : cases) {
    // Starting from 7 shows that a failed search writes -1 to both positions instead of leaving
    // them alone.
    long start = 7, value = 7;
    EXPECT_EQ(HasUrlParam(c.url, u"testdata", &start, &value), c.found);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(value, c.value);
  }
  // Class names match in any letter case but only as a whole, so an added "1" is enough to fail.
  EXPECT_TRUE(IsFlashControlClassName(u"qvswfview"));
  EXPECT_TRUE(IsFlashControlClassName(u"TESSARINEFLASHWRAPPER"));
  EXPECT_FALSE(IsFlashControlClassName(u"QvSwfView1"));
  EXPECT_FALSE(IsFlashControlClassName(u"Unknown"));
}

TEST(ControllerCore, SmartObjectsCountByClassTestdataAndType) {
  auto app = std::make_shared<pp::Application>();
  auto p = app->Add(true);
  auto slide = p->AddSlide(1, 1);
  p->AddSlide(2, 1);
  // Three shapes qualify, since each needs both a Flash class and a testdata parameter. Their
  // positions, counted from 0, are 0 for the quiz, 1 for the survey and 2 for the one without a
  // type; the other shapes take no position.
  AddFlash(slide, u"ZRFlashWrapper", u"q.swf?testdata=1", u"Quiz");
  slide->AddShape(pp::kAutoShape, u"box");
  AddFlash(slide, u"QvSwfView", u"s.swf?a=b&testdata=2", u"survey");
  AddFlash(slide, u"QvSwfView", u"plain.swf", u"quiz");            // no testdata
  AddFlash(slide, u"OtherControl", u"o.swf?testdata=3", u"quiz");  // not Flash
  auto unnamed = AddFlash(slide, u"FlashControl", u"u.swf?testdata=4", u"");
  PPTController c(app);
  EXPECT_EQ(c.CountSmartObjects(1), 3);
  EXPECT_EQ(c.CountQuizzes(1), 1);
  EXPECT_EQ(c.CountSurveys(1), 1);
  EXPECT_TRUE(c.SlideHasQuizzes(1));
  EXPECT_TRUE(c.SlideHasSurveys(1));
  EXPECT_FALSE(c.SlideHasSmartObjects(2));
  EXPECT_FALSE(c.SlideHasSmartObjects(9));  // no such slide
  // Field 1 is the type, with "unknown" standing in for a missing tag. Field 0 is an identifier
  // made of the slide number and the object's position, so slide 1, position 2 gives "so001_002".
  EXPECT_EQ(c.GetSmartObjectField(1, 2, 1), u"unknown");
  EXPECT_EQ(c.GetSmartObjectField(1, 2, 0), u"so001_002");
  EXPECT_EQ(c.GetSmartObjectField(1, 3, 1), u"");  // fewer objects
  // Asked through the shape alone, the same object gets 000 as its position, so this identifier
  // differs from the one found by index.
  EXPECT_EQ(c.GetShapeSmartObjectField(unnamed, 0), u"so001_000");
  EXPECT_EQ(c.GetSelectedSlideIndex(), -1) << "the window shows no slide yet";
  app->currentSlide = 2;
  EXPECT_EQ(c.GetSelectedSlideIndex(), 2);
  app->Close(p.get());
  // Closing the presentation must win over currentSlide, which was set to 2 above.
  EXPECT_EQ(c.GetSelectedSlideIndex(), -1);
  EXPECT_EQ(c.GetSelectedShape(), nullptr);
}

// Without a configuration the reference is the movie as it stands. Otherwise it is the
// configuration followed by the movie's text from the separator before testdata to the end:
// "&testdata=q.xml&y=2" is kept, while "x=1" before it is dropped. The separator is copied
// unchanged, so no "?" is put in.
TEST(ControllerCore, TheEditReferenceJoinsTheConfigurationAndTheTestdataPart) {
  auto app = std::make_shared<pp::Application>();
  auto slide = app->Add(true)->AddSlide(1, 1);
  PPTController c(app);
  struct Case {
    const char16_t* movie;
    const char16_t* config;
    const char16_t* ref;
  };
  const Case cases[] = {{u"m.swf?testdata=q.xml", u"", u"m.swf?testdata=q.xml"},
                        {u"m.swf?x=1&testdata=q.xml&y=2", u"cfg.xml", u"cfg.xml&testdata=q.xml&y=2"},
                        {u"m.swf?x=1", u"cfg.xml", u"cfg.xml"}};
  for (const Case& k : cases)
    EXPECT_EQ(c.GetSmartObjectEditRef(AddFlash(slide, u"QvSwfView", k.movie, u"quiz", k.config)), k.ref);
  // A null shape and one that is no Flash control both give an empty reference instead of an
  // error.
  EXPECT_EQ(c.GetSmartObjectEditRef(nullptr), u"");
  EXPECT_EQ(c.GetSmartObjectEditRef(slide->AddShape(pp::kAutoShape, u"box")), u"");
}

TEST(ControllerCore, SavedMeansAFileAndNoChanges) {
  auto app = std::make_shared<pp::Application>();
  PPTController c(app);
  struct Case {
    const char16_t* fullName;
    bool saved;
    bool answer;
  };
  // A presentation without a file name does not count as saved even when its saved flag is set,
  // because it has never been stored.
  const Case cases[] = {{u"", true, false}, {u"/d/a.ppt", false, false}, {u"/d/a.ppt", true, true}};
  for (const Case& k : cases) {
    // Built directly and handed to the controller, so the application itself never has an open
    // presentation.
    auto p = std::make_shared<pp::Presentation>(app, k.fullName);
    p->saved = k.saved;
    c.SetPresentation(p);
    EXPECT_EQ(c.IsPresentationSaved(), k.answer) << WideToUtf8(k.fullName);
  }
  c.SetPresentation(nullptr);
  // With nothing to ask, the query throws instead of answering false, so callers have to expect
  // the exception.
  EXPECT_THROW(c.IsPresentationSaved(), com::ComError) << "no presentation open";
  EXPECT_EQ(PptDispatch::GetLong9(nullptr), 0) << "no call on a null object";
}

TEST(ControllerCore, SaveAsReportsAFailureAndStillGivesTheLockBack) {
  std::string dir = std::string(FW_TEST_BINARY_DIR) + "/saveas-lock";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Has to come before the setting is written, so that it lands in the test's own folder. The
  // caches are reset afterwards so that the install path is read anew when the library is looked
  // up.
  setenv("FENWRIGHT_HOME", (dir + "/settings").c_str(), 1);
  WriteAddInSetting(u"InstallPath", u"" FW_SHARED_TEST_TREE);
  ResetSettingsCaches();
  using Count = int (*)();
  // The counters live inside the loaded library, so they are reached through exported functions
  // found by name.
  auto calls = reinterpret_cast<Count>(GetBinProcAddress(u"QvHub.dll", "TestHubLockCalls"));
  auto level = reinterpret_cast<Count>(GetBinProcAddress(u"QvHub.dll", "TestHubLockLevel"));
  ASSERT_NE(calls, nullptr);
  auto app = std::make_shared<pp::Application>();
  const std::string copy = dir + "/deck.ppt";
  std::filesystem::copy_file(std::string(FW_SOURCE_DIR) + "/converter/tests/data/one-sound.ppt", copy);
  std::filesystem::permissions(copy,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto p = app->Open(Utf8ToWide(copy), false, true);
  // The library's count runs on for as long as it is loaded, so the test compares differences and
  // not totals.
  int before = calls();
  com::ErrorInfo e;
  // The target folder does not exist, which makes the save itself fail after the lock has been
  // taken. The two calls counted below are the lock and its release.
  EXPECT_FALSE(PptDispatch::SaveAs2(p, Utf8ToWide(dir + "/no/such/folder/x.ppt"), 1, &e));
  EXPECT_FALSE(e.description.empty());
  EXPECT_EQ(calls() - before, 2);
  EXPECT_EQ(level(), 0);
  EXPECT_TRUE(PptDispatch::SaveAs3(p, Utf8ToWide(dir + "/y.ppt"), 1, 0));
  // The successful save adds another pair, so failure and success use the lock in the same way.
  EXPECT_EQ(calls() - before, 4);
  EXPECT_EQ(level(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "/y.ppt"));
  // A null presentation is reported as a failed save, and the lock level must still be zero
  // afterwards.
  EXPECT_FALSE(PptDispatch::SaveAs2(nullptr, u"z.ppt", 1));
  EXPECT_EQ(level(), 0);
}

}  // namespace
