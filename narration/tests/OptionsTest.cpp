// The audio options sheet and its pages, the mixer slider over the file
// mixer, the colour button and its pop-up, and the editor's small dialogs.
#include <gtest/gtest.h>

#include <algorithm>

#include "narration/CMixerSlider.h"
#include "narration/DAudioOptionsSheet.h"
#include "narration/DColorButton.h"
#include "narration/EditorDialogs.h"
#include "narration/NarrationHelp.h"
#include "narration/WConfiguration.h"
#include "narration/tests/NarrationTestSupport.h"
#include "platform/audio/Audio.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Metrics.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/UiDriver.h"
#include "shared/Settings.h"
#include "shared/SysColors.h"

namespace ui = platform::ui;
namespace audio = platform::audio;
using namespace narrtest;
using Step = ui::UiStep;

namespace {

// Gives a test a private settings folder, null sound devices, a manual clock and a driver that
// plays a queued script into the dialogs that open. A test queues its steps, runs DoModal, then
// checks the texts shown, the state of the controls and what a new WConfiguration reads back. Help
// observer, mixer lines and swatches live outside the fixture, so SetUp or TearDown puts them back
// to a known state.
class OptionsTest : public NarrationTest {
protected:
  void SetUp() override {
    NarrationTest::SetUp();
    // The home folder changes before the caches are dropped, so the two audio settings written
    // next belong to this test's folder.
    setenv("FENWRIGHT_HOME", (dir / "settings").c_str(), 1);
    ResetSettingsCaches();
    WriteAddInSetting(u"AudioInput", u"null");
    WriteAddInSetting(u"AudioOutput", u"null");
    ui::UseManualClock(true);
    driver = new TextDriver();
    // ScopedDriver takes ownership; the plain pointer stays for queuing steps and reading results.
    // It dangles once scope is reset, so nothing may use it after that.
    scope = std::make_unique<ui::ScopedDriver>(std::unique_ptr<ui::UiDriver>(driver));
    SetNarrationHelpObserver([this](int t) { topics.push_back(t); });
    DColorButton::ResetSwatches();
  }
  void TearDown() override {
    // The observer captures this fixture, so it has to go before the fixture does.
    SetNarrationHelpObserver(nullptr);
    scope.reset();
    // The mixer tests install their own lines, or none at all, and the next test must not inherit
    // them.
    audio::SetFileMixerLines(audio::DefaultFileMixerLines());
    ui::UseManualClock(false);
    unsetenv("FENWRIGHT_HOME");
    ResetSettingsCaches();
    NarrationTest::TearDown();
  }
  void Script(std::vector<Step> steps) { driver->Then(std::move(steps)); }
  // Driver errors are reported one by one. Steps left over mean that a dialog ended, or never
  // opened, before the script was through.
  void ExpectScriptDone() {
    for (const auto& e : driver->Errors()) ADD_FAILURE() << ui::ToUtf8(e);
    EXPECT_EQ(driver->Remaining(), 0u);
  }
  // Reads the list after DoModal has returned, which works because the sheet still holds its
  // pages. The order is kept, so comparing with a vector checks the sorting as well as the names.
  static std::vector<std::u16string> Entries(ui::Dialog& page, int id) {
    std::vector<std::u16string> out;
    auto* list = page.Get<ui::ListControl>(id);
    for (int i = 0; i < list->Count(); ++i) out.push_back(list->ItemAt(i)->text);
    return out;
  }
  TextDriver* driver = nullptr;
  std::unique_ptr<ui::ScopedDriver> scope;
  std::vector<int> topics;
};

using S = DSoundPage;

// Each message box needs its own closing step (Enter, Yes or No), so a question added to or
// dropped from the page puts the rest of this script out of step.
TEST_F(OptionsTest, FormatPresetsSavedOverwrittenAfterThePrefixQuestionAndDeletedByTheNameEdit) {
  WConfiguration c;
  c.save();  // the "Custom" preset exists
  Script({   // A new preset: saved at once.
          Step::Type(S::kName, u"Voice"), Step::Click(S::kMono), Step::SetPos(S::kRate, 6),
          Step::Click(S::kSavePreset),
          // "Cust" begins "Custom": the overwrite question; No keeps everything.
          Step::Type(S::kName, u"Cust"), Step::Click(S::kSavePreset), Step::Click(ui::kIdNo),
          // "default" in any case is refused.
          Step::Type(S::kName, u"default"), Step::Click(S::kSavePreset), Step::Enter(),
          // Overwriting "voice" after Yes, at 11025 Hz.
          Step::Type(S::kName, u"voice"), Step::SetPos(S::kRate, 5), Step::Click(S::kSavePreset),
          Step::Click(ui::kIdYes),
          // Delete uses the edit: empty does nothing even with a selected entry.
          Step::Select(S::kPresets, 0), Step::Type(S::kName, u""), Step::Click(S::kDeletePreset),
          Step::Type(S::kName, u"Custom"), Step::Click(S::kDeletePreset), Step::Enter(),
          Step::Type(S::kName, u"Voice"), Step::Click(S::kDeletePreset), Step::Click(ui::kIdYes),
          Step::Escape()});
  DAudioOptionsSheet sheet(nullptr);
  sheet.SetConfiguration(&c);
  EXPECT_EQ(sheet.DoModal(), ui::kIdCancel);
  ExpectScriptDone();
  EXPECT_TRUE(driver->Shown(u"Preset with that name already exists. Do you want to overwrite it?"));
  EXPECT_TRUE(
      driver->Shown(u"Default preset cannot be overwritten. Please enter a different name for the preset."));
  EXPECT_TRUE(driver->Shown(u"Default and Custom presets cannot be deleted."));
  EXPECT_TRUE(driver->Shown(u"Are you sure you want to delete 'Voice' preset?"));
  // Voice was saved, overwritten and at last deleted, Cust was stopped by the No, and deleting
  // Custom was refused, so just the two built-in names remain.
  EXPECT_EQ(Entries(sheet.Sound(), S::kPresets), (std::vector<std::u16string>{u"Custom", u"Default"}));
  std::vector<std::u16string> names;
  c.getRecFormatPresets(names);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Voice"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Cust"), 0);
}

