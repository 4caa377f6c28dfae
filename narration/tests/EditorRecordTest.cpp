// Insert recorded sound: the recorder in its editor mode over a deck with
// generated narrations, recording through the file sound devices; what the
// editor takes (sound, flags, files, undo), what a cancelled recorder and a
// failure leave, and that the presentation stays untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "narration/CMMWaveEditXCtrl.h"
#include "narration/CWave.h"
#include "narration/CWaveFile.h"
#include "narration/DAudioEditorDialog.h"
#include "narration/DRecorderDialog.h"
#include "narration/NarrationFileTable.h"
#include "narration/NarrationRun.h"
#include "narration/WConfiguration.h"
#include "narration/tests/NarrationTestSupport.h"
#include "platform/com/Dispatch.h"
#include "powerpoint/Animations.h"
#include "powerpoint/PowerPoint.h"
#include "platform/ui/Clock.h"
#include "platform/ui/UiDriver.h"
#include "shared/DAudioProgressDialog.h"
#include "shared/PPTController.h"
#include "shared/Settings.h"
#include "shared/SlideTimingSettings.h"
#include "shared/tests/UiTestSupport.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace ui = platform::ui;
using namespace narrtest;
using Step = ui::UiStep;
using R = DRecorderDialog;
using E = DAudioEditorDialog;

namespace {

constexpr int kRate = 44100;

// A mono 16-bit wave of the length; the period tells files apart.
std::string Tone(double seconds, int period, int rate = kRate) {
  std::string data;
  const size_t frames = size_t(std::lround(seconds * rate));
  for (size_t i = 0; i < frames; ++i) Put16(data, (i / size_t(period)) % 2 ? 0x2000 : 0xE000);
  return RiffImage({{"fmt ", FmtBody(1, rate, 16)}, {"data", data}});
}

bool SameSound(const CWaveFile& a, const CWaveFile& b) {
  if (!a.HasSameFormat(b) || a.GetDataLength() != b.GetDataLength()) return false;
  std::string x(size_t(a.GetDataLength()), '\0'), y(x);
  return a.ReadData(x.data(), 0, a.GetDataLength()) == int(x.size()) &&
         b.ReadData(y.data(), 0, b.GetDataLength()) == int(y.size()) && x == y;
}

// Deck.ppt with three narrated slides of 2, 1.5 and 1 s; slide 2 has two
// click steps at 0.5 and 1 s. The microphone plays a ramp at 44.1 kHz; the
// configured recording rate is 22.05 kHz, so a recording in any format but
// the edited sound's shows.
class EditorRecordTest : public NarrationTest {
protected:
  void SetUp() override {
    NarrationTest::SetUp();
    setenv("FENWRIGHT_HOME", (dir / "settings").c_str(), 1);
    ResetSettingsCaches();
    WriteAddInSetting(u"InstallPath", u"" FW_NARRATION_TEST_TREE);
    WriteBytes(dir / "mic.wav", RiffImage({{"fmt ", FmtBody(1, kRate, 16)}, {"data", Ramp16(10 * kRate)}}));
    WriteAddInSetting(u"AudioInput", W(dir / "mic.wav"));
    WriteAddInSetting(u"AudioOutput", u"null");
    ResetSettingsCaches();
    WConfiguration configuration;
    configuration.SetFrequency(22050);
    configuration.SetRecordPerSlide(0);
    configuration.save();
    ui::UseManualClock(true);
    driver = new TextDriver();
    scope = std::make_unique<ui::ScopedDriver>(std::unique_ptr<ui::UiDriver>(driver));

    pp::RegisterApplicationClass();
    app = pp::TheApplication();
    deck = OpenBlankDeck(*app, 0);
    assets = dir / "Deck_assets";
    fs::create_directories(assets);
    const double seconds[] = {2, 1.5, 1};
    table.SetSize(4);
    for (int s = 1; s <= 3; ++s) {
      deck->AddSlide(s, 12);
      const std::string name = "Deck_00" + std::to_string(s) + ".wav";
      WriteBytes(assets / name, Tone(seconds[s - 1], 20 * s));
      auto& tags = deck->Slides()[size_t(s - 1)]->GetTags();
      tags.Set(u"_QVSLNARR_", ui::FromUtf8(name));
      tags.Set(u"_QVSLAUTO_", u"0");
      table.SetAt(W(assets / name), s);
    }
    auto shape = deck->Slides()[1]->AddShape(pp::kAutoShape, u"a");
    deck->Slides()[1]->timing.main = {Click(shape), Click(shape)};
    deck->Slides()[1]->clickSteps = 2;
    deck->Slides()[1]->GetTags().Set(u"_QVSLTMG_", u"|0.50|1.00");
    assetsBefore = Listing(assets);

    controller = std::make_unique<PPTController>(app);
    SetCurrentController(controller.get());
    com::DispatchPtr show = controller->GetSlideShowSettings();
    com::Put(show, u"ShowType", com::Variant::I4(2));
    com::Call(show, u"Run");
    controller->GotoShowSlide(1, -1);
    settings = std::make_unique<SlideTimingSettings>(controller.get());

    editor.SetSlideCount(3);
    std::vector<double> lengths(4, 0.0);
    bool hasAudio = false;
    auto joined = std::make_unique<CWaveFile>();
    ASSERT_TRUE(joined->Create(u"", 1, 16, kRate));
    DAudioProgressDialog progress;
    ASSERT_TRUE(LoadSlideNarrations(*settings, 3, editor.Markers(), table, lengths, hasAudio, joined.get(),
                                    progress, 0, 100));
    ASSERT_NEAR(joined->GetDurationMs(), 4500, 0.1);
    original = joined->Clone();
    editor.TakeSound(std::move(joined));
    editor.SetSlideTimingSettings(settings.get());
    editor.SetFileTable(&table);
    editor.SetController(controller.get());
    editor.SetScale(4500);
    editor.SetUpEditing(400);
    ExpectFlagTimes(kBefore);
  }
  void TearDown() override {
    scope.reset();
    SetCurrentController(nullptr);
    controller.reset();
    app->slideShows.clear();  // the show goes with the deck
    if (deck) app->Close(deck.get());
    ui::UseManualClock(false);
    unsetenv("FENWRIGHT_HOME");
    ResetSettingsCaches();
    NarrationTest::TearDown();
  }

