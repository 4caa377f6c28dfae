// The controller's narration members over the stand-in: animation steps
// with stored click times in both animation models, the timing text, the
// narration file and the assets folder, media that play by themselves and
// the running slide show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "powerpoint/PowerPoint.h"
#include "shared/PPTController.h"
#include "shared/TextConversion.h"
#include "platform/testing/TestSupport.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace fs = std::filesystem;

namespace {

// Builds an effect that no slide holds yet; it counts once a test puts it into timing.main or an
// interactive sequence. It keeps the same shape object it was given, so a test can compare the
// shape it reads back by identity. Triggers are 1 for a click, 2 for with previous and 3 for after
// previous.
std::shared_ptr<pp::TimingEffect> Effect(const std::shared_ptr<pp::Shape>& shape, int32_t trigger,
                                         double delay) {
  auto e = std::make_shared<pp::TimingEffect>();
  e->shape = shape;
  e->trigger = trigger;
  e->delay = delay;
  return e;
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes are on disk before the next call reads them. The parent folder has to exist, because a
// failed open is not reported here.
void Touch(const fs::path& path, const std::string& bytes = "x") { std::ofstream(path) << bytes; }

// Gives each test its own application object and its own folder on disk, so neither versions set
// on the application nor files left in a folder pass from one test to the next.
class NarrationTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::path(FW_TEST_BINARY_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Leftovers of an earlier run would change results: a take.wav already in the assets folder
    // would force a new name on the first copy and spoil the count of files.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // A presentation named <dir>/Deck.ppt with n blank slides.
  std::shared_ptr<pp::Presentation> Deck(int slides) {
    // The presentation is built directly and exists in memory only, with no Deck.ppt written, so
    // tests hand it over with SetPresentation. Slide numbers passed to the controller start at 1,
    // while Slides() is indexed from 0.
    auto p = std::make_shared<pp::Presentation>(app_, Utf8ToWide((dir_ / "Deck.ppt").string()));
    for (int i = 1; i <= slides; ++i) p->AddSlide(i, 12);
    return p;
  }
  std::vector<float> Times(const AnimationLists& l) { return l.times; }
  std::shared_ptr<pp::Application> app_ = std::make_shared<pp::Application>();
  fs::path dir_;
};

TEST_F(NarrationTest, StoredClickTimesReplacePowerPointsWhenTheyFitTheNarration) {
  auto p = Deck(1);
  auto& slide = p->Slides()[0];
  auto a = slide->AddShape(pp::kAutoShape, u"a"), b = slide->AddShape(pp::kAutoShape, u"b");
  // click, with previous, click, after previous
  slide->timing.main = {Effect(a, 1, 0.5), Effect(b, 2, 0.25), Effect(a, 1, 1.0), Effect(b, 3, 0.75)};
  PPTController c(app_);
  c.SetPresentation(p);

  // With timed false the lists hold the click effects alone; with true they hold all four. A
  // length of 0 sets no limit. A single stored time beyond the length rejects the whole text: with
  // length 4 the 5.00 is too long, so 2.00 is dropped too and the delays 0.5 and 1.0 come back. A
  // time equal to the length still fits.
  struct Case {
    std::u16string tag;
    bool timed;
    float length;
    std::vector<float> times;
  } cases[] = {
      {u"", false, 0, {0.5f, 1.0f}},
      {u"", true, 0, {0.5f, 0.25f, 1.0f, 0.75f}},
      {u"|2.00|5.00", true, 0, {2.0f, 0.25f, 5.0f, 0.75f}},
      {u"|2.00|5.00", true, 4.0f, {0.5f, 0.25f, 1.0f, 0.75f}},  // 5 > 4: not used
      {u"|2.00|5.00", true, 5.0f, {2.0f, 0.25f, 5.0f, 0.75f}},
      {u"|2.00|5.00|9.00", false, 0, {2.0f, 5.0f}},  // extra times are ignored
      {u"|3.00", false, 0, {3.0f, 1.0f}},            // fewer: PowerPoint's stay
  };
  for (const Case& k : cases) {
    slide->GetTags().Set(u"_QVSLTMG_", k.tag);
    const AnimationLists& l = c.ReadSlideAnimations(1, k.timed, k.length);
    EXPECT_EQ(l.times, k.times) << WideToUtf8(k.tag) << " " << k.timed << " " << k.length;
    // Times, shapes and records run in parallel, one entry per listed effect. The sizes must agree
    // before the loop indexes one list by another's length.
    ASSERT_EQ(l.records.size(), l.shapes.size());
    for (size_t i = 0; i < l.records.size(); ++i) EXPECT_EQ(l.records[i].Time, l.times[i]);
  }
  // The last row of the table left "|3.00" in the tag, which would give the second click
  // PowerPoint's own delay.
  slide->GetTags().Set(u"_QVSLTMG_", u"|2.00|5.00");
  const AnimationLists& l = c.ReadSlideAnimations(1, true, 0);
  // SequenceIndex is the effect's place in the main sequence counted from 1, so record 0 carries 1
  // and record 2 carries 3.
  EXPECT_EQ(l.records[0].SequenceIndex, 1);
  EXPECT_EQ(l.records[2].SequenceIndex, 3);
  EXPECT_EQ(l.records[0].FromPowerPoint, 0) << "a stored time";
  EXPECT_EQ(l.records[1].FromPowerPoint, 1);
  EXPECT_EQ(l.records[1].TriggerKind, 2);
  EXPECT_EQ(l.shapes[1], b);
  // Counts the clicks, not the effects: two of the four have trigger 1.
  EXPECT_EQ(c.CountAnimations(1), 2);
}

TEST_F(NarrationTest, TimingTextIsWrittenWithTwoDecimalsAndReadBackItemByItem) {
  auto p = Deck(1);
  PPTController c(app_);
  c.SetPresentation(p);
  AnimationRecord r1, r2;
  // 0.004 is below half a hundredth and is stored as 0.00, so reading the text back does not
  // return the exact time.
  r1.Time = 0.004f, r2.Time = 7.25f;
  c.SetSlideTimings(1, {r1, r2});
  EXPECT_EQ(p->Slides()[0]->GetTags().Get(u"_QVSLTMG_"), u"|0.00|7.25");
  // An empty list clears the text instead of leaving the earlier times in place.
  c.SetSlideTimings(1, {});
  EXPECT_EQ(p->Slides()[0]->GetTags().Get(u"_QVSLTMG_"), u"");

  // A text has to begin with a bar, or none of it is read. After that each item keeps its
  // position: "abc" and an empty item both become 0, so "||3" gives 0 and 3 and the later times
  // stay with their own clicks. A lone bar holds no item.
  struct Case {
    std::u16string text;
    std::vector<float> times;
  } cases[] = {{u"3.00|4.00", {}},
               {u"|", {}},
               {u"|2.5", {2.5f}},
               {u"|abc|1", {0.0f, 1.0f}},
               {u"|1.50|4.00|12.25", {1.5f, 4.0f, 12.25f}},
               {u"||3", {0.0f, 3.0f}}};
  for (const Case& k : cases) {
    p->Slides()[0]->GetTags().Set(u"_QVSLTMG_", k.text);
    EXPECT_EQ(c.GetSlideTimings(1), k.times) << WideToUtf8(k.text);
  }
  // An empty list fits any length, even 0, while one time over the limit is enough to fail: 3 is
  // beyond 2.5.
  EXPECT_TRUE(PPTController::TimesFitWithin({}, 0));
  EXPECT_FALSE(PPTController::TimesFitWithin({1, 3}, 2.5f));
  // Modes without a counterpart, here 0 and 3, give kind 0.
  for (auto [mode, kind] : {std::pair{1, 1}, {2, 3}, {-2, -1}, {0, 0}, {3, 0}})
    EXPECT_EQ(PPTController::MapAdvanceMode(mode), kind);
  // The two maps do not undo each other for each kind. Kind 2 becomes mode 2, which maps back to
  // kind 3, and kinds 0 and 4 both become the click mode 1.
  for (auto [kind, mode] : {std::pair{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 1}, {-1, -2}})
    EXPECT_EQ(PPTController::MapTriggerToAdvanceMode(kind), mode);
}

TEST_F(NarrationTest, OlderModelBuildsParagraphsDownToTheTextLevelAndAddsUpTheTimes) {
  // A version below 10 makes the controller read the shapes' build settings instead of the slide's
  // timing sequence. It is set before the controller is built, and the assertion below confirms
  // the choice.
  app_->SetVersion(u"9.0");
  auto p = Deck(1);
  auto& slide = p->Slides()[0];
  auto before = slide->AddShape(pp::kAutoShape, u"first");
  before->build.animate = true, before->build.advanceMode = 2, before->build.advanceTime = 1;
  auto text = slide->AddShape(pp::kTextBox, u"text");
  text->text = u"one\rtwo\r\rsub\rthree";
  // One level for each paragraph between the carriage returns, the empty third one included, so
  // "sub" is the paragraph on level 2.
  text->paragraphLevels = {1, 1, 1, 2, 1};
  text->build.animate = true, text->build.advanceMode = 1, text->build.advanceTime = 2,
  text->build.textLevel = 1;
  auto quiet = slide->AddShape(pp::kTextBox, u"level 0");
  quiet->text = u"never";
  quiet->build.animate = true, quiet->build.textLevel = 0;
  auto picture = slide->AddShape(pp::kPicture, u"picture");
  picture->build.animate = true, picture->build.advanceMode = 1, picture->build.advanceTime = 0.5;
  PPTController c(app_);
  ASSERT_FALSE(c.IsVersion10OrLater());
  c.SetPresentation(p);

  const AnimationLists& timed = c.ReadSlideAnimations(1, true, 0);
  // Each step adds its advance time to a running sum. The first shape ends at 1, then "one", "two"
  // and "three" add 2 each for 3, 5 and 7, and the picture adds 0.5. The empty paragraph and
  // "sub", which lies below text level 1, give no step, nor does the shape with text level 0.
  EXPECT_EQ(timed.times, (std::vector<float>{1, 3, 5, 7, 7.5f}));
  EXPECT_EQ(timed.records[0].TriggerKind, 3) << "advance on time: after previous";
  // In this model the record carries 0 although the time comes from the shape's own settings, so 0
  // does not by itself mean a stored time.
  EXPECT_EQ(timed.records[0].FromPowerPoint, 0);
  EXPECT_EQ(timed.records[1].TriggerKind, 1);
  // There is no effect sequence to point into here, so the index stays 0.
  EXPECT_EQ(timed.records[1].SequenceIndex, 0);
  EXPECT_EQ(timed.shapes[4], picture) << "a shape without text builds as one";

  text->build.textLevel = 2;
  // Level 2 gives "sub" a step of its own. With timed false the first shape, which advances on
  // time, is left out and adds nothing to the sum, so the steps start at 2 instead of 3.
  EXPECT_EQ(c.ReadSlideAnimations(1, false, 0).times, (std::vector<float>{2, 4, 6, 8, 8.5f}));
  slide->GetTags().Set(u"_QVSLTMG_", u"|10.00|20.00");
  // The stored times replace the first two click steps in the result but do not enter the running
  // sum. Underneath it still goes 1, 3, 5, 7, 9, 9.5, so the third click stays at 7.
  EXPECT_EQ(c.ReadSlideAnimations(1, true, 0).times, (std::vector<float>{1, 10, 20, 7, 9, 9.5f}));

  text->FailMember(u"TextFrame", com::E_FAIL, u"busy");
  EXPECT_THROW(c.ReadSlideAnimations(1, true, 0), com::ComError) << "the older walk lets errors through";
}

TEST_F(NarrationTest, WrittenTimingsReachTheEffectOrTheShapesSettings) {
  for (const char16_t* version : {u"11.0", u"9.0"}) {
    app_->SetVersion(version);
    auto p = Deck(1);
    auto& slide = p->Slides()[0];
    auto a = slide->AddShape(pp::kAutoShape, u"a");
    a->build.animate = true;
    // Version 11.0 needs an effect in the main sequence to have anything to list; for 9.0 the
    // animate flag set above is enough.
    if (version[0] == u'1') slide->timing.main = {Effect(a, 1, 0)};
    PPTController c(app_);
    c.SetPresentation(p);
    // A copy is taken because the record is changed and passed back before the slide is read
    // again.
    AnimationRecord r = c.ReadSlideAnimations(1, true, 0).records.at(0);
    r.TriggerKind = 3, r.Time = 2.5f;
    c.SetAnimationTiming(1, r);
    // The read has to be timed: after the change the step is kind 3, after previous, and an
    // untimed read lists clicks alone.
    const AnimationLists& again = c.ReadSlideAnimations(1, true, 0);
    ASSERT_EQ(again.records.size(), 1u) << WideToUtf8(version);
    EXPECT_EQ(again.records[0].TriggerKind, 3);
    EXPECT_FLOAT_EQ(again.records[0].Time, 2.5f);
    // The main sequence holds one effect at most, so index 7 is past its end. The call must return
    // without raising.
    r.SequenceIndex = 7;  // no such effect: nothing happens
    c.SetAnimationTiming(1, r);
  }
}

TEST_F(NarrationTest, NarrationFilesLiveInTheAssetsFolderUnderBareNames) {
  auto p = Deck(3);
  PPTController c(app_);
  c.SetPresentation(p);
  // The assets folder sits beside the presentation and takes its base name. The test does not
  // create it, so the first narration copy has to.
  const std::u16string assets = Utf8ToWide((dir_ / "Deck_assets").string());
  EXPECT_EQ(c.ResolveAssetPath(u"", u""), u"");
  // The last part of the path is kept and the rest dropped. An empty folder argument means the
  // assets folder.
  EXPECT_EQ(c.ResolveAssetPath(u"/other/place/a.wav", u""), assets + u"/a.wav");
  // A backslash separates folders as well as a slash does, since stored paths may come from
  // Windows.
  EXPECT_EQ(c.ResolveAssetPath(u"C:\\x\\b.wav", u"/f"), u"/f/b.wav");
  EXPECT_EQ(c.ResolveAssetPath(u"..", u"/f"), u"") << "no bare name";

  Touch(dir_ / "take.wav", "one");
  ASSERT_EQ(c.SetSlideNarration(1, Utf8ToWide((dir_ / "take.wav").string())), 1);
  EXPECT_EQ(p->Slides()[0]->GetTags().Get(u"_QVSLNARR_"), u"take.wav");
  // The source keeps its name but gets other bytes, so reusing take.wav in the folder would
  // overwrite the narration of slide 1.
  Touch(dir_ / "take.wav", "two");
  ASSERT_EQ(c.SetSlideNarration(2, Utf8ToWide((dir_ / "take.wav").string())), 1);
  std::u16string second = p->Slides()[1]->GetTags().Get(u"_QVSLNARR_");
  EXPECT_NE(second, u"take.wav") << "a name the folder holds is made unique";
  EXPECT_TRUE(fs::exists(dir_ / "Deck_assets" / WideToUtf8(second)));
  // A file already in the folder is named, not copied again.
  ASSERT_EQ(c.SetSlideNarration(3, assets + u"/take.wav"), 1);
  EXPECT_EQ(p->Slides()[2]->GetTags().Get(u"_QVSLNARR_"), u"take.wav");
  // Three slides have narration but the folder holds two files, because slides 1 and 3 name the
  // same one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "Deck_assets"), fs::directory_iterator()), 2);
  EXPECT_EQ(c.GetSlideNarration(1, u""), assets + u"/take.wav");
  // A given folder replaces the assets folder in the answer. The path is put together without
  // asking whether the file is there, as nothing exists under /new.
  EXPECT_EQ(c.GetSlideNarration(1, u"/new"), u"/new/take.wav");
  EXPECT_EQ(c.CopyIntoAssets(1, Utf8ToWide((dir_ / "missing.wav").string()), false), 0);
  EXPECT_EQ(p->Slides()[0]->GetTags().Get(u"_QVSLNARR_"), u"take.wav") << "a failed copy records nothing";

  // Slides 1 and 3 share take.wav: clearing one keeps the file.
  EXPECT_EQ(c.ClearSlideNarration(1, true), 1);
  EXPECT_EQ(p->Slides()[0]->GetTags().Get(u"_QVSLNARR_"), u"");
  EXPECT_TRUE(fs::exists(dir_ / "Deck_assets/take.wav"));
  // Slide 3 was the last to name take.wav, so asking for the file to be deleted now takes effect.
  EXPECT_EQ(c.ClearSlideNarration(3, true), 1);
  EXPECT_FALSE(fs::exists(dir_ / "Deck_assets/take.wav"));

  // The purge keeps what a tag names, "_ast_" files and subfolders.
  Touch(dir_ / "music.mp3");
  ASSERT_EQ(c.CopyBackgroundAudioIntoAssets(Utf8ToWide((dir_ / "music.mp3").string())), 1);
  Touch(dir_ / "Deck_assets/stray.wav");
  // The capitals show that the "_ast_" prefix is matched without regard to case.
  Touch(dir_ / "Deck_assets/_AST_keep.png");
  fs::create_directories(dir_ / "Deck_assets/xoassets");
  Touch(dir_ / "Deck_assets/xoassets/inner.xml");
  p->Slides()[0]->GetTags().Set(u"_QVSLNARR_", u"../Deck.ppt");  // leads nowhere
  c.PurgeUnusedAssets();
  std::set<std::string> left;
  // The walk is recursive, so the subfolder and the file inside it are listed separately. The set
  // makes the comparison independent of the order in which the folder is read.
  for (const auto& e : fs::recursive_directory_iterator(dir_ / "Deck_assets"))
    left.insert(fs::relative(e.path(), dir_ / "Deck_assets").string());
  // Of the files present before the purge, stray.wav alone is gone: slide 2 names the second
  // narration, and the background audio setting names music.mp3.
  EXPECT_EQ(left, (std::set<std::string>{WideToUtf8(second), "music.mp3", "_AST_keep.png", "xoassets",
                                         "xoassets/inner.xml"}));
  EXPECT_EQ(c.GetBackgroundAudioPath(u""), assets + u"/music.mp3");
}

TEST_F(NarrationTest, NotesTextIsTheFirstNotesShapeWithText) {
  auto p = Deck(2);
  p->Slides()[0]->notes = u"Say this.";
  PPTController c(app_);
  c.SetPresentation(p);
  EXPECT_EQ(c.GetSlideNotesText(1), u"Say this.");
  // A slide without notes gives the same empty text as a slide number out of range, so a caller
  // cannot tell the two apart.
  EXPECT_EQ(c.GetSlideNotesText(2), u"");
  EXPECT_EQ(c.GetSlideNotesText(3), u"") << "no such slide";
}

TEST_F(NarrationTest, ScanSwitchesMediaOffAndRestoreBringsThemBackInBothModels) {
  for (const char16_t* version : {u"11.0", u"9.0"}) {
    app_->SetVersion(version);
    bool newModel = version[0] == u'1';
    auto p = Deck(2);
    auto& slide = p->Slides()[1];
    slide->AddShape(pp::kAutoShape, u"box");
    auto sound = slide->AddShape(pp::kMedia, u"sound");
    sound->mediaFile = u"/s/voice.wav";
    auto& b = sound->build;
    // The build settings are filled for both versions. The older model reads its playing state
    // from them, while the newer one goes by the effect added below.
    b.animate = true, b.advanceMode = 2, b.advanceTime = 0, b.hideWhileNotPlaying = true,
    b.playOnEntry = true;
    if (newModel) {
      auto e = Effect(sound, 2, 0);
      pp::SetEffectType(*e, 83);
      slide->timing.main = {e};
    }
    // Looks at the live state on each call. The at(0) throws if the effect is missing, so a scan
    // has to change the effect's type and leave the effect in its sequence.
    auto playing = [&] {
      return newModel ? pp::EffectTypeOf(*slide->timing.main.at(0)) == 83 : sound->build.playOnEntry;
    };
    PPTController c(app_);
    c.SetPresentation(p);
    EXPECT_EQ(c.FindAutoPlayMedia(1), 0);
    // The answer is the shape's number on the slide counted from 1, here the sound after the box;
    // 0 means the slide has no such media.
    ASSERT_EQ(c.FindAutoPlayMedia(2), 2) << WideToUtf8(version);
    c.ScanAutoPlayMedia();
    EXPECT_FALSE(playing());
    EXPECT_EQ(c.GetAutoPlayEntry(2), 2);
    // Without that restore the second scan would find nothing playing, remember nothing, and leave
    // the later restore with no media to switch on.
    c.ScanAutoPlayMedia();  // a second scan restores the first one's media first
    EXPECT_FALSE(playing());
    c.RestoreAllAutoPlayMedia();
    EXPECT_TRUE(playing()) << WideToUtf8(version);
    EXPECT_FALSE(c.HasAutoPlayTable());
  }
}

TEST_F(NarrationTest, PlacedNarrationReplacesTheSlidesSoundBelowTheSlidesCorner) {
  for (const char16_t* version : {u"11.0", u"9.0"}) {
    app_->SetVersion(version);
    bool newModel = version[0] == u'1';
    auto p = Deck(1);
    auto& slide = p->Slides()[0];
    auto trigger = slide->AddShape(pp::kAutoShape, u"button");
    // The effects that start from the button belong to the interactive sequence, apart from the
    // main one, so the newer model's cleanup has to reach both.
    slide->timing.interactive.push_back({trigger, {Effect(trigger, 1, 0), Effect(trigger, 2, 0)}});
    PPTController c(app_);
    c.SetPresentation(p);
    EXPECT_EQ(c.PlaceSlideNarration(1, u"/a/first.wav", 1), 1);
    EXPECT_EQ(c.PlaceSlideNarration(1, u"/a/second.wav", 1), 1);
    ASSERT_EQ(slide->Shapes().size(), 2u) << "the first sound was deleted";
    auto sound = slide->Shapes()[1];
    EXPECT_EQ(sound->Type(), pp::kMedia);
    EXPECT_EQ(sound->mediaFile, u"/a/second.wav");
    // On a slide of 720 by 540 the sound lands at 688, 572. Its top is below the slide's lower
    // edge, which keeps the icon out of the show.
    EXPECT_EQ(sound->left, 720 - 32);
    EXPECT_EQ(sound->top, 540 + 32);
    if (newModel) {
      EXPECT_TRUE(slide->timing.interactive[0].effects.empty());
      // One effect remains after two placements, so the first sound's effect went away with its
      // shape.
      ASSERT_EQ(slide->timing.main.size(), 1u);
      EXPECT_EQ(pp::EffectTypeOf(*slide->timing.main[0]), 83);
      // Trigger 2 starts the sound with the previous step, without waiting for a click. Advance
      // mode 2 does the same for the older model below.
      EXPECT_EQ(slide->timing.main[0]->trigger, 2);
    } else {
      EXPECT_TRUE(sound->build.animate);
      EXPECT_EQ(sound->build.advanceMode, 2);
      EXPECT_TRUE(sound->build.hideWhileNotPlaying);
    }
    // Ties placing to scanning: what PlaceSlideNarration sets up must be what FindAutoPlayMedia
    // recognises, in either model.
    EXPECT_EQ(c.FindAutoPlayMedia(1), 2) << WideToUtf8(version);
  }
}

TEST_F(NarrationTest, ShowStepsCountClicksOnOneSlideAndStartAgainOnTheNext) {
  auto p = Deck(3);
  // Two click steps mean that the first two advances stay on slide 1 and the third leaves it.
  p->Slides()[0]->clickSteps = 2;
  PPTController c(app_);
  c.SetPresentation(p);
  EXPECT_EQ(c.GetShowPosition(), -1) << "no show";
  c.ShowNext();
  EXPECT_EQ(c.GetShowStep(), 1) << "without a show nothing moves";
  com::Call(c.GetSlideShowSettings(), u"Run");
  ASSERT_NE(c.GetSlideShowWindow(), nullptr);
  EXPECT_EQ(c.GetShowPosition(), 1);
  EXPECT_EQ(c.GetShowPositionState(), 0);
  c.ShowNext();
  c.ShowNext();
  // The step starts at 1 and each advance on the slide adds one, so two advances give 3 with the
  // position unchanged.
  EXPECT_EQ(c.GetShowStep(), 3);
  EXPECT_EQ(c.GetShowPosition(), 1);
  c.ShowPrevious();
  EXPECT_EQ(c.GetShowStep(), 2);
  c.ShowNext();
  // The advance after step 3 moves to slide 2, and the step count begins again at 1.
  c.ShowNext();
  EXPECT_EQ(c.GetShowPosition(), 2);
  EXPECT_EQ(c.GetShowStep(), 1);
  EXPECT_EQ(c.GetShowPositionState(), 1);
  // The numbers just outside the range 1 to 3. Both are ignored, and the show stays where it was.
  for (long bad : {0L, 4L}) {
    c.GotoShowSlide(bad, -1);
    EXPECT_EQ(c.GetShowPosition(), 2);
  }
  c.GotoShowSlide(3, 0);
  EXPECT_EQ(c.GetShowPosition(), 3);
  c.ShowNext();
  c.GotoShowSlide(3, -1);
  EXPECT_EQ(c.GetShowStep(), 1) << "reset on the same slide";
}

}  // namespace

namespace {

// The indent levels come from the file: a text built down to the first
// level has fewer steps than one built down to the fifth.
TEST_F(NarrationTest, ParagraphLevelsReadFromAFileDecideTheOlderModelsSteps) {
  FW_NEED_CORPUS();
  const fs::path deck = fw_test::CorpusFolder() / "WithLinks.ppt";
  ASSERT_TRUE(fs::exists(deck)) << "the corpus lacks " << deck;
  app_->SetVersion(u"9.0");
  auto p = app_->Open(Utf8ToWide(deck.string()), true, false);
  PPTController c(app_);
  c.SetPresentation(p);
  bool found = false;
  for (const auto& slide : p->Slides()) {
    for (const auto& shape : slide->Shapes()) {
      // Skips shapes whose paragraphs all lie on the first level, and those without paragraphs,
      // since none_of is true for an empty list. Their step count could not grow with the text
      // level.
      if (std::none_of(shape->paragraphLevels.begin(), shape->paragraphLevels.end(),
                       [](int l) { return l > 1; }))
        continue;
      // Switches off all shapes, the tested one included, so the counts come from that one alone.
      // It has to run before the tested shape is switched on again.
      for (const auto& other : slide->Shapes()) other->build.animate = false;
      shape->build.animate = true, shape->build.advanceMode = 1, shape->build.advanceTime = 1;
      shape->build.textLevel = 1;
      size_t top = c.ReadSlideAnimations(slide->SlideIndex(), false, 0).records.size();
      shape->build.textLevel = 5;
      size_t all = c.ReadSlideAnimations(slide->SlideIndex(), false, 0).records.size();
      EXPECT_LT(top, all);
      found = true;
    }
  }
  // Without this the test would pass on a deck where no shape got as far as the comparison.
  EXPECT_TRUE(found) << "the deck has indented paragraphs";
}

}  // namespace
