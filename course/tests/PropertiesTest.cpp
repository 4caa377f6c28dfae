// The Presentation Properties sheet over the stand-in: how typed values
// are read, what the pages show for stored values, and what OK and Cancel
// write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "course/DPresentationProperties.h"
#include "powerpoint/PowerPoint.h"
#include "shared/TextConversion.h"
#include "shared/tests/UiTestSupport.h"

namespace pp = platform::powerpoint;
namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace course;

namespace {

// Each row is run both ways: the seconds read from the text, and those seconds written back as the
// field shows them.
TEST(CourseDuration, TypedTextIsHeldWithinOneSecondAndAnHour) {
  struct Case {
    const char16_t* typed;
    int seconds;
    const char16_t* shown;
  };
  // Only the total is held within the limits, not the parts: "90:00" gives 5,400 and is cut to
  // 3,599, while "0:75" passes as 75 and is shown as "01:15". Reading a part stops at the first
  // character that is no digit, so "1:5x" is 60 + 5 and "x:20" has 0 minutes. Without a colon
  // there is no seconds part, and "45" is taken neither as seconds nor as minutes but raised from
  // 0 to 1.
  const Case cases[] = {{u"2:30", 150, u"02:30"}, {u"0:0", 1, u"00:01"},   {u"90:00", 3599, u"59:59"},
                        {u"45", 1, u"00:01"},     {u"1:5x", 65, u"01:05"}, {u"x:20", 20, u"00:20"},
                        {u"", 1, u"00:01"},       {u"0:75", 75, u"01:15"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDuration(c.typed), c.seconds) << WideToUtf8(c.typed);
    EXPECT_EQ(FormatDuration(ParseDuration(c.typed)), c.shown) << WideToUtf8(c.typed);
  }
}

TEST(CourseTitle, OnlyWhatTheCodePageCannotHoldBecomesAnUnderscore) {
  EXPECT_EQ(CodePageSafeTitle(u"Why? Caf\u00e9"), u"Why? Caf\u00e9");
  // A typed "?" must survive beside the replacements, so a question mark in the converted text
  // cannot serve as the sign of a lost character.
  EXPECT_EQ(CodePageSafeTitle(u"\u4e2d\u6587?"), u"__?");
  // This character takes two UTF-16 units but must give a single underscore, so replacement goes
  // by character and not by unit.
  EXPECT_EQ(CodePageSafeTitle(u"a\U0001F600b"), u"a_b");
}

class PropertiesTest : public uitest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    // Each test gets a folder under its own name, emptied first so that files left by an earlier
    // run cannot change a result.
    dir_ = fs::path(FW_TEST_BINARY_DIR) / "props" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::shared_ptr<pp::Presentation> Deck(int slides) {
    auto p = app_->Add(true);
    // AddSlide counts positions from 1, whereas Slides() is indexed from 0 in the tests below.
    for (int i = 1; i <= slides; ++i) p->AddSlide(i, 12);
    return p;
  }
  // Create returns with the sheet open instead of running it modally, so a test can work its
  // controls directly. The stored values are read while it opens, so set them before this call.
  std::unique_ptr<DPresentationPropertiesSheet> Open() {
    auto s = std::make_unique<DPresentationPropertiesSheet>(&c_);
    s->Create();
    return s;
  }
  std::u16string Custom(const std::shared_ptr<pp::Presentation>& p, const std::u16string& name) {
    for (auto& prop : p->CustomProperties())
      if (prop.name == name) return prop.value.TextValue();
    return u"<none>";
  }
  static std::u16string Text(DPresentationPropertiesSheet& s, int id) { return s.FindDeep(id)->Text(); }
  // The id must belong to a button on the sheet or one of its pages, as the result of the cast is
  // dereferenced unchecked.
  static ui::Button& ButtonOf(DPresentationPropertiesSheet& s, int id) {
    return *dynamic_cast<ui::Button*>(s.FindDeep(id));
  }
  // Joins the texts of all snapshots taken so far, so a message is found whichever box showed it.
  std::u16string Shown() {
    std::u16string all;
    for (const auto& snap : Script().snapshots)
      for (const auto& [id, text] : snap.texts) all += text + u"\n";
    return all;
  }

  // Must stay declared before c_: members are initialised in declaration order, and the controller
  // is built from this pointer.
  std::shared_ptr<pp::Application> app_ = std::make_shared<pp::Application>();
  PPTController c_{app_};
  fs::path dir_;
};

