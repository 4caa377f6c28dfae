// The audio editor's editing commands over a generated narration: what the
// sound, the marker flags, the peak view and the undo stacks hold after
// delete, paste, insert silence, undo and redo.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "narration/CEditAction.h"
#include "narration/CMMWaveEditXCtrl.h"
#include "narration/CWaveFile.h"
#include "narration/DAudioEditorDialog.h"
#include "narration/NarrationFileTable.h"
#include "narration/tests/NarrationTestSupport.h"
#include "platform/ui/Clock.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiTypes.h"
#include "shared/Settings.h"

using namespace narrtest;
namespace ui = platform::ui;

namespace {

// Same format and the same bytes (Equals compares how the bytes are held).
bool SameSound(const CWaveFile& a, const CWaveFile& b) {
  if (!a.HasSameFormat(b) || a.GetDataLength() != b.GetDataLength()) return false;
  std::string x(size_t(a.GetDataLength()), '\0'), y(x);
  return a.ReadData(x.data(), 0, a.GetDataLength()) == int(x.size()) &&
         b.ReadData(y.data(), 0, b.GetDataLength()) == int(y.size()) && x == y;
}

constexpr int kRate = 8000;  // 32 frames = 4 ms: every time below is a whole peak record

// A 20 s narration of five slides ending at 4, 7, 10, 13 and 20 s, with
// animation steps at 5 s (slide 2) and 15 s (slide 5). Sample i holds a
// value that names its position, so moved sound is told apart from silence
// and from other sound.
class EditorActionTest : public NarrationTest {
protected:
  void SetUp() override {
    NarrationTest::SetUp();
    auto sound = std::make_unique<CWaveFile>();
    ASSERT_TRUE(sound->Create(u"", 1, 16, kRate));
    std::string bytes;
    for (int i = 0; i < 20 * kRate; ++i) Put16(bytes, uint16_t(1 + i % 30000));
    ASSERT_EQ(sound->WriteData(bytes.data(), int64_t(bytes.size())), int64_t(bytes.size()));
    original = sound->Clone();
    editor.TakeSound(std::move(sound));
    editor.SetSlideCount(5);
    editor.SetScale(20000);
    CMarkerCollection& m = editor.Markers();
    const struct {
      int slide, kind;
      double time;
    } rows[] = {{1, 5, 0},    {1, 6, 4000}, {2, 5, 0},    {2, 3, 1000}, {2, 6, 3000}, {3, 5, 0},
                {3, 6, 3000}, {4, 5, 0},    {4, 6, 3000}, {5, 5, 0},    {5, 3, 2000}, {5, 6, 7000}};
    for (auto r : rows) m.AddMarker(r.slide, int16_t(r.kind), r.time, 0);
    editor.SetUpEditing(400);
    ASSERT_NE(editor.WaveControl(), nullptr);
  }

  std::vector<double> FlagTimes() {
    std::vector<double> t;
    for (int i = 0; i < editor.Flags().GetCount(); ++i)
      t.push_back(editor.Flags().Get(i)->position * editor.MsPerUnit());
    return t;
  }
  void ExpectFlagTimes(const std::vector<double>& expected) {
    const auto times = FlagTimes();
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 0.2) << "flag " << i;
  }
  // The sound from these pieces of the original (ms ranges) and silences
  // (a negative start gives that many ms of silence).
  std::unique_ptr<CWaveFile> Pieces(std::vector<std::pair<double, double>> pieces) {
    auto out = std::make_unique<CWaveFile>();
    EXPECT_TRUE(out->Create(u"", 1, 16, kRate));
    for (auto [a, b] : pieces) {
      if (a < 0)
        EXPECT_TRUE(out->InsertSilence(-1, b));
      else
        EXPECT_TRUE(out->AppendFrom(*original, a, b));
    }
    return out;
  }
  // The control's view is kept in step: it matches a view built afresh.
  void ExpectViewMatchesSound() {
    auto fresh = BuildPeakClip(*editor.GetSound());
    CClip* view = editor.WaveControl()->View().PeakClip();
    ASSERT_TRUE(fresh && view);
    ASSERT_EQ(view->length, fresh->length);
    std::string a(size_t(view->length), '\0'), b(a);
    view->Read(a.data(), 0, a.size());
    fresh->Read(b.data(), 0, b.size());
    EXPECT_TRUE(a == b);
    EXPECT_DOUBLE_EQ(editor.WaveControl()->GetDurationMs(), editor.GetSound()->GetDurationMs());
  }
  void Select(double fromMs, double toMs) {
    editor.WaveControl()->SetSelection(fromMs / editor.GetTotalMs(), toMs / editor.GetTotalMs());
  }