  static std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(folder))
      names.push_back(e.path().filename().string() + ":" +
                      std::to_string(std::hash<std::string>()(ReadBytes(e.path()))));
    std::sort(names.begin(), names.end());
    return names;
  }
  std::u16string Tag(int slide, const char16_t* name) {
    return deck->Slides()[size_t(slide - 1)]->GetTags().Get(name);
  }
  void ExpectFlagTimes(const std::vector<double>& expected) {
    std::vector<double> times;
    for (int i = 0; i < editor.Flags().GetCount(); ++i)
      times.push_back(editor.Flags().Get(i)->position * editor.MsPerUnit());
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 0.1) << "flag " << i;
  }
  std::vector<std::string> History() {
    std::vector<std::string> names;
    editor.UndoManager().FillHistoryList(names, true);
    return names;
  }
  // Nothing of the editor or the presentation changed.
  void ExpectUntouched(const CWaveFile& sound) {
    EXPECT_TRUE(SameSound(*editor.GetSound(), sound));
    ExpectFlagTimes(kBefore);
    for (int s = 1; s <= 3; ++s)
      EXPECT_EQ(table.GetAt(s), W(assets / ("Deck_00" + std::to_string(s) + ".wav"))) << s;
    EXPECT_EQ(Listing(assets), assetsBefore);
    EXPECT_EQ(Tag(2, u"_QVSLTMG_"), u"|0.50|1.00");
  }

  // Slide ends at 2, 3.5 and 4.5 s; slide 2's steps at 2.5 and 3 s.
  const std::vector<double> kBefore = {0, 2000, 2500, 3000, 3500, 4500};
  std::shared_ptr<pp::Application> app;
  std::shared_ptr<pp::Presentation> deck;
  std::unique_ptr<PPTController> controller;
  std::unique_ptr<SlideTimingSettings> settings;
  TextDriver* driver = nullptr;
  std::unique_ptr<ui::ScopedDriver> scope;
  NarrationFileTable table;
  fs::path assets;
  std::vector<std::string> assetsBefore;
  std::unique_ptr<CWaveFile> original;
  DAudioEditorDialog editor;
};

