// The narration recorder over the stand-in PowerPoint with the file sound
// devices: a scripted recording through the export, the swap of standard
// names on saving, set-timings without audio, removing audio and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "narration/BusyProgressCtrl.h"
#include "narration/CMarkerCollection.h"
#include "narration/DRecorderDialog.h"
#include "narration/NarrationFileTable.h"
#include "narration/NarrationRun.h"
#include "narration/WConfiguration.h"
#include "narration/tests/NarrationTestSupport.h"
#include "platform/audio/Audio.h"
#include "platform/com/Dispatch.h"
#include "powerpoint/Animations.h"
#include "powerpoint/PowerPoint.h"
#include "platform/process/Process.h"
#include "platform/ui/Clock.h"
#include "platform/ui/UiDriver.h"
#include "shared/DHyperLink.h"
#include "shared/DStatusBar.h"
#include "shared/PPTController.h"
#include "shared/Settings.h"
#include "shared/SysColors.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace ui = platform::ui;
using namespace narrtest;
using Step = ui::UiStep;

namespace {

// A wave of constant 16-bit samples (mono) of the rate and frame count.
std::string Constant16(int rate, size_t frames, int16_t value) {
  // Each frame adds two bytes, so 4410 frames make 8820 bytes of data. The cast keeps the bit
  // pattern of a negative sample.
  std::string data;
  for (size_t i = 0; i < frames; ++i) Put16(data, uint16_t(value));
  return RiffImage({{"fmt ", FmtBody(1, rate, 16)}, {"data", data}});
}

class RecorderTest : public NarrationTest {
protected:
  void SetUp() override {
    NarrationTest::SetUp();
    setenv("FENWRIGHT_HOME", (dir / "settings").c_str(), 1);
    ResetSettingsCaches();
    WriteAddInSetting(u"InstallPath", u"" FW_NARRATION_TEST_TREE);
    // The microphone: 20 s of a ramp at 44.1 kHz; playback goes nowhere.
    WriteBytes(dir / "mic.wav", RiffImage({{"fmt ", FmtBody(1, 44100, 16)}, {"data", Ramp16(882000)}}));
    WriteAddInSetting(u"AudioInput", W(dir / "mic.wav"));
    WriteAddInSetting(u"AudioOutput", u"null");
    // The audio settings were just rewritten, so they are read afresh by whatever asks next.
    ResetSettingsCaches();
    ui::UseManualClock(true);
    // The class is registered before the application object is asked for.
    pp::RegisterApplicationClass();
    app = pp::TheApplication();
    driver = new TextDriver();
    scope = std::make_unique<ui::ScopedDriver>(std::unique_ptr<ui::UiDriver>(driver));
  }
  void TearDown() override {
    // The dialog goes first, while the driver, the controller and the deck it was working with
    // still exist. The deck is closed last, and only if the test made one.
    dialog.reset();
    scope.reset();
    controller.reset();
    SetCurrentController(nullptr);
    if (deck) app->Close(deck.get());
    ui::UseManualClock(false);
    unsetenv("FENWRIGHT_HOME");
    ResetSettingsCaches();
    NarrationTest::TearDown();
  }
  void Deck(int n) {
    deck = OpenBlankDeck(*app, n);
    // The tests put narration files here before the recorder runs, so the folder can't be left to
    // the first save.
    fs::create_directories(dir / "Deck_assets");
  }
  void TwoClicks(int slide) {
    // Slide numbers count from 1 throughout these helpers, while the Slides vector counts from 0.
    auto shape = deck->Slides()[size_t(slide - 1)]->AddShape(pp::kAutoShape, u"a");
    deck->Slides()[size_t(slide - 1)]->timing.main = {Click(shape), Click(shape)};
    // The step count is kept equal to the two click effects placed in the timeline above.
    deck->Slides()[size_t(slide - 1)]->clickSteps = 2;
  }
  void Tag(int slide, const char16_t* name, const std::u16string& value) {
    deck->Slides()[size_t(slide - 1)]->GetTags().Set(name, value);
  }
  std::u16string SlideTag(int slide, const char16_t* name) {
    return deck->Slides()[size_t(slide - 1)]->GetTags().Get(name);
  }
  void RecordPerSlide(bool on) {
    // Goes through the stored settings, so it has to be called before the recorder is opened. When
    // off, Next Slide carries on recording on the following slide.
    WConfiguration c;
    c.SetRecordPerSlide(on);
    c.save();
  }
  // The recorder without its modal loop, over a running show.
  DRecorderDialog& Open(bool timing) {
    // The controller becomes the current one before the show starts and the dialog is built. The
    // show has to be running on slide 1 by then, as the dialog's counters start from it.
    controller = std::make_unique<PPTController>(app);
    SetCurrentController(controller.get());
    com::DispatchPtr settings = controller->GetSlideShowSettings();
    com::Put(settings, u"ShowType", com::Variant::I4(2));
    com::Call(settings, u"Run");
    controller->GotoShowSlide(1, -1);
    dialog = std::make_unique<DRecorderDialog>(nullptr, nullptr);
    // The mode is set before Create because Create already acts on it: timing mode may show its
    // warning there, and a test must have queued the answer by then.
    dialog->SetTimingMode(timing);
    // EXPECT and not ASSERT, since a fatal assertion can be used only in a function that returns
    // void.
    EXPECT_TRUE(dialog->Create());
    return *dialog;
  }
  std::u16string Text(int id) { return dialog->Find(id)->Text(); }
  bool Enabled(int id) { return dialog->Find(id)->IsEnabled(); }
  // Returns whether the step could be applied, which callers assert so that a missing or disabled
  // button stops the test at once.
  bool Press(int id) { return dialog->Apply(Step::Click(id)); }