TEST_F(PropertiesTest, StoredValuesAreShownWithTheirDefaults) {
  struct Case {
    const char16_t *passMark, *repeat;
    const char16_t* shownPass;
    int radio;
    const char16_t* count;
  };
  // A pass mark out of range falls back to 75 instead of moving to the nearest limit, as "150" and
  // "-5" show. A repeat value of "255" selects continuous and "0" selects none; in both cases the
  // count field shows 1 because no number of times applies.
  const Case cases[] = {{u"150", u"3", u"75", kIdRepeatTimes, u"3"},
                        {u"", u"", u"75", kIdRepeatContinuous, u"1"},
                        {u"40", u"0", u"40", kIdRepeatNone, u"1"},
                        {u"-5", u"255", u"75", kIdRepeatContinuous, u"1"}};
  for (const Case& c : cases) {
    // A new presentation for each case keeps the tags of the case before from leaking in.
    auto p = Deck(1);
    c_.SetPresentation(p);
    // A case without text leaves the tag unset, which tests the default for a value that was never
    // stored.
    if (*c.passMark) c_.SetPresentationTag(4, c.passMark);
    if (*c.repeat) c_.SetPresentationTag(11, c.repeat);
    auto s = Open();
    EXPECT_EQ(Text(*s, kIdPassMark), c.shownPass) << WideToUtf8(c.passMark);
    EXPECT_EQ(ButtonOf(*s, c.radio).Check(), 1) << WideToUtf8(c.repeat);
    EXPECT_EQ(Text(*s, kIdRepeatCount), c.count);
    EXPECT_EQ(Text(*s, kIdVolume), u"50");
    EXPECT_EQ(ButtonOf(*s, kIdScored).Check(), 1) << "scoring is on without a value";
    EXPECT_EQ(Text(*s, kIdDuration), u"00:10");
    EXPECT_FALSE(s->FindDeep(kIdDuration)->IsEnabled());
    EXPECT_FALSE(s->FindDeep(kIdRepeatCount)->IsEnabled()) << "no background audio";
  }
}

TEST_F(PropertiesTest, OkWritesTheValuesAndCancelWritesNothing) {
  auto p = Deck(2);
  c_.SetPresentation(p);
  // This tag is the single custom property counted after Cancel, and the value that OK must later
  // replace with "0".
  c_.SetPresentationTag(11, u"3");
  p->Slides()[0]->advanceTime = 7;
  {
    auto s = Open();
    s->SendCommand(kIdRepeatNone);
    s->SendCommand(ui::kIdCancel);
    EXPECT_TRUE(s->IsEnded());
  }
  EXPECT_EQ(p->CustomProperties().size(), 1u) << "Cancel wrote nothing";
  for (auto& slide : p->Slides()) EXPECT_EQ(slide->GetTags().Count(), 0u);

  auto s = Open();
  EXPECT_FALSE(ButtonOf(*s, kIdRepeatNone).Click()) << "disabled without background audio";
  // Background audio has to be on first, because the repeat choices take no click while it is off.
  ButtonOf(*s, kIdAudioOn).Click();
  ButtonOf(*s, kIdRepeatNone).Click();
  ButtonOf(*s, kIdScored).Click();
  s->SendCommand(ui::kIdOk);
  EXPECT_TRUE(s->IsEnded());
  EXPECT_EQ(Custom(p, u"_QVCBAUDREPEAT_"), u"0");
  EXPECT_EQ(Custom(p, u"_QVCSCORED_"), u"0");
  // The pass mark is stored even though scoring has just been switched off.
  EXPECT_EQ(Custom(p, u"_QVCREQSCORE_"), u"75");
  EXPECT_EQ(Custom(p, u"_QVCBAUDVOL_"), u"50");
  EXPECT_EQ(Custom(p, u"_QVCBAUD_"), u"1");
  EXPECT_EQ(Custom(p, u"_QVCNAME_"), u"<none>") << "an unchanged title is not stored";
  EXPECT_EQ(p->Slides()[0]->advanceTime, 7) << "no advance times are committed";
  EXPECT_EQ(p->Slides()[0]->GetTags().Get(u"_QVSLREQ_"), u"true");
  ExpectScriptUsedUp();
}