// The second save spells the name VOICE and still meets the overwrite question, because preset
// names are compared without regard to case. Stereo was chosen before the first save and not
// touched again, so it has to survive into the overwritten preset.
TEST_F(OptionsTest, OverwrittenPresetTakesTheNewFormat) {
  WConfiguration c;
  Script({Step::Type(S::kName, u"Voice"), Step::Click(S::kStereo), Step::Click(S::kSavePreset),
          Step::Type(S::kName, u"VOICE"), Step::SetPos(S::kRate, 5), Step::Click(S::k8Bits),
          Step::Click(S::kSavePreset), Step::Click(ui::kIdYes), Step::Escape()});
  DAudioOptionsSheet sheet(nullptr);
  sheet.SetConfiguration(&c);
  // Escape ends the sheet, yet the preset is stored: the save button writes at once and does not
  // wait for OK.
  sheet.DoModal();
  ExpectScriptDone();
  // A new configuration object reads from the store, so these checks can't be satisfied by values
  // held only in c.
  WConfiguration fresh;
  ASSERT_TRUE(fresh.loadRecFormatPreset(u"VOICE"));
  EXPECT_EQ(fresh.GetFrequency(), 11025);
  EXPECT_EQ(fresh.GetBits(), 8);
  EXPECT_EQ(fresh.GetChannels(), 2);
  // The entry keeps its first spelling, Voice, after being overwritten as VOICE. Custom is absent
  // because c.save() was not called here, unlike in the test before.
  EXPECT_EQ(Entries(sheet.Sound(), S::kPresets), (std::vector<std::u16string>{u"Default", u"Voice"}));
}