  const std::vector<double> before = {0, 4000, 5000, 7000, 10000, 13000, 15000, 20000};
  std::unique_ptr<CWaveFile> original;
  DAudioEditorDialog editor;
};

TEST_F(EditorActionTest, DeleteOverThreeSlideBoundariesKeepsHalfASecondPerSlide) {
  ExpectFlagTimes(before);
  Select(2000, 12000);
  editor.DeleteSelectionNow();

  // 1 s of silence where the selection began; the first boundary at its
  // start, the next two 500 ms apart; everything after 9 s earlier.
  EXPECT_TRUE(SameSound(*editor.GetSound(), *Pieces({{0, 2000}, {-1, 1000}, {12000, 20000}})));
  ExpectFlagTimes({0, 2000, 2000, 2500, 3000, 4000, 6000, 11000});
  ExpectViewMatchesSound();
  double s, e;
  EXPECT_FALSE(editor.WaveControl()->GetSelection(s, e));
  EXPECT_TRUE(editor.IsModified());
  std::vector<std::string> names;
  editor.UndoManager().FillHistoryList(names, true);
  EXPECT_EQ(names, std::vector<std::string>{"Delete selection"});

  editor.OnUndo();
  EXPECT_TRUE(SameSound(*editor.GetSound(), *original));
  ExpectFlagTimes(before);
  ExpectViewMatchesSound();
  EXPECT_FALSE(editor.UndoManager().CanUndo());
  EXPECT_TRUE(editor.UndoManager().CanRedo());

  editor.OnRedo();
  EXPECT_TRUE(SameSound(*editor.GetSound(), *Pieces({{0, 2000}, {-1, 1000}, {12000, 20000}})));
  ExpectFlagTimes({0, 2000, 2000, 2500, 3000, 4000, 6000, 11000});
  ExpectViewMatchesSound();
}

TEST_F(EditorActionTest, PasteOverASelectionAndAtTheCursor) {
  Select(0, 2000);
  editor.OnCopy();
  ASSERT_TRUE(editor.CanPaste());
  EXPECT_NEAR(editor.ClipboardSound()->GetDurationMs(), 2000, 0.01);

  // 2 s over 5 s that hold an animation step but no slide boundary: the
  // later flags move 3 s left, the step inside gathers at the start.
  Select(13500, 18500);
  editor.OnPaste();
  EXPECT_TRUE(SameSound(*editor.GetSound(), *Pieces({{0, 13500}, {0, 2000}, {18500, 20000}})));
  ExpectFlagTimes({0, 4000, 5000, 7000, 10000, 13000, 13500, 17000});
  ExpectViewMatchesSound();

  // Without a selection the flags from the cursor on move right by the clip.
  editor.WaveControl()->ClearSelection();
  editor.WaveControl()->SetCursorFraction(10000 / editor.GetTotalMs());
  editor.OnPaste();
  EXPECT_TRUE(SameSound(*editor.GetSound(),
                        *Pieces({{0, 10000}, {0, 2000}, {10000, 13500}, {0, 2000}, {18500, 20000}})));
  ExpectFlagTimes({0, 4000, 5000, 7000, 12000, 15000, 15500, 19000});
  ExpectViewMatchesSound();

  std::vector<std::string> names;
  editor.UndoManager().FillHistoryList(names, true);
  EXPECT_EQ(names, (std::vector<std::string>{"Paste selection", "Paste selection"}));
  editor.OnUndo();
  editor.OnUndo();
  EXPECT_TRUE(SameSound(*editor.GetSound(), *original));
  ExpectFlagTimes(before);
}