TEST_F(PropertiesTest, TheTitleKeepsItsQuestionMarksAndIsStoredOnlyWhenChanged) {
  auto p = Deck(1);
  c_.SetPresentation(p);
  c_.SetCourseName(u"Ready? \u4e2d");
  {
    auto s = Open();
    EXPECT_EQ(Text(*s, kIdTitle), u"Ready? _");
    s->SendCommand(ui::kIdOk);
  }
  // The field showed "Ready? _", so writing it back unchanged would have destroyed the character
  // the code page cannot hold.
  EXPECT_EQ(Custom(p, u"_QVCNAME_"), u"Ready? \u4e2d");
  auto s = Open();
  dynamic_cast<ui::Edit*>(s->FindDeep(kIdTitle))->Type(u"Steady?");
  s->SendCommand(ui::kIdOk);
  EXPECT_EQ(Custom(p, u"_QVCNAME_"), u"Steady?");
}

TEST_F(PropertiesTest, SwitchingTheTimingOnAsksWithTheDuration) {
  auto p = Deck(1);
  c_.SetPresentation(p);
  auto s = Open();
  ButtonOf(*s, kIdTimingOn).Click();
  EXPECT_TRUE(s->FindDeep(kIdDuration)->IsEnabled());
  dynamic_cast<ui::Edit*>(s->FindDeep(kIdDuration))->Type(u"1:30");
  EXPECT_EQ(Text(*s, kIdDuration), u"01:30");
  s->PresentationPage().StepDuration(-1);
  s->PresentationPage().StepDuration(+1);
  EXPECT_EQ(s->PresentationPage().DurationSeconds(), 90);

  // The answers are queued before OK is sent because the question comes up inside that call. They
  // are used in order: Cancel for the first OK, then OK for the second.
  Script().Then(ui::UiStep::Click(ui::kIdCancel)).Then(ui::UiStep::Click(ui::kIdOk));
  s->SendCommand(ui::kIdOk);
  EXPECT_FALSE(s->IsEnded());
  // The message gives the minutes without a leading zero, unlike the field, which shows "01:30".
  EXPECT_NE(Shown().find(u"changed to 1:30 (min:sec) long."), std::u16string::npos);
  EXPECT_TRUE(p->CustomProperties().empty()) << "declined: nothing written";
  // The refusal stored nothing, so the sheet asks again here and takes the second answer.
  s->SendCommand(ui::kIdOk);
  EXPECT_TRUE(s->IsEnded());
  EXPECT_EQ(Custom(p, u"_QVCNOAUDIO_"), u"1");
  EXPECT_NE(Custom(p, u"_QVCSTIMING_"), u"<none>");
  ExpectScriptUsedUp();
}

TEST_F(PropertiesTest, TheDurationSpinStopsAtOneSecond) {
  Deck(1);
  c_.SetPresentation(app_->Presentations().back());
  auto s = Open();
  ButtonOf(*s, kIdTimingOn).Click();
  dynamic_cast<ui::Edit*>(s->FindDeep(kIdDuration))->Type(u"0:01");
  s->PresentationPage().StepDuration(-1);
  EXPECT_EQ(Text(*s, kIdDuration), u"00:01");
}

TEST_F(PropertiesTest, PlayOpensOnlyAnExistingSoundFileInTheAssetsFolder) {
  // Built with a full path, unlike the decks from Deck(), because the assets folder "Deck_assets"
  // lies beside the presentation file.
  auto p = std::make_shared<pp::Presentation>(app_, Utf8ToWide((dir_ / "Deck.ppt").string()));
  p->AddSlide(1, 12);
  c_.SetPresentation(p);
  fs::create_directories(dir_ / "Deck_assets");
  std::ofstream(dir_ / "evil.txt") << "x";
  // Seen from the assets folder this path leads to a file that does exist, so Play cannot be
  // refusing it merely because it is missing.
  c_.SetPresentationTag(8, u"../evil.txt");
  auto s = Open();
  EXPECT_FALSE(s->PresentationPage().Play()) << "not a sound file, not in the folder";
  EXPECT_EQ(s->PresentationPage().AudioFolder(), u"..");
  c_.SetPresentationTag(8, u"../missing.wav");
  auto again = Open();
  EXPECT_FALSE(again->PresentationPage().Play()) << "a folder from the stored value is never used";
}

// ---- Slides page

std::shared_ptr<pp::Shape> AddFlash(const std::shared_ptr<pp::Slide>& slide, const std::u16string& movie,
                                    const std::u16string& type) {
  auto shape = slide->AddShape(pp::kOleControl, u"flash");
  shape->oleClass = u"QvSwfView";
  shape->movie = movie;
  // The type tag is left off when no type is given, which is how the second slide comes to be
  // listed as plain "Flash".
  if (!type.empty()) shape->GetTags().Set(u"_QVSOTYPE_", type);
  return shape;
}