// Runs the sheet twice: first to see that OK stores the values of two different pages, then to see
// how the disk space field treats the warning box and a negative number.
TEST_F(OptionsTest, OkWritesTheFormatAndTheGeneralPage) {
  {
    WConfiguration c;
    Script({Step::Click(S::kStereo), Step::Click(S::k8Bits), Step::SetPos(S::kRate, 3),
            Step::Select(DAudioOptionsSheet::kTabs, 2), Step::Click(DGeneralPage::kRecordPerSlide),
            Step::Type(DGeneralPage::kMegabytes, u"250"), Step::Enter()});
    DAudioOptionsSheet sheet(nullptr);
    sheet.SetConfiguration(&c);
    EXPECT_EQ(sheet.DoModal(), ui::kIdOk);
    ExpectScriptDone();
    EXPECT_EQ(sheet.Pages().size(), 3u);  // Sound, Volume, General
  }
  // Constructed after the first sheet and its configuration are gone, so it holds what OK wrote.
  // Slider position 3 stands for 22050 Hz, as position 5 does for 11025 Hz in the preset tests.
  WConfiguration saved;
  EXPECT_EQ(saved.GetChannels(), 2);
  EXPECT_EQ(saved.GetBits(), 8);
  EXPECT_EQ(saved.GetFrequency(), 22050);
  EXPECT_EQ(saved.GetRecordPerSlide(), 0);
  EXPECT_EQ(saved.GetMinimumDiskSpace(), 250);
  // Unchecking the warning sets 0; a negative entry reads as 0.
  Script({Step::Select(DAudioOptionsSheet::kTabs, 2), Step::Click(DGeneralPage::kWarn),
          Step::Click(DGeneralPage::kWarn), Step::Type(DGeneralPage::kMegabytes, u"-5"), Step::Enter()});
  DAudioOptionsSheet sheet(nullptr);
  sheet.SetConfiguration(&saved);
  sheet.DoModal();
  // The field itself is rewritten, not just the stored number: typing -5 leaves the text 0. The
  // second click on the warning box turns it on again before the typing, so the 0 comes from the
  // entry and not from an unchecked box.
  EXPECT_EQ(sheet.General().GetItemText(DGeneralPage::kMegabytes), u"0");
  EXPECT_EQ(WConfiguration().GetMinimumDiskSpace(), 0);
}

TEST_F(OptionsTest, HelpTopicPerTab) {
  WConfiguration c;
  for (bool editor : {false, true}) {
    std::vector<Step> steps;
    // The colour page is present only in the editor's sheet, where it takes tab 2 and moves
    // General from tab 2 to tab 3.
    const int tabs = editor ? 4 : 3;
    for (int t = 0; t < tabs; ++t) {
      steps.push_back(Step::Select(DAudioOptionsSheet::kTabs, t));
      steps.push_back(Step::Click(DAudioOptionsSheet::kHelpButton));
    }
    steps.push_back(Step::Escape());
    Script(steps);
    DAudioOptionsSheet sheet(nullptr);
    sheet.SetConfiguration(&c);
    sheet.ShowColorPage(editor);
    sheet.DoModal();
  }
  ExpectScriptDone();
  // Topics pile up over both runs: 4, 5, 3 for Sound, Volume and General, then 4, 5, 2, 3 with the
  // colour page in third place.
  EXPECT_EQ(topics, (std::vector<int>{4, 5, 3, 4, 5, 2, 3}));
}

// Tab 2 is the colour page here because ShowColorPage(true) is called before DoModal. In the
// script, Enter comes in pairs after a refused name: the first submits the prompt, the second
// closes the message, and the prompt is still open for the next name.
TEST_F(OptionsTest, ColorPresetsThroughTheNamePrompt) {
  WConfiguration c;
  using C = DColorPage;
  Script({Step::Select(DAudioOptionsSheet::kTabs, 2),
          // The prompt refuses an empty name and "Custom", takes "custom".
          Step::Click(C::kSave), Step::Enter(), Step::Enter(),
          Step::Type(DPresetNameDialog::kEdit, u"Custom"), Step::Enter(), Step::Enter(),
          Step::Type(DPresetNameDialog::kEdit, u"Dark"), Step::Enter(), Step::Click(C::kDelete),
          Step::Click(ui::kIdNo), Step::Escape()});
  DAudioOptionsSheet sheet(nullptr);
  sheet.SetConfiguration(&c);
  sheet.ShowColorPage(true);
  sheet.DoModal();
  ExpectScriptDone();
  EXPECT_TRUE(driver->Shown(u"Please enter a valid name."));
  EXPECT_TRUE(driver->Shown(u"Default and Custom presets cannot be overwritten."));
  // Dark is still listed because the delete question was answered with No.
  EXPECT_EQ(Entries(sheet.Color(), C::kPresets), (std::vector<std::u16string>{u"Dark", u"Default"}));
  EXPECT_EQ(sheet.Color().GetItemText(C::kPresets), u"Dark");
  WConfiguration fresh;
  EXPECT_TRUE(fresh.loadEdColorPreset(u"Dark"));
  // The preview: the wave area in the background colour, two flags.
  const auto& ops = sheet.Color().Painted().Ops();
  // Guards the index used next: with fewer than two operations the test stops here instead of
  // reading past the end.
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ(ops[1].rect, (ui::Rect{190, 95, 490, 310}));
  EXPECT_EQ(ops[1].brush, int64_t(c.GetBackgroundColor()));
  // Four polygons for two flags, so each flag is drawn from two.
  EXPECT_EQ(sheet.Color().Painted().OfKind(ui::PaintOp::Kind::kPolygon).size(), 4u);
}