TEST_F(EditorActionTest, PasteShorterThanASelectionOverSlideBoundariesKeepsTheSlides) {
  Select(0, 1000);
  editor.OnCopy();
  // 1 s over 6 s holding the boundaries at 7 and 10 s: 500 ms of silence
  // stay for the second slide.
  Select(6000, 12000);
  editor.OnPaste();
  EXPECT_TRUE(SameSound(*editor.GetSound(), *Pieces({{0, 6000}, {0, 1000}, {-1, 500}, {12000, 20000}})));
  ExpectFlagTimes({0, 4000, 5000, 6000, 6500, 8500, 10500, 15500});
  ExpectViewMatchesSound();
}

TEST_F(EditorActionTest, CutFillsTheClipboardAndDeletes) {
  Select(14000, 16000);
  editor.OnCut();
  EXPECT_TRUE(editor.ClipboardFromCut());
  EXPECT_TRUE(SameSound(*editor.ClipboardSound(), *Pieces({{14000, 16000}})));
  EXPECT_TRUE(SameSound(*editor.GetSound(), *Pieces({{0, 14000}, {16000, 20000}})));
  ExpectFlagTimes({0, 4000, 5000, 7000, 10000, 13000, 14000, 18000});
}

TEST_F(EditorActionTest, InsertSilenceAtTheCursorAndOverwriting) {
  editor.WaveControl()->SetCursorFraction(6000 / editor.GetTotalMs());
  EXPECT_FALSE(editor.InsertSilence(0, false, SilencePlace::Cursor));
  EXPECT_FALSE(editor.UndoManager().CanUndo());

  ASSERT_TRUE(editor.InsertSilence(1.5, false, SilencePlace::Cursor));
  EXPECT_TRUE(SameSound(*editor.GetSound(), *Pieces({{0, 6000}, {-1, 1500}, {6000, 20000}})));
  ExpectFlagTimes({0, 4000, 5000, 8500, 11500, 14500, 16500, 21500});
  ExpectViewMatchesSound();
  editor.OnUndo();
  EXPECT_TRUE(SameSound(*editor.GetSound(), *original));

  // Overwriting keeps the length and the flags.
  ASSERT_TRUE(editor.InsertSilence(1.5, true, SilencePlace::Cursor));
  EXPECT_TRUE(SameSound(*editor.GetSound(), *Pieces({{0, 6000}, {-1, 1500}, {7500, 20000}})));
  ExpectFlagTimes(before);
  ExpectViewMatchesSound();
}

TEST_F(EditorActionTest, InsertSilenceAtTheSlideEnd) {
  editor.WaveControl()->SetCursorFraction(8000 / editor.GetTotalMs());  // slide 3
  ASSERT_TRUE(editor.InsertSilence(1, false, SilencePlace::SlideEnd));
  EXPECT_TRUE(SameSound(*editor.GetSound(), *Pieces({{0, 10000}, {-1, 1000}, {10000, 20000}})));
}

TEST_F(EditorActionTest, RedoStackAndFailingActions) {
  Select(1000, 2000);
  editor.DeleteSelectionNow();
  editor.OnUndo();
  ASSERT_TRUE(editor.UndoManager().CanRedo());
  // A new edit empties the redo stack.
  Select(3000, 3500);
  editor.DeleteSelectionNow();
  EXPECT_FALSE(editor.UndoManager().CanRedo());
  editor.OnUndo();
  editor.OnUndo();  // an empty undo stack: nothing happens
  EXPECT_TRUE(SameSound(*editor.GetSound(), *original));
  ExpectFlagTimes(before);

  // A group whose last action fails changes neither sound nor flags and is
  // not recorded.
  auto group = std::make_unique<CEditActionGroup>("Broken");
  group->AddSubAction(std::make_unique<CMarkerGroupMoveAction>(editor, 2000, 12000, -9000, 500, 0));
  group->AddSubAction(std::make_unique<CDeleteSelectionAction>(editor, 2000, 12000, false));
  group->AddSubAction(std::make_unique<CInsertSilenceAction>(editor, 5000, 5000, true));  // empty: fails
  const size_t undoCount = editor.UndoManager().UndoStack().size();
  EXPECT_FALSE(editor.UndoManager().Execute(editor, std::move(group)));
  EXPECT_EQ(editor.UndoManager().UndoStack().size(), undoCount);
  EXPECT_TRUE(SameSound(*editor.GetSound(), *original));
  ExpectFlagTimes(before);
  ExpectViewMatchesSound();

  EXPECT_FALSE(CEditActionGroup("Empty").Do());
  EXPECT_FALSE(CMarkerTypeChangeAction(editor, nullptr).Do());
}