TEST_F(PropertiesTest, SlidesShowTheirInteractionAndRequirement) {
  auto p = Deck(5);
  AddFlash(p->Slides()[0], u"q.swf?testdata=1", u"quiz");
  AddFlash(p->Slides()[1], u"plain.swf", u"");
  AddFlash(p->Slides()[2], u"o.swf?testdata=2", u"poll");
  AddFlash(p->Slides()[3], u"s.swf?testdata=3", u"Survey");
  // Written in capitals to show that the stored value is recognised in that form too; OK writes it
  // in lower case.
  p->Slides()[4]->GetTags().Set(u"_QVSLREQ_", u"FALSE");
  c_.SetPresentation(p);
  auto s = Open();
  auto& list = s->SlidesPage().List();
  ASSERT_EQ(list.RowCount(), 5);
  const char16_t* kinds[] = {u"Quiz", u"Flash", u"Other", u"Survey", u"None"};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(list.CellAt(r, 2)->text, kinds[r]) << r;
  EXPECT_EQ(list.CellAt(4, 0)->text, u"Slide 5");

  // Index 1 is the completion requirement and index 0, shown at first, is auto-advance. Picture 2
  // stands for on and 0 for off.
  s->SlidesPage().SelectProperty(1);
  EXPECT_EQ(s->SlidesPage().PictureOf(0), 2) << "an untagged slide is required";
  EXPECT_EQ(s->SlidesPage().PictureOf(4), 0);
  s->SlidesPage().ToggleRow(0);
  s->SlidesPage().ToggleRow(4);
  s->SendCommand(ui::kIdOk);
  EXPECT_EQ(p->Slides()[0]->GetTags().Get(u"_QVSLREQ_"), u"false");
  // This row was never toggled, yet OK writes its requirement too, turning the default into a
  // stored value.
  EXPECT_EQ(p->Slides()[1]->GetTags().Get(u"_QVSLREQ_"), u"true");
  EXPECT_EQ(p->Slides()[4]->GetTags().Get(u"_QVSLREQ_"), u"true");
}

TEST_F(PropertiesTest, SlidesThatTheTimingModeGovernsDoNotToggle) {
  auto p = Deck(3);
  AddFlash(p->Slides()[0], u"q.swf?testdata=1", u"quiz");
  c_.SetPresentation(p);
  // Set before the sheet opens, since the rows take their pictures from the mode found then.
  c_.SetPresentationTag(5, u"1");  // slides without audio advance by themselves
  auto s = Open();
  auto& page = s->SlidesPage();
  EXPECT_EQ(page.PictureOf(0), 0);
  // Picture 3 marks a row governed by the timing mode, which shows the default duration of 10
  // seconds. The quiz slide above is not governed and starts at 0, so it can still be toggled.
  EXPECT_EQ(page.PictureOf(1), 3);
  EXPECT_EQ(page.List().CellAt(1, 1)->text, u"00:10");
  page.ToggleRow(1);
  EXPECT_EQ(page.PictureOf(1), 3);
  page.ToggleRow(0);
  EXPECT_EQ(page.PictureOf(0), 2);
  // Switching to the other property and back keeps the toggled picture.
  page.SelectProperty(1);
  page.SelectProperty(0);
  EXPECT_EQ(page.PictureOf(0), 2);
  // Selecting or clearing all rows changes just the ones that can be toggled: row 0 goes from 2 to
  // 0 and back, while rows 1 and 2 stay at 3.
  page.SelectAll(false);
  EXPECT_EQ(page.PictureOf(0), 0);
  EXPECT_EQ(page.PictureOf(1), 3);
  EXPECT_EQ(page.PictureOf(2), 3);
  page.SelectAll(true);
  EXPECT_EQ(page.PictureOf(0), 2);
  s->SendCommand(ui::kIdOk);
  EXPECT_EQ(p->Slides()[0]->GetTags().Get(u"_QVSLAUTO_"), u"1") << "auto-advance is committed";
  EXPECT_EQ(p->Slides()[1]->GetTags().Get(u"_QVSLAUTO_"), u"") << "governed by the timing mode";
}

TEST_F(PropertiesTest, NoSlidesShowAnEmptyListAndWriteNoTag) {
  auto p = Deck(0);
  c_.SetPresentation(p);
  auto s = Open();
  EXPECT_EQ(s->SlidesPage().List().RowCount(), 0);
  s->SendCommand(ui::kIdOk);
  EXPECT_TRUE(s->IsEnded());
}

}  // namespace