// Ages rank the swatches from 1, just used, to 20, longest unused. MakeRecent gives its swatch age
// 1 and adds one to those that were younger, which keeps the ranks free of gaps and duplicates.
// The later steps go through the pop-up and depend on the order left by the earlier ones.
TEST_F(OptionsTest, SwatchAgesAndOtherColors) {
  DColorButton::MakeRecent(7);  // age 15
  const auto& ages = DColorButton::Ages();
  EXPECT_EQ(ages[7], 1);
  EXPECT_EQ(ages[0], 2);   // was 1
  EXPECT_EQ(ages[6], 14);  // was 13
  EXPECT_EQ(ages[8], 17);  // was 17, older than 15: stays
  EXPECT_EQ(ages[10], 20);
  // Sorted, the ages must read 1 to 20: each rank exactly once. Choosing the swatch to replace
  // relies on there being one single oldest.
  std::vector<uint8_t> sorted(ages.begin(), ages.end());
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(sorted[size_t(i)], i + 1);

  ui::Dialog page(u"page");
  DColorButton& button = page.Add(std::make_unique<DColorButton>(1081));
  button.SetBounds({10, 10, 70, 32});
  // "Other..." with a new colour takes the swatch used longest ago (10).
  Script({Step::Click(DColorPopup::kOther), Step::Type(ui::kColorEditId, u"1,2,3"), Step::Enter()});
  // OnClicked runs the pop-up modally and returns when it closes, so the script has to be queued
  // first and the colour can be checked straight after.
  button.OnClicked();
  EXPECT_EQ(button.Color(), MakeRgb(1, 2, 3));
  EXPECT_EQ(DColorButton::Swatches()[10], MakeRgb(1, 2, 3));
  EXPECT_EQ(DColorButton::Ages()[10], 1);
  // With an existing colour it selects that swatch and changes none.
  Script({Step::Click(DColorPopup::kOther), Step::Type(ui::kColorEditId, u"#ff0000"), Step::Enter()});
  button.OnClicked();
  EXPECT_EQ(button.Color(), MakeRgb(255, 0, 0));
  EXPECT_EQ(DColorButton::Swatches()[13], MakeRgb(255, 0, 0));
  // Cancelling the colour dialog keeps the pop-up open; a swatch then ends it.
  Script({Step::Click(DColorPopup::kOther), Step::Escape(), Step::Click(DColorPopup::kFirstSwatch + 2)});
  button.OnClicked();
  EXPECT_EQ(button.Color(), MakeRgb(0, 128, 0));
  // A click outside closes it with Cancel; the colour stays.
  Script({Step::Mouse(Step::Kind::kMouseDown, {1000, 900})});
  button.OnClicked();
  EXPECT_EQ(button.Color(), MakeRgb(0, 128, 0));
  ExpectScriptDone();

  std::vector<uint8_t> archive;
  DColorButton::Serialize(archive, true);
  // 100 bytes for 20 swatches makes five bytes each.
  ASSERT_EQ(archive.size(), 100u);
  // Resetting between writing and reading proves that the colour found in swatch 10 comes from the
  // archive and not from memory.
  DColorButton::ResetSwatches();
  DColorButton::Serialize(archive, false);
  EXPECT_EQ(DColorButton::Swatches()[10], MakeRgb(1, 2, 3));
}