TEST_F(EditorActionTest, MarkerActionsSwapBack) {
  CMarkerFlag* end1 = editor.Flags().Get(1);
  const COLORREF colour = end1->color;
  editor.OnAutoTransition(end1);
  EXPECT_NE(end1->color, colour);
  EXPECT_TRUE(editor.IsModified());
  editor.OnUndo();
  EXPECT_EQ(end1->color, colour);

  // A programmatic move, then a dropped drag recorded after the fact.
  editor.UndoManager().Execute(editor, std::make_unique<CMarkerMoveAction>(editor, end1, 3500));
  EXPECT_NEAR(end1->position * editor.MsPerUnit(), 3500, 0.01);
  editor.OnUndo();
  EXPECT_NEAR(end1->position * editor.MsPerUnit(), 4000, 0.01);
  editor.OnRedo();
  EXPECT_NEAR(end1->position * editor.MsPerUnit(), 3500, 0.01);

  end1->savedPosition = end1->position;
  end1->position = 3000 * editor.UnitsPerMs();
  editor.UndoManager().Push(editor, std::make_unique<CMarkerMoveAction>(editor, end1));
  editor.OnUndo();
  EXPECT_NEAR(end1->position * editor.MsPerUnit(), 3500, 0.01);
  editor.OnRedo();
  EXPECT_NEAR(end1->position * editor.MsPerUnit(), 3000, 0.01);
}

TEST_F(EditorActionTest, NothingEditsWhilePlaying) {
  editor.SetPlaying(true);
  Select(1000, 2000);
  editor.DeleteSelectionNow();
  editor.OnCopy();
  EXPECT_FALSE(editor.InsertSilence(1, false, SilencePlace::Cursor));
  EXPECT_FALSE(editor.CanPaste());
  EXPECT_TRUE(SameSound(*editor.GetSound(), *original));
  EXPECT_FALSE(editor.UndoManager().CanUndo());
}

TEST_F(EditorActionTest, MouseSelectsAndDragsFlags) {
  CMMWaveEditXCtrl& control = *editor.WaveControl();
  control.SetClientSize(400, 200);
  const int columns = control.View().GetColumnCount();
  ASSERT_GT(columns, 40);
  std::vector<unsigned> notices;
  control.notify = [&](unsigned n) { notices.push_back(n); };

  // A selection dragged past the right edge and back.
  control.OnLeftButtonDown(10, 100, false);
  control.OnMouseMove(450, 100, true);
  control.OnMouseMove(500, 100, true);
  control.OnMouseMove(30, 100, true);
  control.OnLeftButtonUp(30, 100);
  EXPECT_EQ(notices, (std::vector<unsigned>{0x8776, 0x8776, 0x8778, 0x8778}));
  double s, e;
  ASSERT_TRUE(control.GetSelection(s, e));
  EXPECT_DOUBLE_EQ(s, 10.0 / columns);
  EXPECT_DOUBLE_EQ(e, 30.0 / columns);

  // Over a flag in the band: its caption.
  CMarkerFlag* end1 = editor.Flags().Get(1);
  const int x = control.FlagColumn(*end1);
  notices.clear();
  control.OnMouseMove(x, 5, false);
  EXPECT_EQ(control.Caption(), "End of Slide 1");
  control.OnMouseMove(x, 100, false);
  EXPECT_EQ(control.Caption(), "");

  // Dragging the flag left, dropping it, and undoing the drop.
  control.OnLeftButtonDown(x, 5, false);
  ASSERT_TRUE(end1->dragging);
  control.OnMouseMove(x - 3, 5, false);
  control.OnMouseMove(-5, 5, false);
  control.OnLeftButtonUp(x - 3, 5);
  EXPECT_EQ(notices, (std::vector<unsigned>{0x8778, 0x8778, 0x8778, 0x8777, 0x8779}));
  editor.OnMarkerDropped();
  EXPECT_FALSE(end1->dragging);
  const double dropped = end1->position * editor.MsPerUnit();
  EXPECT_LT(dropped, 4000);
  EXPECT_NEAR(dropped, editor.RoundMs(dropped), 1e-6);
  ASSERT_TRUE(editor.UndoManager().CanUndo());
  editor.OnUndo();
  EXPECT_NEAR(end1->position * editor.MsPerUnit(), 4000, 0.01);

  control.OnRightButtonDown(x, 5);
  EXPECT_EQ(control.RightClickedFlag(), end1);
}