  std::shared_ptr<pp::Application> app;
  std::shared_ptr<pp::Presentation> deck;
  std::unique_ptr<PPTController> controller;
  std::unique_ptr<DRecorderDialog> dialog;
  TextDriver* driver = nullptr;
  std::unique_ptr<ui::ScopedDriver> scope;
};

using R = DRecorderDialog;

// Steps through one recording by hand and checks the labels after each press. Slide 1 runs for
// 1000 ms, then 500 ms, a pause, 1500 ms and 1000 ms, which makes 4000 ms of sound with clicks at
// 1000 and 3000.
TEST_F(RecorderTest, RecordsTwoSlidesWithClicksAndAPauseAndFollowsTheLabels) {
  Deck(2);
  TwoClicks(1);
  RecordPerSlide(false);
  DRecorderDialog& d = Open(false);
  EXPECT_EQ(Text(R::kStatus), u"Press Record to Begin");
  EXPECT_EQ(Text(R::kSlideCounter), u"Slide 1/2");
  // Two clicks make three stretches to record, so the counter runs to 3. Slide 2 has no clicks and
  // shows 1/1.
  EXPECT_EQ(Text(R::kAnimCounter), u"Anim 1/3");
  EXPECT_EQ(d.Look(R::kRecord).tooltip, u"Record");
  EXPECT_FALSE(Enabled(R::kNextAction));
  EXPECT_FALSE(d.Find(R::kPause)->IsVisible());

  ASSERT_TRUE(Press(R::kRecord));
  EXPECT_EQ(d.GetState(), R::kRecording);
  EXPECT_EQ(Text(R::kStatus), u"Recording...");
  EXPECT_EQ(d.Label(R::kStatus)->TextColor(), MakeRgb(254, 64, 64));
  EXPECT_TRUE(d.Find(R::kPause)->IsVisible());
  EXPECT_FALSE(d.Find(R::kRecord)->IsVisible());
  EXPECT_FALSE(Enabled(R::kSave));
  ui::AdvanceClock(1000);
  // The fields are minutes, seconds and hundredths: 1000 ms reads 00:01:00.
  EXPECT_EQ(Text(R::kTime), u"00:01:00 / 00:01:00");
  EXPECT_EQ(Text(R::kNextAction), u"Next Animation");
  ASSERT_TRUE(Press(R::kNextAction));
  EXPECT_EQ(Text(R::kAnimCounter), u"Anim 2/3");
  ui::AdvanceClock(500);
  ASSERT_TRUE(Press(R::kPause));
  EXPECT_EQ(Text(R::kStatus), u"Paused...");
  // Time passing during the pause must not reach the markers or the length.
  ui::AdvanceClock(5000);
  ASSERT_TRUE(Press(R::kRecord));  // resumes
  ui::AdvanceClock(1500);
  ASSERT_TRUE(Press(R::kNextAction));
  EXPECT_EQ(Text(R::kNextAction), u"Next Slide");
  ui::AdvanceClock(1000);
  ASSERT_TRUE(Press(R::kNextAction));  // slide 1 is stored, slide 2 records at once
  EXPECT_EQ(d.GetState(), R::kRecording);
  EXPECT_EQ(Text(R::kSlideCounter), u"Slide 2/2");
  EXPECT_EQ(Text(R::kAnimCounter), u"Anim 1/1");
  EXPECT_EQ(Text(R::kNextAction), u"Finish All");
  EXPECT_NEAR(d.SlideLengths()[1], 4000, 0.01);  // the pause is left out
  // The two clicks have index 1 and 2; the other two markers stand at the start and the end of the
  // slide.
  ASSERT_EQ(d.Markers().GetCount(1), 4);
  EXPECT_DOUBLE_EQ(d.Markers().GetMarker(1, 1).GetDistance(), 1000);
  EXPECT_DOUBLE_EQ(d.Markers().GetMarker(1, 2).GetDistance(), 3000);
  ui::AdvanceClock(2000);
  ASSERT_TRUE(Press(R::kNextAction));  // finish all
  EXPECT_EQ(d.GetState(), R::kReady);
  EXPECT_EQ(Text(R::kNextAction), u"End of Slides");
  EXPECT_EQ(Text(R::kTime), u"00:00:00 / 00:02:00");
  EXPECT_NEAR(d.SlideLengths()[2], 2000, 0.01);
  EXPECT_EQ(d.LevelMeter()->position, 0);
}

// The same presses and times as in the test before, but through the real window and its modal
// loop, followed by Save, so that the written files and tags can be checked against the known
// lengths.
TEST_F(RecorderTest, ScriptedRecordingThroughTheExportWritesFilesAndTags) {
  Deck(2);
  TwoClicks(1);
  RecordPerSlide(false);
  driver->Then({Step::Click(R::kRecord), Step::Advance(1000), Step::Click(R::kNextAction), Step::Advance(500),
                Step::Click(R::kPause), Step::Advance(5000), Step::Click(R::kRecord), Step::Advance(1500),
                Step::Click(R::kNextAction), Step::Advance(1000), Step::Click(R::kNextAction),
                Step::Advance(2000), Step::Click(R::kNextAction), Step::Click(R::kSave), Step::Escape()});
  EXPECT_EQ(RunNarrationWindow(0), 1);
  for (const auto& e : driver->Errors()) ADD_FAILURE() << ui::ToUtf8(e);
  EXPECT_EQ(driver->Remaining(), 0u);
  EXPECT_EQ(SlideTag(1, u"_QVSLNARR_"), u"Deck_001.wav");
  EXPECT_EQ(SlideTag(2, u"_QVSLNARR_"), u"Deck_002.wav");
  // Click times in seconds with two decimals, each led by a bar. The slide's full length,
  // 4.000000, goes into a tag of its own.
  EXPECT_EQ(SlideTag(1, u"_QVSLTMG_"), u"|1.00|3.00");
  EXPECT_EQ(SlideTag(1, u"_QVSLAUTOTR_"), u"4.000000");
  EXPECT_EQ(SlideTag(2, u"_QVSLAUTOTR_"), u"2.000000");
  const fs::path one = dir / "Deck_assets" / "Deck_001.wav";
  const fs::path two = dir / "Deck_assets" / "Deck_002.wav";
  ASSERT_TRUE(fs::exists(one));
  // A 44-byte header, then 44100 mono samples of two bytes per second: 88200 bytes for each of the
  // 4 seconds.
  EXPECT_EQ(fs::file_size(one), 44u + 4 * 88200u);
  EXPECT_EQ(fs::file_size(two), 44u + 2 * 88200u);
  // The recording is the microphone's stream from its start.
  EXPECT_EQ(ReadBytes(one).substr(44, 2000), Ramp16(1000));
  // The checks above need no outside program and have already run when this one skips the rest.
  FW_NEED_TOOL(fw_test::Installed("soxi"), "needs soxi");
  const std::string soxi = Tool({"soxi", "-D", one.string()});
  // Checked before std::stod, which throws when the text is no number.
  ASSERT_NE(soxi, "\x01") << "soxi cannot read " << one;
  EXPECT_NEAR(std::stod(soxi), 4.0, 1e-6);
  EXPECT_NEAR(std::stod(Tool({"soxi", "-D", two.string()})), 2.0, 1e-6);
}

// Slide 4's new recording wants the name Deck_004.wav, which slide 2 is still using. Saving has to
// move slide 2's sound to Deck_002.wav without either recording overwriting the other.
TEST_F(RecorderTest, SavingKeepsBothNarrationsWhenAStandardNameIsTaken) {
  Deck(4);
  // Slides were reordered: slide 2 still uses the file named for slide 4.
  WriteBytes(dir / "Deck_assets" / "Deck_004.wav", Constant16(44100, 4410, 111));
  Tag(2, u"_QVSLNARR_", u"Deck_004.wav");
  DRecorderDialog& d = Open(false);
  controller->GotoShowSlide(4, -1);
  ASSERT_TRUE(Press(R::kRecord));
  ui::AdvanceClock(300);
  ASSERT_TRUE(Press(R::kStop));
  d.StoreChanges();
  EXPECT_EQ(d.SavedResult(), 1);
  EXPECT_EQ(SlideTag(2, u"_QVSLNARR_"), u"Deck_002.wav");
  EXPECT_EQ(SlideTag(4, u"_QVSLNARR_"), u"Deck_004.wav");
  // The constant value 111 marks the old sound, so equal bytes prove that it was carried over
  // whole and not replaced by the ramp from the microphone.
  EXPECT_EQ(ReadBytes(dir / "Deck_assets" / "Deck_002.wav"), Constant16(44100, 4410, 111));
  // 300 ms at 88.2 bytes per millisecond are 26460 bytes after the header.
  EXPECT_EQ(fs::file_size(dir / "Deck_assets" / "Deck_004.wav"), 44u + 300 * 88.2);
  // Every stored slide names a file in the assets folder.
  for (int s : {2, 4})
    EXPECT_EQ(fs::path(ui::ToUtf8(d.FileTable().GetAt(s))).parent_path(), dir / "Deck_assets");
}

TEST_F(RecorderTest, SetTimingsWithoutAudioWarnsAndKeepsRecordDisabled) {
  Deck(2);
  // Queued before Open because the warning comes up while the dialog is being created.
  driver->Then(Step::Enter());  // the warning
  DRecorderDialog& d = Open(true);
  EXPECT_TRUE(driver->Shown(
      u"There is no audio detected for this presentation.  \nYou will need to record Narrations before being "
      u"able to set timings."));
  EXPECT_EQ(d.Text(), u"Set Audio Timings");
  EXPECT_EQ(Text(R::kStatus), u"Press Timer to Begin");
  EXPECT_EQ(d.Look(R::kRecord).tooltip, u"Set Timings");
  // Both slides are tried, so the buttons must stay disabled after moving on and not just at the
  // start.
  for (int slide : {1, 2}) {
    if (slide == 2) {
      ASSERT_TRUE(Press(R::kNext));
    }
    EXPECT_FALSE(Enabled(R::kRecord)) << slide;
    EXPECT_FALSE(Enabled(R::kPlay)) << slide;
    EXPECT_FALSE(Enabled(R::kRemove)) << slide;
  }
}

// 74996 frames at 10000 per second last 7499.6 ms, which the time label shows as 7.50 seconds.
// Removing the sound leaves a start and an end marker, with the end rounded to 7500.
TEST_F(RecorderTest, RemovingAudioRoundsTheEndAndCancelOnClosingKeepsTheWindow) {
  Deck(1);
  WriteBytes(dir / "Deck_assets" / "n.wav", Constant16(10000, 74996, 500));  // 7.4996 s
  Tag(1, u"_QVSLNARR_", u"n.wav");
  Tag(1, u"_QVSLAUTO_", u"0");
  DRecorderDialog& d = Open(false);
  EXPECT_EQ(Text(R::kTime), u"00:00:00 / 00:07:50");
  ASSERT_TRUE(Enabled(R::kRemove));
  ASSERT_TRUE(Press(R::kRemove));
  ASSERT_EQ(d.Markers().GetCount(1), 2);
  EXPECT_DOUBLE_EQ(d.Markers().GetMarker(1, 1).GetDistance(), 7500);
  // Only the recorder's own table is emptied at this point; the slide's tag stays until the
  // changes are stored.
  EXPECT_EQ(d.FileTable().GetAt(1), u"");
  EXPECT_FALSE(Enabled(R::kRemove));
  // Closing with unsaved changes: Cancel keeps the recorder open and ready.
  driver->Then(Step::Click(ui::kIdCancel));
  d.SendCommand(ui::kIdCancel);
  EXPECT_FALSE(d.IsEnded());
  EXPECT_EQ(d.GetState(), R::kReady);
  driver->Then(Step::Click(ui::kIdNo));
  d.SendCommand(ui::kIdCancel);
  EXPECT_TRUE(d.IsEnded());
  EXPECT_EQ(SlideTag(1, u"_QVSLNARR_"), u"n.wav");  // "No" stored nothing
}

TEST_F(RecorderTest, AMissingMicrophoneIsReportedAndTheStateStays) {
  Deck(1);
  WriteAddInSetting(u"AudioInput", W(dir / "absent.wav"));
  ResetSettingsCaches();
  DRecorderDialog& d = Open(false);
  driver->Then(Step::Enter());
  ASSERT_TRUE(Press(R::kRecord));
  EXPECT_EQ(d.GetState(), R::kReady);
  EXPECT_TRUE(driver->Shown(u"Unable to open wave input device.  Check your microphone."));
  // Nothing was recorded: nothing to save.
  EXPECT_EQ(d.IsModified(), 0);
  EXPECT_EQ(d.Changed(1), 0);
  // The sound card through ALSA where there is none (or a device name that
  // does not exist) fails the same way.
  WriteAddInSetting(u"AudioInput", u"default");
  ResetSettingsCaches();
  platform::audio::SetAlsaDeviceName("hw:99,0");
  // Drops the first message, so that the check below can be met only by a second one.
  driver->texts.clear();
  driver->Then(Step::Enter());
  ASSERT_TRUE(Press(R::kRecord));
  // The device name is held by the audio layer and not by this fixture, so it is reset here for
  // the tests that follow.
  platform::audio::SetAlsaDeviceName("");
  EXPECT_EQ(d.GetState(), R::kReady);
  EXPECT_TRUE(driver->Shown(u"Unable to open wave input device.  Check your microphone."));
}

}  // namespace

