// The controller's deletes and counts, the purge's refusal to work from an
// incomplete keep list, and the small button and path routines of the
// course dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "powerpoint/PowerPoint.h"
#include "shared/DButton.h"
#include "shared/PPTController.h"
#include "shared/TextConversion.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

// Gives each test a three-slide presentation held in memory and a real Deck_assets folder beside
// its path, so the purge works on actual files. c_ is built from app_ and must stay declared after
// it.
class CourseControllerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The test's own name is part of the path, so tests do not see each other's files.
    dir_ = fs::path(FW_TEST_BINARY_DIR) / "course-controller" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Deck_assets");
    p_ = std::make_shared<pp::Presentation>(app_, Utf8ToWide((dir_ / "Deck.ppt").string()));
    for (int i = 1; i <= 3; ++i) p_->AddSlide(i, 12);
    c_.SetPresentation(p_);
  }
  // A set, because a directory is listed in no fixed order.
  std::set<std::string> Left() {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_ / "Deck_assets"))
      out.insert(e.path().filename().string());
    return out;
  }
  std::shared_ptr<pp::Application> app_ = std::make_shared<pp::Application>();
  std::shared_ptr<pp::Presentation> p_;
  PPTController c_{app_};
  fs::path dir_;
};

TEST_F(CourseControllerTest, PurgeDeletesNothingWhenATagOrTheBackgroundValueCannotBeRead) {
  Touch(dir_ / "Deck_assets/a.wav");
  Touch(dir_ / "Deck_assets/b.wav");
  Touch(dir_ / "Deck_assets/stray.wav");
  // Slides() counts from 0 while the controller counts from 1, so this is slide 1.
  p_->Slides()[0]->GetTags().Set(u"_QVSLNARR_", u"a.wav");
  p_->Slides()[2]->GetTags().Set(u"_QVSLNARR_", u"b.wav");
  const std::set<std::string> all{"a.wav", "b.wav", "stray.wav"};

  // Slide 3's tag cannot be read: b.wav is live, so nothing goes.
  p_->Slides()[2]->GetTags().FailMember(u"Item", com::E_FAIL, u"busy", 1);
  // The failure is set to happen once and is used up by this purge. The next step therefore meets
  // its own failure alone.
  c_.PurgeUnusedAssets();
  EXPECT_EQ(Left(), all);

  // The document properties cannot be read: the background audio may be any file.
  p_->FailMember(u"CustomDocumentProperties", com::E_FAIL, u"busy", 1);
  c_.PurgeUnusedAssets();
  EXPECT_EQ(Left(), all);

  // The slides cannot be counted.
  p_->FailMember(u"Slides", com::E_FAIL, u"busy", 1);
  c_.PurgeUnusedAssets();
  EXPECT_EQ(Left(), all);

  // With everything readable the stray file goes.
  c_.PurgeUnusedAssets();
  // The same files and tags now lose the stray, which shows that the failures, and nothing else,
  // held the purge back before.
  EXPECT_EQ(Left(), (std::set<std::string>{"a.wav", "b.wav"}));
}

TEST_F(CourseControllerTest, PurgeKeepsTheBackgroundAudioNamedInAnotherCase) {
  Touch(dir_ / "Deck_assets/music.mp3");
  Touch(dir_ / "Deck_assets/old.mp3");
  ASSERT_TRUE(c_.SetCustomProperty(u"_qvcbaudfile_", u"music.mp3"));
  c_.PurgeUnusedAssets();
  // old.mp3 has to go, or a purge that did nothing would pass as well.
  EXPECT_EQ(Left(), (std::set<std::string>{"music.mp3"}));
}