TEST_F(EditorActionTest, RecordedSlidesReplaceTheirPartOfTheSound) {
  // Slide 2 (4 to 7 s, a step at 5 s) re-recorded as 2 s with its step at
  // 0.5 s; slide 4 (10 to 13 s) left without a recording.
  ASSERT_TRUE(original->SaveRange(W(dir / "new2.wav"), 10000, 12000));
  NarrationFileTable recorded;
  recorded.SetSize(6);
  recorded.SetAt(W(dir / "new2.wav"), 2);
  CMarkerCollection markers(6);
  markers.AddMarker(2, kMarkerSlideStart, 0, 0);
  markers.AddMarker(2, kMarkerAnimation, 500, 0);
  markers.AddMarker(2, kMarkerSlideLength, 2000, 0);
  NarrationFileTable table;
  table.SetSize(6);
  editor.SetFileTable(&table);
  ASSERT_TRUE(editor.InsertRecordedSlides({false, false, true, false, true, false}, recorded, markers));
  EXPECT_TRUE(SameSound(*editor.GetSound(),
                        *Pieces({{0, 4000}, {10000, 12000}, {7000, 10000}, {-1, 3000}, {13000, 20000}})));
  ExpectFlagTimes({0, 4000, 4500, 6000, 9000, 12000, 14000, 19000});
  ExpectViewMatchesSound();
  EXPECT_EQ(table.GetAt(2), W(dir / "new2.wav"));
  std::vector<std::string> names;
  editor.UndoManager().FillHistoryList(names, true);
  EXPECT_EQ(names, std::vector<std::string>{"Insert recorded sound"});
  editor.OnUndo();
  EXPECT_TRUE(SameSound(*editor.GetSound(), *original));
  ExpectFlagTimes(before);
}

// Playback goes to no device on the manual clock; questions are answered
// by the script.
class EditorPlaybackTest : public EditorActionTest {
protected:
  void SetUp() override {
    EditorActionTest::SetUp();
    setenv("FENWRIGHT_HOME", (dir / "settings").c_str(), 1);
    ResetSettingsCaches();
    WriteAddInSetting(u"AudioOutput", u"null");
    ResetSettingsCaches();
    ui::UseManualClock(true);
    driver = new ui::ScriptedDriver();
    scope = std::make_unique<ui::ScopedDriver>(std::unique_ptr<ui::UiDriver>(driver));
  }
  void TearDown() override {
    editor.OnStop();
    scope.reset();
    ui::UseManualClock(false);
    unsetenv("FENWRIGHT_HOME");
    ResetSettingsCaches();
    EditorActionTest::TearDown();
  }
  // Lets the clock run, ticking the editor's timers 1 and 4.
  void Run(int ms) {
    for (int t = 0; t < ms; t += 10) {
      ui::AdvanceClock(10);
      editor.OnPlaybackTimer();
    }
  }
  // Ticks timer 1 until the playing state has ended. The engine lets its
  // buffers go on its own thread after a stop, so it may stay busy for a
  // moment of real time; ten seconds is a hang.
  void EndPlaying() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    editor.OnBusyTimer();
    while (editor.IsPlaying() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      editor.OnBusyTimer();
    }
  }
  ui::ScriptedDriver* driver = nullptr;
  std::unique_ptr<ui::ScopedDriver> scope;
};