TEST_F(RecorderTest, ATickBringsTheShowForwardWhenAnotherPresentationIsActive) {
  Deck(1);
  Open(false);
  std::shared_ptr<pp::Presentation> other = app->Add(true);
  app->Activate(other.get());
  ASSERT_EQ(app->ActivePresentation(), other);
  // Ten milliseconds are enough for the recorder's timer to fire and make the narrated deck active
  // again.
  ui::AdvanceClock(10);
  EXPECT_EQ(app->ActivePresentation(), deck);
  // TearDown closes only deck, so the extra presentation is closed here.
  app->Close(other.get());
}

// The window's size is fixed without notes; with them it grows upwards by
// the notes box, can be resized by its grip (never below its size with
// notes), and the controls keep their distance below the notes box.
TEST_F(RecorderTest, NotesGrowTheWindowUpwardsAndMakeItResizableByTheGrip) {
  Deck(1);
  DRecorderDialog& d = Open(false);
  ASSERT_FALSE(d.NotesOpen());
  const ui::Rect closed = d.WindowRect();
  const int actionTop = d.Find(R::kNextAction)->Bounds().top;
  // Computed anew on each call, because the grip moves with the window's corner: four pixels in
  // from the right and the bottom of the client area.
  auto gripPoint = [&] {
    const ui::Rect c = d.ClientRect();
    return d.ClientToScreen({c.right - 4, c.bottom - 4});
  };
  EXPECT_NE(d.OnNcHitTest(gripPoint()), ui::kHtBottomRight);
  // Without notes the resize step is refused outright and the window keeps its exact rectangle.
  EXPECT_FALSE(d.Apply(Step::Resize(closed.Width() + 50, closed.Height() + 50)));
  EXPECT_EQ(d.WindowRect(), closed);

  ASSERT_TRUE(Press(R::kNotes));
  ASSERT_TRUE(d.NotesOpen());
  const ui::Rect open = d.WindowRect();
  EXPECT_EQ(open.bottom, closed.bottom);
  // The bottom edge stays put while the height grows by 128, so the window extends upwards. The
  // notes box fills that strip with a margin of 8, and the controls below it move down by the same
  // 128.
  EXPECT_EQ(open.Height(), closed.Height() + 128);
  EXPECT_TRUE(d.Find(R::kNotesBox)->IsVisible());
  EXPECT_EQ(d.Find(R::kNotesBox)->Bounds(), (ui::Rect{8, 8, d.ClientRect().Width() - 8, 128}));
  EXPECT_EQ(d.Find(R::kNextAction)->Bounds().top, actionTop + 128);

  // Dragging the grip by (60, 40).
  const ui::Point from = gripPoint();
  EXPECT_EQ(d.OnNcHitTest(from), ui::kHtBottomRight);
  ASSERT_TRUE(d.Apply(Step::Mouse(Step::Kind::kMouseDown, from)));
  ASSERT_TRUE(d.Apply(Step::Mouse(Step::Kind::kMouseMove, {from.x + 60, from.y + 40})));
  ASSERT_TRUE(d.Apply(Step::Mouse(Step::Kind::kMouseUp, {from.x + 60, from.y + 40})));
  EXPECT_EQ(d.WindowRect(), (ui::Rect{open.left, open.top, open.right + 60, open.bottom + 40}));
  EXPECT_EQ(d.Find(R::kNotesBox)->Bounds(), (ui::Rect{8, 8, d.ClientRect().Width() - 8, 168}));
  // The 40 added by the drag go entirely to the notes box: 128 + 40 = 168, both for its bottom
  // edge and for the shift of the controls.
  EXPECT_EQ(d.Find(R::kNextAction)->Bounds().top, actionTop + 168);
  const ui::Rect c = d.ClientRect();
  auto* bar = d.Get<DStatusBar>(DStatusBar::kDefaultId);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->sizeGrip);
  EXPECT_EQ(bar->Bounds(), (ui::Rect{0, c.bottom - DStatusBar::kHeight, c.right, c.bottom}));
  // Never smaller than with the notes at first.
  EXPECT_TRUE(d.Apply(Step::Resize(10, 10)));
  EXPECT_EQ(d.WindowRect().Width(), open.Width());
  EXPECT_EQ(d.WindowRect().Height(), open.Height());
  // Leaves a size different from the first one, so that reopening the notes below can show that
  // the last size is remembered.
  ASSERT_TRUE(d.Apply(Step::Resize(open.Width() + 30, open.Height() + 20)));

  // Hiding the notes gives the fixed size back, showing them the last size.
  ASSERT_TRUE(Press(R::kNotes));
  EXPECT_EQ(d.WindowRect().Width(), closed.Width());
  EXPECT_EQ(d.WindowRect().Height(), closed.Height());
  EXPECT_EQ(d.Find(R::kNextAction)->Bounds().top, actionTop);
  EXPECT_FALSE(d.Find(R::kNotesBox)->IsVisible());
  ASSERT_TRUE(Press(R::kNotes));
  EXPECT_EQ(d.WindowRect().Width(), open.Width() + 30);
  EXPECT_EQ(d.WindowRect().Height(), open.Height() + 20);
}