TEST_F(CourseControllerTest, DeletesCustomPropertiesAndSlideTags) {
  ASSERT_TRUE(c_.SetPresentationTag(8, u"music.mp3"));
  ASSERT_TRUE(c_.SetCustomProperty(u"Other", u"1"));
  // The result is the number of properties deleted, so repeating the call below gives 0.
  EXPECT_EQ(c_.DeleteCustomPropertyByTag(8), 1);
  EXPECT_EQ(c_.GetPresentationTag(8), u"");
  EXPECT_EQ(c_.GetCustomProperty(u"Other"), u"1") << "only the one named";
  EXPECT_EQ(c_.DeleteCustomPropertyByTag(8), 0) << "already gone";
  EXPECT_EQ(c_.DeleteCustomProperty(u"other"), 1) << "names match without case";
  EXPECT_TRUE(p_->CustomProperties().empty());
  // An unknown collection and a built-in property both give 0 without an exception.
  EXPECT_EQ(c_.DeleteDocumentProperty(u"NoSuchCollection", u"x"), 0);
  EXPECT_EQ(c_.DeleteDocumentProperty(u"BuiltInDocumentProperties", u"Title"), 0);
  EXPECT_EQ(c_.DeleteCustomPropertyByTag(999), 0) << "no such tag";

  ASSERT_TRUE(c_.SetSlideTag(2, 15, u"Intro"));
  ASSERT_TRUE(c_.SetSlideTag(2, 14, u"1"));
  c_.DeleteSlideTag(2, 15);
  // Reads the tag from the presentation itself, so the check does not rest on the controller's own
  // reading.
  EXPECT_EQ(p_->Slides()[1]->GetTags().Get(u"_QVSLTOCNAME_"), u"");
  EXPECT_EQ(c_.GetSlideTag(2, 14), u"1");
  // Unlike the property deletes, which answer 0 when there is nothing to delete, a slide number
  // beyond the three slides throws.
  EXPECT_THROW(c_.DeleteSlideTagByName(9, u"X"), com::ComError) << "no such slide";
}

TEST_F(CourseControllerTest, CountsOpenPresentations) {
  // The fixture's presentation was built directly and not added to the application, so it does not
  // count.
  EXPECT_EQ(c_.GetPresentationCount(), 0);
  app_->Add(false);
  app_->Add(false);
  EXPECT_EQ(c_.GetPresentationCount(), 2);
}

TEST(CourseDialogRoutines, ButtonIconsTooltipsAndTheTextAfterTheLastSeparator) {
  DButton b(5, u"Up");
  b.SetIcons(0, 0, 0, false);
  EXPECT_FALSE(b.Icons().Any());
  // The second icon is left at 0 and must stay 0, not fall back to the normal one.
  b.SetIcons(101, 0, 103, true);
  EXPECT_EQ(b.Icons().normal, 101);
  EXPECT_EQ(b.Icons().hot, 0);
  EXPECT_EQ(b.Icons().disabled, 103);
  EXPECT_TRUE(b.Icons().alphaBlend);
  EXPECT_TRUE(b.Icons().destroyWithButton);

  const ResourceStrings strings{{7, u"Move up"}};
  SetButtonTooltipFromResource(b, 7, strings);
  EXPECT_EQ(b.Tooltip(), u"Move up");
  // No string has the number 8. The tooltip set just before must be cleared, or the button would
  // keep the wrong text.
  SetButtonTooltipFromResource(b, 8, strings);
  EXPECT_EQ(b.Tooltip(), u"");

  // Both kinds of slash separate, and whichever comes last decides. A closing separator leaves an
  // empty name, and a text without one comes back whole.
  const std::pair<const char16_t*, const char16_t*> rows[] = {
      {u"C:\\a\\b.wav", u"b.wav"}, {u"/a/b/c.mp3", u"c.mp3"},  {u"a/b\\c", u"c"}, {u"a\\b/c", u"c"},
      {u"C:\\dir\\", u""},         {u"name.wav", u"name.wav"}, {u"", u""},
  };
  for (const auto& [path, name] : rows) EXPECT_EQ(GetTextAfterLastSeparator(path), name) << WideToUtf8(path);
}

}  // namespace