TEST_F(OptionsTest, PopupStaysOnTheScreenAndADisabledButtonShowsNoColor) {
  ui::Dialog page(u"page");
  DColorButton& button = page.Add(std::make_unique<DColorButton>(1081));
  const ui::Metrics& m = ui::GetMetrics();
  page.SetWindowRect({0, 0, m.screenWidth, m.screenHeight});
  // Button bounds are relative to the page's client area, so the client origin is subtracted to
  // reach a chosen screen position. The button then spans 40 to 10 pixels from the right edge and
  // 30 to 10 from the bottom.
  const ui::Point origin = page.ClientToScreen({0, 0});
  // Near the bottom right corner: above the button, shifted left.
  button.SetBounds({m.screenWidth - origin.x - 40, m.screenHeight - origin.y - 30,
                    m.screenWidth - origin.x - 10, m.screenHeight - origin.y - 10});
  // Built directly instead of through OnClicked, so that its window rectangle can still be read
  // after it has closed.
  DColorPopup popup(&button);
  Script({Step::Escape()});
  popup.DoModal();
  const ui::Rect r = popup.WindowRect();
  // The button's top lies 30 above the screen's bottom, and the pop-up ends exactly there. Its
  // right edge is held at the screen's edge.
  EXPECT_EQ(r.bottom, m.screenHeight - 30);
  EXPECT_EQ(r.right, m.screenWidth);

  button.Draw({0, 0, 60, 22}, false, false);
  const auto rects = button.Painted().OfKind(ui::PaintOp::Kind::kRectangle);
  ASSERT_EQ(rects.size(), 2u);  // the face and the colour
  EXPECT_EQ(rects[1]->rect, (ui::Rect{5, 4, 45, 18}));
  button.Enable(false);
  button.Draw({0, 0, 60, 22}, false, true);
  const auto disabled = button.Painted().OfKind(ui::PaintOp::Kind::kRectangle);
  ASSERT_EQ(disabled.size(), 2u);  // the face and the focus frame
  // The frame must have no fill, and with no third rectangle the colour is not shown in any other
  // way.
  EXPECT_EQ(disabled[1]->brush, ui::kNoColor);
}

// ---- mixer ----

audio::FileMixerLine Line(uint32_t type, bool source, uint32_t channels, std::vector<uint32_t> values) {
  audio::FileMixerLine l;
  l.componentType = type;
  l.isSource = source;
  l.channels = channels;
  l.values = std::move(values);
  return l;
}

// One slider move with the channel values before and after it. In the cases, mode 0 sets the left
// channel, 1 the right, 2 both in their present proportion, and 3 the balance.
struct SliderCase {
  int mode;
  std::vector<uint32_t> start;
  int moveTo;  // the control's position (vertical: from the top)
  std::vector<uint32_t> written;
};

// A step is 65535 / 100 = 655, and a vertical slider counts from the top, so position 20 means 80
// steps: 80 * 655 = 52400 for the louder channel. The other keeps its share, 52400 * 32767 / 65535
// = 26199 after truncation. For balance, position 25 gives 75 * 655 = 49125, and the left becomes
// 2 * 40000 * (1 - 49125 / 65535) = 20032.
TEST_F(OptionsTest, MixerSliderModesStepSizeAndBalance) {
  const SliderCase cases[] = {
      {0, {6550, 13100}, 50, {32750, 13100}},
      {1, {6550, 13100}, 50, {6550, 32750}},
      {2, {65535, 32767}, 20, {52400, 26199}},  // left 100 %, right 50 %: the right stays at half
      {2, {32767, 65535}, 20, {26199, 52400}},
      // Balance: 2 f (1 - value / span) on the left past the middle.
      {3, {40000, 40000}, 25, {20032, 40000}},
      {3, {40000, 40000}, 75, {40000, 19989}},
  };
  for (const SliderCase& c : cases) {
    audio::SetFileMixerLines({Line(audio::kLineDstSpeakers, false, 2, c.start)});
    // The page lives for one round, so its slider is gone before the next case replaces the
    // mixer's lines.
    ui::Dialog page(u"page");
    CMixerSlider& s = page.Add(std::make_unique<CMixerSlider>(1040, true));
    ASSERT_TRUE(s.Attach(audio::kLineDstSpeakers, CMixerSlider::kNoSource, audio::kControlVolume, c.mode));
    EXPECT_TRUE(s.IsEnabled());
    EXPECT_EQ(s.StepSize(), 655);
    EXPECT_EQ(s.Max(), 100);
    s.SetPos(c.moveTo);
    s.OnScroll(CMixerSlider::kThumbTrack);
    EXPECT_EQ(s.Values(), c.written) << "mode " << c.mode;
    s.OnScroll(CMixerSlider::kLineUp);  // other codes do nothing
  }
}