TEST_F(EditorPlaybackTest, SpaceAndCtrlSWhilePlaying) {
  Select(1000, 2000);
  editor.DeleteSelectionNow();
  ASSERT_TRUE(editor.IsModified());
  editor.WaveControl()->SetCursorFraction(0.5);
  EXPECT_TRUE(editor.HandleKey(' ', false));
  ASSERT_TRUE(editor.IsPlaying());
  EXPECT_FALSE(editor.IsCommandEnabled(DAudioEditorDialog::kCmdUndo));
  EXPECT_FALSE(editor.IsCommandEnabled(DAudioEditorDialog::kCmdDelete));
  // Saving and editing are refused while playing.
  EXPECT_TRUE(editor.HandleKey('S', true));
  EXPECT_TRUE(editor.IsModified());
  EXPECT_TRUE(editor.HandleKey('Z', true));
  EXPECT_TRUE(editor.UndoManager().CanUndo());
  Run(500);
  EXPECT_GT(editor.WaveControl()->GetCursorFraction(), 0.5);
  // Space stops.
  EXPECT_TRUE(editor.HandleKey(' ', false));
  EXPECT_FALSE(editor.IsPlaying());
  EXPECT_FALSE(editor.IsPlaybackTimerOn());
  EXPECT_TRUE(editor.IsCommandEnabled(DAudioEditorDialog::kCmdUndo));
  EXPECT_TRUE(editor.IsCommandEnabled(DAudioEditorDialog::kCmdPlay));
  EXPECT_FALSE(editor.HandleKey('Q', false));
}

TEST_F(EditorPlaybackTest, CursorRestsAtTheRangeEnd) {
  // From the cursor at the end: nothing to play, timer 1 ends the state.
  editor.WaveControl()->SetCursorFraction(1);
  editor.OnPlay();
  EXPECT_TRUE(editor.IsPlaying());
  EndPlaying();
  EXPECT_FALSE(editor.IsPlaying());

  // A selection plays to its end and the cursor stays there.
  Select(18000, 19000);
  editor.OnPlay();
  ASSERT_TRUE(editor.IsPlaying());
  Run(1200);
  EXPECT_FALSE(editor.IsPlaybackTimerOn());
  EXPECT_DOUBLE_EQ(editor.WaveControl()->GetCursorFraction(), 19000 / 20000.0);
  // Once the playing state has ended the status line reads the cursor.
  editor.OnStop();
  EndPlaying();
  EXPECT_FALSE(editor.IsPlaying());
  editor.UpdateStatusText();
  EXPECT_EQ(editor.StatusPane(1).substr(0, 19), "00:19:00 / 00:20:00");
}

TEST_F(EditorPlaybackTest, StatusPanesAndZoomButtons) {
  editor.UpdateFormatText();
  EXPECT_EQ(editor.StatusPane(2), "8000 Hz, 16 bits, Mono");
  editor.WaveControl()->SetCursorFraction(15500 / 20000.0);
  editor.UpdateStatusText();
  EXPECT_EQ(editor.StatusPane(0), " Presentation, Slide 5/5, Anim 2/2");
  EXPECT_EQ(editor.StatusPane(1), "00:15:50 / 00:20:00, Size=312.500KB");
  editor.GoToSlide(3);
  EXPECT_EQ(editor.WaveControl()->GetCursorMs(), 7000);
  EXPECT_EQ(editor.StatusPane(0), " Presentation, Slide 3/5, Anim 1/1");

  int answer = 0;
  while (editor.IsCommandEnabled(DAudioEditorDialog::kCmdZoomIn) && ++answer < 20) editor.OnZoomIn();
  EXPECT_EQ(editor.WaveControl()->View().GetFramesPerColumn(), 32);
  EXPECT_TRUE(editor.IsCommandEnabled(DAudioEditorDialog::kCmdZoomOut));
  // The view is centred on the cursor.
  double first, last;
  editor.WaveControl()->GetVisibleRange(first, last);
  EXPECT_NEAR((first + last) / 2, 7000, 10);
  editor.OnZoomIn();  // at the limit: nothing changes
  EXPECT_EQ(editor.WaveControl()->View().GetFramesPerColumn(), 32);
  while (editor.IsCommandEnabled(DAudioEditorDialog::kCmdZoomOut) && ++answer < 40) editor.OnZoomOut();
  EXPECT_EQ(editor.WaveControl()->View().GetFramesPerColumn(),
            editor.WaveControl()->View().GetMaxFramesPerColumn());
  EXPECT_TRUE(editor.IsCommandEnabled(DAudioEditorDialog::kCmdZoomIn));
}