TEST_F(EditorRecordTest, ARecordedSlideReplacesItsPartWithItsClicksAndUndoes) {
  controller->GotoShowSlide(2, -1);
  // Slide 2 recorded for 3 s with clicks after 1 and 2.5 s, then kept by
  // the close question.
  driver->Then({Step::Click(R::kRecord), Step::Advance(1000), Step::Click(R::kNextAction),
                Step::Advance(1500), Step::Click(R::kNextAction), Step::Advance(500), Step::Click(R::kStop),
                Step::Escape(), Step::Click(ui::kIdYes)});
  ASSERT_TRUE(editor.InsertRecordedSound());
  for (const auto& e : driver->Errors()) ADD_FAILURE() << ui::ToUtf8(e);
  EXPECT_EQ(driver->Remaining(), 0u);
  EXPECT_TRUE(driver->Shown(u"Do you want to save your changes?"));

  // The recording, in the edited sound's format, between slides 1 and 3.
  CWaveFile& sound = *editor.GetSound();
  EXPECT_EQ(sound.GetSampleRate(), kRate);
  EXPECT_NEAR(sound.GetDurationMs(), 6000, 0.1);
  auto expected = std::make_unique<CWaveFile>();
  ASSERT_TRUE(expected->Create(u"", 1, 16, kRate));
  ASSERT_TRUE(expected->AppendFrom(*original, 0, 2000));
  ASSERT_TRUE(expected->AppendFile(W(dir / "mic.wav"), 0, 3000, true));
  ASSERT_TRUE(expected->AppendFrom(*original, 3500, 4500));
  EXPECT_TRUE(SameSound(sound, *expected));
  ExpectFlagTimes({0, 2000, 3000, 4500, 5000, 6000});
  EXPECT_EQ(editor.WaveControl()->GetCursorMs(), 0);
  EXPECT_TRUE(editor.IsModified());
  EXPECT_EQ(History(), std::vector<std::string>{"Insert recorded sound"});
  // The editor's file of slide 2 is the recording in the work folder.
  EXPECT_EQ(fs::path(ui::ToUtf8(table.GetAt(2))).parent_path(), dir);
  EXPECT_EQ(table.GetAt(1), W(assets / "Deck_001.wav"));
  // The recorder wrote nothing into the presentation.
  EXPECT_EQ(Tag(2, u"_QVSLNARR_"), u"Deck_002.wav");
  EXPECT_EQ(Tag(2, u"_QVSLTMG_"), u"|0.50|1.00");
  EXPECT_EQ(Listing(assets), assetsBefore);

  editor.OnUndo();
  EXPECT_TRUE(SameSound(*editor.GetSound(), *original));
  ExpectFlagTimes(kBefore);
  editor.OnRedo();
  EXPECT_TRUE(SameSound(*editor.GetSound(), *expected));
  ExpectFlagTimes({0, 2000, 3000, 4500, 5000, 6000});

  // Applying moves the recording itself into the presentation under the
  // slide's standard name.
  ASSERT_TRUE(editor.ApplyChanges());
  EXPECT_EQ(Tag(2, u"_QVSLNARR_"), u"Deck_002.wav");
  EXPECT_TRUE(ReadBytes(assets / "Deck_002.wav").substr(44) == Ramp16(3 * kRate));
  EXPECT_EQ(Tag(2, u"_QVSLTMG_"), u"|1.00|2.50");
}

// The recorder answers with nothing to take: the editor stays as it was.
TEST_F(EditorRecordTest, ARecorderClosedWithoutSavingChangesNothing) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"recorded, not saved",
       {Step::Click(R::kRecord), Step::Advance(800), Step::Click(R::kStop), Step::Escape(),
        Step::Click(ui::kIdNo)}},
      {"nothing recorded", {Step::Escape()}},
      {"removed, not saved", {Step::Click(R::kRemove), Step::Escape(), Step::Click(ui::kIdNo)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    controller->GotoShowSlide(2, -1);
    driver->Then(c.steps);
    EXPECT_FALSE(editor.InsertRecordedSound());
    EXPECT_EQ(driver->Remaining(), 0u);
    ExpectUntouched(*original);
    EXPECT_TRUE(History().empty());
    EXPECT_FALSE(editor.IsModified());
  }
}

// A slide whose audio the recorder removed keeps its length as silence.
TEST_F(EditorRecordTest, RemovedAudioBecomesSilenceOfTheSlidesLength) {
  controller->GotoShowSlide(3, -1);
  driver->Then({Step::Click(R::kRemove), Step::Click(R::kSave), Step::Escape()});
  ASSERT_TRUE(editor.InsertRecordedSound());
  EXPECT_EQ(driver->Remaining(), 0u);
  EXPECT_NEAR(editor.GetSound()->GetDurationMs(), 4500, 0.1);
  EXPECT_TRUE(editor.GetSound()->IsSilent(3500, 4500));
  EXPECT_FALSE(editor.GetSound()->IsSilent(2000, 3500));
  ExpectFlagTimes(kBefore);
  EXPECT_EQ(table.GetAt(3), u"");
  EXPECT_EQ(Tag(3, u"_QVSLNARR_"), u"Deck_003.wav");
}