// Mode 2 works with a single channel, but balance needs two to weigh against each other: Attach
// then returns false and leaves the slider disabled and unattached.
TEST_F(OptionsTest, MonoMicrophoneWorksForBothChannelsButNotForBalance) {
  audio::SetFileMixerLines(
      {Line(audio::kLineDstWaveIn, false, 2, {0, 0}), Line(audio::kLineSrcMicrophone, true, 1, {13100})});
  ui::Dialog page(u"page");
  CMixerSlider& both = page.Add(std::make_unique<CMixerSlider>(1038, true));
  ASSERT_TRUE(both.Attach(audio::kLineDstWaveIn, audio::kLineSrcMicrophone, audio::kControlVolume, 2));
  // 13100 / 655 = 20 steps, and 100 - 20 = 80 from the top.
  EXPECT_EQ(both.Pos(), 80);  // 20 steps from the bottom
  CMixerSlider& balance = page.Add(std::make_unique<CMixerSlider>(1039, false));
  EXPECT_FALSE(balance.Attach(audio::kLineDstWaveIn, audio::kLineSrcMicrophone, audio::kControlVolume, 3));
  EXPECT_FALSE(balance.IsEnabled());
  EXPECT_FALSE(balance.IsAttached());
  // A change made elsewhere moves the slider once the window runs it.
  std::unique_ptr<audio::Mixer> other;
  // A second mixer on the same devices plays the part of another program. The slider learns of its
  // change through a posted message, so it moves only when RunPosted delivers that: 65500 / 655 =
  // 100 steps, which is position 0.
  ASSERT_EQ(audio::OpenMixer("null", "null", nullptr, other), audio::kOk);
  other->SetValues(1002, {65500});
  page.RunPosted();
  EXPECT_EQ(both.Pos(), 0);
}

TEST_F(OptionsTest, VolumePageMovesTheMixerAtOnceAndWithoutAMixerStaysDisabled) {
  Script({Step::Select(DAudioOptionsSheet::kTabs, 1), Step::SetPos(DVolumePage::kMain, 60), Step::Escape()});
  {
    DAudioOptionsSheet sheet(nullptr);
    WConfiguration c;
    sheet.SetConfiguration(&c);
    EXPECT_EQ(sheet.DoModal(), ui::kIdCancel);
  }
  ExpectScriptDone();
  std::unique_ptr<audio::Mixer> m;
  ASSERT_EQ(audio::OpenMixer("null", "null", nullptr, m), audio::kOk);
  std::vector<uint32_t> v;
  m->GetValues(1001, v);  // the speakers: 40 steps from the bottom, both channels
  // Position 60 is 40 steps from the bottom, and 40 * 655 = 26200. Escape does not take the change
  // back.
  EXPECT_EQ(v, (std::vector<uint32_t>{26200, 26200}));

  // With no lines there is nothing to attach to; the sheet must still open and close normally.
  audio::SetFileMixerLines({});
  Script({Step::Escape()});
  DAudioOptionsSheet sheet(nullptr);
  WConfiguration c;
  sheet.SetConfiguration(&c);
  sheet.DoModal();
  EXPECT_FALSE(sheet.Volume().Microphone().IsEnabled());
  EXPECT_FALSE(sheet.Volume().Main().IsEnabled());
}

// ---- the editor's small dialogs ----

struct StatCase {
  int channels;
  uint64_t bytes;
  double ms;
  const char16_t* quality;
  const char16_t* size;
  const char16_t* duration;
};