TEST_F(EditorPlaybackTest, CloseWithoutChangesAsksNothing) {
  EXPECT_TRUE(editor.ConfirmClose());
  EXPECT_TRUE(driver->Opened().empty());
}

TEST_F(EditorPlaybackTest, CloseQuestionCancelAndNo) {
  NarrationFileTable table;
  table.SetSize(6);
  editor.SetFileTable(&table);
  Select(1000, 2000);
  editor.DeleteSelectionNow();
  driver->Then(ui::UiStep::Click(ui::kIdCancel));
  EXPECT_FALSE(editor.ConfirmClose());
  EXPECT_FALSE(editor.IsClosing());
  driver->Then(ui::UiStep::Click(ui::kIdNo));
  EXPECT_TRUE(editor.ConfirmClose());
  EXPECT_TRUE(editor.IsModified());  // nothing written
  EXPECT_EQ(table.GetAt(1), u"");
  EXPECT_TRUE(editor.ConfirmClose());  // answered once: not asked again
  EXPECT_EQ(driver->Opened().size(), 2u);
}

TEST_F(EditorPlaybackTest, CloseQuestionYesApplies) {
  NarrationFileTable table;
  table.SetSize(6);
  editor.SetFileTable(&table);
  Select(1000, 2000);
  editor.DeleteSelectionNow();
  driver->Then(ui::UiStep::Click(ui::kIdYes));
  EXPECT_TRUE(editor.ConfirmClose());
  EXPECT_FALSE(editor.IsModified());
  EXPECT_TRUE(editor.IsApplied());
  for (int s = 1; s <= 5; ++s) EXPECT_TRUE(FileExists(table.GetAt(s))) << s;
  EXPECT_NEAR(editor.GetSound()->GetDurationMs(), 19000, 0.01);
}

TEST_F(EditorPlaybackTest, ExportAsksForTheFileAndReportsFailures) {
  // No selection: the message, no file dialog.
  driver->Then(ui::UiStep::Click(ui::kIdOk));
  editor.ExportNarration(true);
  EXPECT_EQ(driver->Remaining(), 0u);
  ASSERT_EQ(driver->Opened().size(), 1u);

  Select(1000, 3000);
  driver->Then(ui::UiStep::ChooseFiles({W(dir / "part.wav")}));
  editor.ExportNarration(true);
  EXPECT_EQ(ReadBytes(dir / "part.wav").size(), 46u + 16000u * 2);

  // A folder that is not there: the failure is reported.
  const size_t opened = driver->Opened().size();
  driver->Then({ui::UiStep::ChooseFiles({W(dir / "none" / "x.wav")}), ui::UiStep::Click(ui::kIdOk)});
  editor.ExportNarration(false);
  EXPECT_FALSE(fs::exists(dir / "none" / "x.wav"));
  EXPECT_EQ(driver->Remaining(), 0u);
  EXPECT_GT(driver->Opened().size(), opened);

  driver->Then(ui::UiStep::CancelPicker());
  editor.ExportNarration(false);  // no path: nothing
  EXPECT_EQ(driver->Remaining(), 0u);
}

}  // namespace