TEST_F(EditorRecordTest, ASplitThatCannotWriteOpensNoRecorder) {
  // An edit makes slide 1's piece new; no file can be made in the work folder.
  editor.WaveControl()->SetSelection(500 / 4500.0, 1000 / 4500.0);
  editor.DeleteSelectionNow();
  const std::unique_ptr<CWaveFile> edited = editor.GetSound()->Clone();
  SetWorkFolder(std::string("/proc"));
  driver->Then(Step::Enter());  // the message; a recorder would take it instead
  EXPECT_FALSE(editor.InsertRecordedSound());
  SetWorkFolder(W(dir));
  EXPECT_EQ(driver->Remaining(), 0u);
  EXPECT_TRUE(
      driver->Shown(u"Unable to write the narration files of the slides.\nThe recorder cannot start."));
  EXPECT_TRUE(SameSound(*editor.GetSound(), *edited));
  EXPECT_EQ(History(), std::vector<std::string>{"Delete selection"});
  EXPECT_EQ(table.GetAt(1), W(assets / "Deck_001.wav"));
}

// A recording the sound cannot take (another format, or gone) fails the
// whole group, also the slides before it.
TEST_F(EditorRecordTest, ARecordingThatCannotBeTakenLeavesNothingHalfDone) {
  WriteBytes(dir / "good.wav", Tone(1, 7));
  WriteBytes(dir / "slow.wav", Tone(1, 7, 22050));
  CMarkerCollection markers(4);
  for (const char* bad : {"slow.wav", "gone.wav"}) {
    SCOPED_TRACE(bad);
    NarrationFileTable recorded;
    recorded.SetSize(4);
    recorded.SetAt(W(dir / "good.wav"), 1);
    recorded.SetAt(W(dir / bad), 3);
    EXPECT_FALSE(editor.InsertRecordedSlides({false, true, false, true}, recorded, markers));
    ExpectUntouched(*original);
    EXPECT_TRUE(History().empty());
    EXPECT_NEAR(editor.SlideDurations()[1], 2000, 0.1);
  }
}

// The whole way from Edit Narration: the toolbar button opens the recorder
// over the editor (its timers rest meanwhile), and the editor's apply
// stores the new recording as the slide's narration.
TEST_F(EditorRecordTest, TheEditorsToolbarRecordsASlideThatTheApplyStores) {
  // The editor's sound takes the configured format here.
  WConfiguration configuration;
  configuration.SetFrequency(kRate);
  configuration.save();
  // The narration run sets up its own show and controller.
  app->slideShows.clear();
  SetCurrentController(nullptr);
  controller.reset();
  scope.reset();
  auto owned = std::make_unique<uitest::ActDriver>();
  uitest::ActDriver& act = *owned;
  scope = std::make_unique<ui::ScopedDriver>(std::move(owned));
  act.Step(Step::ToolButton(E::kToolBarId, E::kCmdInsertRecorded));
  act.Do([](ui::Dialog& d) {
    auto* recorder = dynamic_cast<R*>(&d);
    EXPECT_TRUE(recorder && recorder->IsEditorMode());
    auto* editor = dynamic_cast<E*>(d.Parent());
    EXPECT_TRUE(editor && !editor->HasTimer(E::kTimerBusy) && !editor->HasTimer(E::kTimerSync));
    EXPECT_EQ(d.Text(), u"Record Audio");
    return Step::Click(R::kRecord);
  });
  for (Step step : {Step::Advance(1200), Step::Click(R::kStop), Step::Escape(), Step::Click(ui::kIdYes)})
    act.Step(step);
  act.Do([](ui::Dialog& d) {
    auto* editor = dynamic_cast<E*>(&d);
    EXPECT_TRUE(editor && editor->HasTimer(E::kTimerBusy) && editor->HasTimer(E::kTimerSync));
    if (editor) {
      EXPECT_NEAR(editor->GetSound()->GetDurationMs(), 3700, 0.1);
    }
    return Step::Escape();
  });
  act.Step(Step::Click(ui::kIdYes));  // apply
  EXPECT_EQ(RunNarrationWindow(1), 1);
  EXPECT_EQ(act.Left(), 0u);
  for (const auto& p : act.problems) ADD_FAILURE() << ui::ToUtf8(p);
  for (const auto& e : act.Errors()) ADD_FAILURE() << ui::ToUtf8(e);
  EXPECT_EQ(Tag(1, u"_QVSLNARR_"), u"Deck_001.wav");
  EXPECT_TRUE(ReadBytes(assets / "Deck_001.wav").substr(44) == Ramp16(size_t(1.2 * kRate)));
  // The other slides keep their files byte for byte.
  EXPECT_TRUE(ReadBytes(assets / "Deck_002.wav") == Tone(1.5, 40));
  EXPECT_TRUE(ReadBytes(assets / "Deck_003.wav") == Tone(1, 60));
}

}  // namespace