// Below a million bytes the size is cut to whole thousands, so 999999 gives 999.000KB; from there
// on it keeps three decimals, cut and not rounded. The duration is first rounded to a whole
// millisecond, so 59999.6 becomes a full minute, and 83456.6 becomes 83457, whose remaining 457 ms
// is cut to the two digits 45.
TEST_F(OptionsTest, StatisticsTexts) {
  const StatCase cases[] = {
      {1, 999999, 0, u"22050 Hz, 16 bits, Mono", u"999.000KB", u"00 minutes, 00 seconds, 00 milliseconds"},
      {2, 1000000, 59999.6, u"22050 Hz, 16 bits, Stereo", u"1.000MB",
       u"01 minutes, 00 seconds, 00 milliseconds"},
      {4, 1234567, 83456.6, u"22050 Hz, 16 bits, Stereo", u"1.234MB",
       u"01 minutes, 23 seconds, 45 milliseconds"},
  };
  for (const StatCase& c : cases) {
    DStatisticsDialog d;
    d.SetSoundInfo(c.channels, 22050, 16, c.bytes, c.ms);
    d.SetCounts(12, 34);
    EXPECT_EQ(d.TextOf(DStatisticsDialog::kQuality), c.quality);
    EXPECT_EQ(d.TextOf(DStatisticsDialog::kSize), c.size);
    EXPECT_EQ(d.TextOf(DStatisticsDialog::kDuration), c.duration);
    EXPECT_EQ(d.TextOf(DStatisticsDialog::kSlides), u"12");
    EXPECT_EQ(d.TextOf(DStatisticsDialog::kAnimations), u"34");
  }
}

// Offers the same four names for undo and redo and merely records the commands, so a test can
// count them.
struct History : UndoHistoryOwner {
  std::vector<std::u16string> HistoryNames(bool) override {
    return {u"Cut", u"Paste", u"Silence", u"Delete"};
  }
  void PerformCommand(int command) override { commands.push_back(command); }
  std::vector<int> commands;
};

// Selecting an entry is enough to close the pop-up with OK. The list index counts from 0, so entry
// 2 covers three actions, and the owner receives the command once for each of them.
TEST_F(OptionsTest, HistoryPopupSelectsUpToTheClickAndUndoesThatMany) {
  for (auto [item, label, count] :
       {std::tuple{2, u"Undoes 3 actions", 3}, std::tuple{0, u"Undoes 1 action", 1}}) {
    History owner;
    DUndoHistoryPopup popup(nullptr);
    popup.SetOwner(&owner, true);
    popup.SetPosition(300, 200);
    Script({Step::Select(DUndoHistoryPopup::kList, item)});
    EXPECT_EQ(popup.DoModal(), ui::kIdOk);
    EXPECT_EQ(popup.GetItemText(DUndoHistoryPopup::kLabel), label);
    EXPECT_EQ(owner.commands, std::vector<int>(size_t(count), DUndoHistoryPopup::kUndoCommand));
    EXPECT_EQ(popup.WindowRect().left, 300);
  }
  History owner;
  DUndoHistoryPopup redo(nullptr);
  // The second argument of SetOwner picks the direction: false changes both the label's wording
  // and the command sent.
  redo.SetOwner(&owner, false);
  Script({Step::Select(DUndoHistoryPopup::kList, 1)});
  redo.DoModal();
  EXPECT_EQ(redo.GetItemText(DUndoHistoryPopup::kLabel), u"Redoes 2 actions");
  EXPECT_EQ(owner.commands, std::vector<int>(2, DUndoHistoryPopup::kRedoCommand));
}

// The first dialog is confirmed untouched to pin the defaults; the second changes each field.
TEST_F(OptionsTest, InsertSilenceDefaultsAndArrows) {
  {
    DInsertSilenceDialog d(nullptr);
    Script({Step::Enter()});
    EXPECT_EQ(d.DoModal(), ui::kIdOk);
    EXPECT_DOUBLE_EQ(d.Seconds(), 5.0);
    EXPECT_EQ(d.Place(), 1);
    EXPECT_EQ(d.InsertFlag(), 1);
  }
  DInsertSilenceDialog d(nullptr);
  Script({Step::SetPos(DInsertSilenceDialog::kUpDown, 6), Step::SetPos(DInsertSilenceDialog::kUpDown, 7),
          Step::Click(DInsertSilenceDialog::kOverwrite), Step::Select(DInsertSilenceDialog::kPlace, 2),
          Step::Enter()});
  d.DoModal();
  EXPECT_EQ(d.GetItemText(DInsertSilenceDialog::kSeconds), u"7.0");
  EXPECT_DOUBLE_EQ(d.Seconds(), 7.0);
  // Place is one more than the list index: entry 2 gives 3, and the default 1 is the first entry.
  EXPECT_EQ(d.Place(), 3);
  EXPECT_EQ(d.InsertFlag(), 0);
}

}  // namespace
