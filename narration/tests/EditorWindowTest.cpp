// The audio editor's window through the scripted driver over the stand-in
// PowerPoint: set-up on a deck with generated narrations, the menu bar,
// toolbar and key routing, enable states while playing, the status panes,
// the timers, the context menu and the close question.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "narration/CMMWaveEditXCtrl.h"
#include "narration/CWave.h"
#include "narration/CWaveFile.h"
#include "narration/DAudioEditorDialog.h"
#include "narration/DTitleMenu.h"
#include "narration/MagnifyGlassDlg.h"
#include "narration/NarrationFileTable.h"
#include "narration/NarrationRun.h"
#include "narration/tests/NarrationTestSupport.h"
#include "platform/com/Dispatch.h"
#include "powerpoint/PowerPoint.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ScreenImage.h"
#include "shared/AppHelpers.h"
#include "shared/DStatusBar.h"
#include "shared/PPTController.h"
#include "shared/Settings.h"
#include "shared/SlideTimingSettings.h"
#include "shared/tests/UiTestSupport.h"

namespace pp = platform::powerpoint;
namespace ui = platform::ui;
namespace com = platform::com;
using namespace narrtest;
using Step = ui::UiStep;
using E = DAudioEditorDialog;

namespace {

std::string Bytes(const CWaveFile& sound) {
  std::string s(size_t(sound.GetDataLength()), '\0');
  sound.ReadData(s.data(), 0, sound.GetDataLength());
  return s;
}

// Also keeps the items of every popup menu it is asked about.
struct EditorDriver : uitest::ActDriver {
  int ChooseMenuItem(const ui::PopupMenu& menu) override {
    std::vector<std::u16string> items;
    for (const auto& item : menu.Items())
      items.push_back(item.text.empty() ? u"-" : (item.enabled ? u"" : u"~") + item.text);
    menus.push_back(items);
    return ScriptedDriver::ChooseMenuItem(menu);
  }
  std::vector<std::vector<std::u16string>> menus;
};

// Deck.ppt with three narrated slides of 2, 1.5 and 1 s (4.5 s in all),
// shown in a running slide show.
class EditorWindowTest : public NarrationTest {
protected:
  void SetUp() override {
    NarrationTest::SetUp();
    setenv("FENWRIGHT_HOME", (dir / "settings").c_str(), 1);
    ResetSettingsCaches();
    WriteAddInSetting(u"InstallPath", u"" FW_NARRATION_TEST_TREE);
    WriteAddInSetting(u"AudioOutput", u"null");
    ResetSettingsCaches();
    ui::UseManualClock(true);
    pp::RegisterApplicationClass();
    app = pp::TheApplication();
    deck = OpenBlankDeck(*app, 3);
    assets = dir / "Deck_assets";
    fs::create_directories(assets);
    const double seconds[] = {2, 1.5, 1};
    table.SetSize(4);
    for (int s = 1; s <= 3; ++s) {
      const std::string name = "Deck_00" + std::to_string(s) + ".wav";
      WriteTone(assets / name, seconds[s - 1], 40 + 20 * s);
      auto& tags = deck->Slides()[size_t(s - 1)]->GetTags();
      tags.Set(u"_QVSLNARR_", ui::FromUtf8(name));
      tags.Set(u"_QVSLAUTO_", u"0");
      table.SetAt(W(assets / name), s);
    }
    auto d = std::make_unique<EditorDriver>();
    driver = d.get();
    scope = std::make_unique<ui::ScopedDriver>(std::move(d));
  }
  void TearDown() override {
    editor.reset();
    scope.reset();
    controller.reset();
    SetCurrentController(nullptr);
    if (deck) app->Close(deck.get());
    ui::UseManualClock(false);
    unsetenv("FENWRIGHT_HOME");
    ResetSettingsCaches();
    NarrationTest::TearDown();
  }
  void StartShow() {
    controller = std::make_unique<PPTController>(app);
    SetCurrentController(controller.get());
    com::DispatchPtr settings = controller->GetSlideShowSettings();
    com::Put(settings, u"ShowType", com::Variant::I4(2));
    com::Call(settings, u"Run");
    controller->GotoShowSlide(1, -1);
  }
  // Runs the editor modally over the deck; the script must be used up.
  intptr_t Run() {
    StartShow();
    editor = std::make_unique<E>();
    editor->SetFileTable(&table);
    const intptr_t result = editor->DoModal();
    ExpectScriptUsedUp();
    return result;
  }
  void ExpectScriptUsedUp() {
    EXPECT_EQ(driver->Left(), 0u);
    EXPECT_EQ(driver->Remaining(), 0u);
    for (const auto& p : driver->problems) ADD_FAILURE() << ui::ToUtf8(p);
    for (const auto& e : driver->Errors()) ADD_FAILURE() << ui::ToUtf8(e);
  }
  // A look at the editor when it asks for its next step, then the step.
  void At(std::function<void(E&)> look, Step then) {
    driver->Do([look, then](ui::Dialog& d) {
      if (auto* e = dynamic_cast<E*>(&d))
        look(*e);
      else
        ADD_FAILURE() << "the editor was expected, not " << ui::ToUtf8(d.Name());
      return then;
    });
  }
  void Then(Step step) { driver->Step(step); }
  // A step for a message box, which must show the text.
  void Answer(const std::u16string& text, int button) {
    driver->Do([text, button](ui::Dialog& d) {
      EXPECT_NE(d.Describe().find(text), std::u16string::npos) << ui::ToUtf8(d.Describe());
      return Step::Click(button);
    });
  }
  static void Select(E& e, double fromMs, double toMs) {
    e.WaveControl()->SetSelection(fromMs / e.GetTotalMs(), toMs / e.GetTotalMs());
  }
  // A right click at a screen point known when the step is taken (at the
  // wave's client point (5, 60) while none is given).
  void RightClick(std::shared_ptr<ui::Point> at) {
    for (auto kind : {Step::Kind::kMouseRightDown, Step::Kind::kMouseRightUp})
      driver->Do([at, kind](ui::Dialog& d) {
        if (*at == ui::Point{}) *at = dynamic_cast<E&>(d).WaveControl()->ClientToScreen({5, 60});
        return Step::Mouse(kind, *at);
      });
  }
  // A mouse step at a screen point the editor gives when the step is taken.
  void Mouse(Step::Kind kind, std::function<ui::Point(E&)> where) {
    driver->Do([kind, where](ui::Dialog& d) { return Step::Mouse(kind, where(dynamic_cast<E&>(d))); });
  }
  static bool Button(E& e, unsigned id) { return e.GetToolBar()->IsButtonEnabled(int(id)); }
  std::u16string Tag(int slide) { return deck->Slides()[size_t(slide - 1)]->GetTags().Get(u"_QVSLNARR_"); }

  std::shared_ptr<pp::Application> app;
  std::shared_ptr<pp::Presentation> deck;
  std::unique_ptr<PPTController> controller;
  NarrationFileTable table;
  fs::path assets;
  EditorDriver* driver = nullptr;
  std::unique_ptr<ui::ScopedDriver> scope;
  std::unique_ptr<E> editor;
};

TEST_F(EditorWindowTest, SetUpShowsTheDeckInTheBarsAndPanes) {
  At(
      [](E& e) {
        EXPECT_EQ(e.Text(), u"Edit Audio");
        EXPECT_NEAR(e.GetSound()->GetDurationMs(), 4500, 0.1);
        ASSERT_EQ(e.SlideCombo()->Count(), 3);
        EXPECT_EQ(e.SlideCombo()->ItemAt(0)->text.substr(0, 3), u"1. ");
        EXPECT_EQ(e.SlideCombo()->Selection(), 0);
        // 4.5 s of 16-bit mono at 44.1 kHz: 396 900 bytes.
        const auto& panes = e.GetStatusBar()->Panes();
        ASSERT_EQ(panes.size(), 3u);
        EXPECT_EQ(panes[0].text, u"Deck Presentation, Slide 1/3, Anim 1/1");
        EXPECT_EQ(panes[1].text, u"00:00:00 / 00:04:50, Size=387.598KB");
        EXPECT_EQ(panes[2].text, u"44100 Hz, 16 bits, Mono");
        const int w = e.ClientRect().Width();
        EXPECT_EQ(panes[1].width, int(std::floor(w * 0.3 + 0.5)));
        EXPECT_EQ(panes[2].width, int(std::floor(w * 0.2 + 0.5)));
        // Nothing to undo, redo or paste yet; Delete needs a range.
        EXPECT_FALSE(Button(e, E::kCmdUndo));
        EXPECT_FALSE(Button(e, E::kCmdRedo));
        EXPECT_FALSE(Button(e, E::kCmdPaste));
        EXPECT_FALSE(Button(e, E::kCmdDelete));
        EXPECT_TRUE(Button(e, E::kCmdPlay));
        EXPECT_TRUE(e.GetToolBar()->Find(int(E::kCmdUndo))->dropDown);
        EXPECT_EQ(e.GetToolBar()->RequestTooltip(int(E::kCmdCut)), u"Cut selection (Ctrl+X)");
        EXPECT_EQ(e.GetToolBar()->RequestTooltip(int(E::kCmdMagnify)), u"Magnify");
        EXPECT_EQ(e.GetToolBar()->RequestTooltip(E::kCmdSave), u"");
        EXPECT_TRUE(e.HasTimer(E::kTimerBusy));
        EXPECT_TRUE(e.HasTimer(E::kTimerSync));
        // The wave control sits below the bars, above the scroll bar and
        // the status bar.
        const ui::Rect wave = e.WaveRect();
        EXPECT_EQ(wave.top, ui::ToolBar::kHeight + ui::MenuBar::kHeight + 4);
        EXPECT_EQ(wave.bottom, e.ClientRect().Height() - 2 * DStatusBar::kHeight);
        EXPECT_EQ(e.ScrollBarRect().top, wave.bottom);
      },
      Step::Select(E::kSlideCombo, 2));
  At(
      [](E& e) {
        // The combo's slide: the cursor at the end of slide 2 (3.5 s).
        EXPECT_EQ(e.WaveControl()->GetCursorMs(), 3500);
        EXPECT_EQ(e.GetStatusBar()->Panes()[0].text, u"Deck Presentation, Slide 3/3, Anim 1/1");
      },
      Step::Resize(500, 400));
  At(
      [](E& e) {
        EXPECT_EQ(e.WaveRect().Width(), e.ClientRect().Width());
        EXPECT_EQ(e.SlideCombo()->Bounds().right, e.ClientRect().Width());
      },
      Step::Resize(100, 100));
  At([](E& e) { EXPECT_EQ(e.WindowRect().Width(), 300); }, Step::Advance(10));
  // The first tick: the cursor has sound after it to delete.
  At([](E& e) { EXPECT_TRUE(Button(e, E::kCmdDelete)); }, Step::Key(ui::kVkEscape));
  // Nothing was changed: no question.
  EXPECT_EQ(Run(), ui::kIdCancel);
  EXPECT_FALSE(editor->IsApplied());
  EXPECT_EQ(driver->names.size(), 5u);
}

TEST_F(EditorWindowTest, MenuDeleteToolbarUndoAndTheHistoryDropDown) {
  auto original = std::make_shared<std::string>();
  At(
      [original](E& e) {
        *original = Bytes(*e.GetSound());
        Select(e, 1000, 2500);
      },
      Step::Advance(10));
  // The tick has enabled Delete for the selection.
  Then(Step::MenuCommand(E::kCmdDelete));
  Answer(u"Are you sure that you want to delete current selection?", ui::kIdYes);
  At(
      [](E& e) {
        // 1.5 s over one slide boundary: a deletion without kept silence.
        EXPECT_NEAR(e.GetSound()->GetDurationMs(), 3000, 0.1);
        EXPECT_TRUE(Button(e, E::kCmdUndo));
        EXPECT_FALSE(Button(e, E::kCmdRedo));
      },
      Step::ToolButton(E::kToolBarId, E::kCmdUndo));
  At(
      [original](E& e) {
        EXPECT_EQ(Bytes(*e.GetSound()), *original);
        EXPECT_TRUE(Button(e, E::kCmdRedo));
        EXPECT_FALSE(Button(e, E::kCmdUndo));
        // Two more edits by the keys, then both undone from the history.
        Select(e, 0, 500);
        EXPECT_TRUE(e.PreTranslateKey('X', ui::kModCtrl));
        EXPECT_TRUE(Button(e, E::kCmdPaste));
        Select(e, 0, 500);
        EXPECT_TRUE(e.PreTranslateKey('X', ui::kModCtrl));
        EXPECT_NEAR(e.GetSound()->GetDurationMs(), 3500, 0.1);
      },
      Step::ToolDropDown(E::kToolBarId, E::kCmdUndo));
  driver->Do([](ui::Dialog& d) {
    EXPECT_EQ(d.Name(), u"DUndoHistoryPopup");
    auto* list = d.Get<ui::ListControl>(DUndoHistoryPopup::kList);
    EXPECT_EQ(list ? list->Count() : 0, 2);
    return Step::Select(DUndoHistoryPopup::kList, 1);
  });
  At([original](E& e) { EXPECT_EQ(Bytes(*e.GetSound()), *original); }, Step::Close());
  // Undone to the start, yet modified: the question; No writes nothing.
  Answer(u"Do you want to apply changes?", ui::kIdNo);
  EXPECT_EQ(Run(), ui::kIdCancel);
  EXPECT_FALSE(editor->IsApplied());
  EXPECT_EQ(Tag(2), u"Deck_002.wav");
  EXPECT_EQ(table.GetAt(2), W(assets / "Deck_002.wav"));
}

TEST_F(EditorWindowTest, PlayingDisablesEditingAndTheKeysObeyIt) {
  At(
      [](E& e) {
        Select(e, 500, 1000);
        e.DeleteSelectionNow();
        e.WaveControl()->SetCursorFraction(0.5);
      },
      Step::Key(ui::kVkSpace));
  At(
      [](E& e) {
        ASSERT_TRUE(e.IsPlaying());
        for (unsigned id : {E::kCmdInsertRecorded, E::kCmdPlay, E::kCmdCut, E::kCmdCopy, E::kCmdPaste,
                            E::kCmdDelete, E::kCmdMagnify, E::kCmdUndo, E::kCmdRedo})
          EXPECT_FALSE(Button(e, id)) << id;
        EXPECT_TRUE(Button(e, E::kCmdStop));
        EXPECT_TRUE(Button(e, E::kCmdPause));
        EXPECT_FALSE(e.SlideCombo()->IsEnabled());
        EXPECT_TRUE(e.HasTimer(E::kTimerPlayback));
      },
      Step::Key('S', ui::kModCtrl));
  At(
      [](E& e) {
        // Saving is refused while playing: nothing applied.
        EXPECT_TRUE(e.IsModified());
        EXPECT_TRUE(e.IsPlaying());
      },
      Step::Advance(300));
  At(
      [](E& e) {
        EXPECT_GT(e.WaveControl()->GetCursorFraction(), 0.5);
        EXPECT_EQ(e.GetStatusBar()->Panes()[1].text.substr(0, 5), u"00:02");
      },
      Step::Key(ui::kVkSpace));
  At(
      [](E& e) {
        EXPECT_FALSE(e.IsPlaying());
        EXPECT_FALSE(e.HasTimer(E::kTimerPlayback));
        EXPECT_TRUE(Button(e, E::kCmdPlay));
        EXPECT_TRUE(Button(e, E::kCmdUndo));
        EXPECT_TRUE(e.SlideCombo()->IsEnabled());
        // From the very end nothing plays: the next tick ends the state.
        e.WaveControl()->ClearSelection();
        e.WaveControl()->SetCursorFraction(1);
      },
      Step::ToolButton(E::kToolBarId, E::kCmdPlay));
  At(
      [](E& e) {
        EXPECT_TRUE(e.IsPlaying());
        // The stopped player lets its last buffers go in real time; timer 1
        // waits for it.
        for (int i = 0; i < 1000 && e.IsPlaying(); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          ui::AdvanceClock(10);
        }
      },
      Step::Advance(10));
  At(
      [](E& e) {
        EXPECT_FALSE(e.IsPlaying());
        EXPECT_TRUE(Button(e, E::kCmdPlay));
        // Delete wants a range: none from the end.
        EXPECT_FALSE(Button(e, E::kCmdDelete));
      },
      Step::Key('S', ui::kModCtrl));
  At(
      [](E& e) {
        // Ctrl+S when idle applies and saves.
        EXPECT_FALSE(e.IsModified());
      },
      Step::Key(ui::kVkEscape));

  EXPECT_EQ(Run(), ui::kIdCancel);
  EXPECT_EQ(Tag(1), u"Deck_001.wav");
  // Slide 1 lost 500 ms.
  EXPECT_EQ(fs::file_size(assets / "Deck_001.wav"), 46u + 1500 * 88200 / 1000);
}

TEST_F(EditorWindowTest, CloseQuestionCancelKeepsTheWindowYesApplies) {
  At(
      [](E& e) {
        Select(e, 0, 500);
        e.DeleteSelectionNow();
      },
      Step::Escape());
  Answer(u"Do you want to apply changes?", ui::kIdCancel);
  At([](E& e) { EXPECT_FALSE(e.IsEnded()); }, Step::MenuCommand(E::kCmdExit));
  Answer(u"Do you want to apply changes?", ui::kIdYes);
  EXPECT_EQ(Run(), ui::kIdOk);
  EXPECT_TRUE(editor->IsApplied());
  EXPECT_EQ(fs::file_size(assets / "Deck_001.wav"), 46u + 1500 * 88200 / 1000);
}

TEST_F(EditorWindowTest, ContextMenusOverTheWaveAndOverASlideFlag) {
  // A right click on the wave; the menu comes on the next tick.
  auto point = std::make_shared<ui::Point>();
  RightClick(point);
  At([point](E& e) { EXPECT_FALSE(e.IsEnded()); }, Step::Advance(10));
  driver->Then(Step::ChooseMenu(0));
  At(
      [point](E& e) {
        Select(e, 0, 500);
        e.OnCopy();
        // The flag at the end of slide 1 (2 s), in the flag band.
        CMarkerFlag* flag = nullptr;
        for (int i = 1; i < e.Flags().GetCount() && !flag; ++i)
          if (e.Flags().Get(i)->kind == kMarkerSlideEnd) flag = e.Flags().Get(i);
        ASSERT_NE(flag, nullptr);
        *point = e.WaveControl()->ClientToScreen({e.WaveControl()->FlagColumn(*flag), 10});
      },
      Step::Advance(0));
  RightClick(point);
  Then(Step::Advance(10));
  driver->Then(Step::ChooseMenu(E::kCmdAutoTransition));
  At(
      [](E& e) {
        CMarkerFlag* flag = e.WaveControl()->RightClickedFlag();
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->autoTransition, 1);
        std::vector<std::string> names;
        e.UndoManager().FillHistoryList(names, true);
        EXPECT_EQ(names, std::vector<std::string>{"Marker type change"});
      },
      Step::Key(ui::kVkEscape));
  Answer(u"Do you want to apply changes?", ui::kIdNo);
  Run();
  ASSERT_EQ(driver->menus.size(), 2u);
  EXPECT_EQ(driver->menus[0],
            (std::vector<std::u16string>{u"~Action", u"Play", u"-", u"~Cut", u"~Copy", u"~Paste", u"-",
                                         u"~Delete", u"-", u"Insert silence"}));
  EXPECT_EQ(driver->menus[1],
            (std::vector<std::u16string>{u"~Marker", u"Automatic transition", u"-", u"Insert silence"}));
}

// The presentation's fixed length of slides without narration: OK turns it
// off and opens the editor; Cancel closes at once without an error.
TEST_F(EditorWindowTest, SlideSettingsQuestion) {
  for (int answer : {ui::kIdOk, ui::kIdCancel}) {
    SCOPED_TRACE(answer);
    StartShow();
    SlideTimingSettings(controller.get()).SetModeEnabled(1, true);
    scope.reset();
    auto d = std::make_unique<EditorDriver>();
    driver = d.get();
    scope = std::make_unique<ui::ScopedDriver>(std::move(d));
    Answer(u"Using Edit Audio will turn off", answer);
    if (answer == ui::kIdOk) Then(Step::Escape());
    editor = std::make_unique<E>();
    editor->SetFileTable(&table);
    editor->DoModal();
    ExpectScriptUsedUp();
    EXPECT_EQ(editor->CancelledQuietly(), answer == ui::kIdCancel);
    EXPECT_EQ(SlideTimingSettings(controller.get()).IsModeEnabled(1), answer == ui::kIdCancel);
    EXPECT_EQ(driver->names.size(), answer == ui::kIdOk ? 2u : 1u);  // no error message
    editor.reset();
  }
}

TEST_F(EditorWindowTest, DragTimersScrollBarAndTheCaptionDoubleClick) {
  using K = Step::Kind;
  auto wave = [](int x, int y) { return [x, y](E& e) { return e.WaveControl()->ClientToScreen({x, y}); }; };
  At(
      [](E& e) {
        // Zoomed in so that the view scrolls.
        while (e.IsCommandEnabled(E::kCmdZoomIn)) e.ExecuteCommand(int(E::kCmdZoomIn));
        e.OnHScroll(DRangeScrollBar::kLeft);
        EXPECT_DOUBLE_EQ(e.ScrollBar().GetPos(), 0);
      },
      Step::Advance(0));
  // A selection dragged past the wave's right edge scrolls by 8 every
  // 20 ms until the pointer comes back.
  Mouse(K::kMouseDown, wave(100, 100));
  Mouse(K::kMouseMove, [](E& e) {
    return e.WaveControl()->ClientToScreen({e.WaveRect().Width() + 10, 100});
  });
  At([](E& e) { EXPECT_TRUE(e.HasTimer(E::kTimerScrollRight)); }, Step::Advance(100));
  Mouse(K::kMouseMove, wave(200, 100));
  Mouse(K::kMouseUp, wave(200, 100));
  At(
      [](E& e) {
        EXPECT_FALSE(e.HasTimer(E::kTimerScrollRight));
        EXPECT_DOUBLE_EQ(e.ScrollBar().GetPos(), 40);  // five ticks of 8
        double lo, hi;
        e.ScrollBar().GetRange(lo, hi);
        e.OnHScroll(DRangeScrollBar::kRight);
        EXPECT_DOUBLE_EQ(e.ScrollBar().GetPos(), hi);
        e.OnHScroll(DRangeScrollBar::kPageLeft);
        EXPECT_DOUBLE_EQ(e.ScrollBar().GetPos(), hi - e.WaveControl()->GetPageSize());
      },
      Step::Advance(0));
  // The scroll bar's left arrow: one unit.
  auto before = std::make_shared<double>();
  Mouse(K::kMouseDown, [before](E& e) {
    *before = e.ScrollBar().GetPos();
    const ui::Rect r = e.ScrollBar().LeftArrowRect();
    return e.ScrollBar().ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  });
  Mouse(K::kMouseUp, [](E& e) {
    const ui::Rect r = e.ScrollBar().LeftArrowRect();
    return e.ScrollBar().ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  });
  At(
      [before](E& e) {
        EXPECT_DOUBLE_EQ(e.ScrollBar().GetPos(), *before - 1);
        double first, last;
        e.WaveControl()->GetVisibleRange(first, last);
        EXPECT_GT(first, 0);
      },
      Step::CaptionDoubleClick());
  At([](E& e) { EXPECT_FALSE(e.IsDragSelectionEnabled()); }, Step::Advance(700));
  At([](E& e) { EXPECT_TRUE(e.IsDragSelectionEnabled()); }, Step::Escape());
  Run();
}

TEST_F(EditorWindowTest, StatisticsInsertSilenceAndOptionsFromTheMenus) {
  Then(Step::MenuCommand(E::kCmdStatistics));
  driver->Do([](ui::Dialog& d) {
    EXPECT_EQ(d.Name(), u"DStatisticsDialog");
    EXPECT_EQ(d.GetItemText(DStatisticsDialog::kName), u"Deck.ppt");
    EXPECT_EQ(d.GetItemText(DStatisticsDialog::kSlides), u"3");
    EXPECT_EQ(d.GetItemText(DStatisticsDialog::kAnimations), u"0");
    EXPECT_EQ(d.GetItemText(DStatisticsDialog::kQuality), u"44100 Hz, 16 bits, Mono");
    EXPECT_EQ(d.GetItemText(DStatisticsDialog::kDuration), u"00 minutes, 04 seconds, 50 milliseconds");
    return Step::Click(ui::kIdOk);
  });
  // One second of silence at the end of slide 1 (the cursor is on it).
  Then(Step::MenuCommand(E::kCmdInsertSilence));
  driver->Do([](ui::Dialog& d) {
    EXPECT_EQ(d.Name(), u"DInsertSilenceDialog");
    return Step::Type(DInsertSilenceDialog::kSeconds, u"1.0");
  });
  Then(Step::Select(DInsertSilenceDialog::kPlace, 2));
  Then(Step::Enter());
  At(
      [](E& e) {
        EXPECT_NEAR(e.GetSound()->GetDurationMs(), 5500, 0.1);
        EXPECT_TRUE(e.GetSound()->IsSilent(2000, 2990));
        EXPECT_FALSE(e.GetSound()->IsSilent(1000, 1990));
        EXPECT_FALSE(e.GetSound()->IsSilent(3000, 3100));
      },
      Step::MenuCommand(E::kCmdOptions));
  driver->Do([](ui::Dialog& d) {
    EXPECT_EQ(d.Name(), u"DAudioOptionsSheet");
    return Step::Escape();
  });
  // A cancelled insert changes nothing.
  Then(Step::MenuCommand(E::kCmdInsertSilence));
  Then(Step::Escape());
  At([](E& e) { EXPECT_NEAR(e.GetSound()->GetDurationMs(), 5500, 0.1); }, Step::Escape());
  Answer(u"Do you want to apply changes?", ui::kIdNo);
  Run();
}

TEST_F(EditorWindowTest, AFailedSetUpSaysSoAndCloses) {
  // No presentation to edit: the error, and the editor gives 0.
  Answer(u"Error occurred! The audio editor will now close.", ui::kIdOk);
  EXPECT_EQ(RunAudioEditor(table), 0);
  ExpectScriptUsedUp();
}

TEST_F(EditorWindowTest, TheNarrationRunOpensTheEditorAndReportsTheApply) {
  Then(Step::Select(E::kSlideCombo, 0));
  At(
      [](E& e) {
        // Over both ends of slide 2: 500 ms of silence stay for it.
        Select(e, 1900, 3600);
        e.DeleteSelectionNow();
      },
      Step::Escape());
  Answer(u"Do you want to apply changes?", ui::kIdYes);
  EXPECT_EQ(RunNarrationWindow(1), 1);
  ExpectScriptUsedUp();
  // Slide 2 became silence throughout: its narration is gone; slide 3
  // lost its first 100 ms.
  EXPECT_EQ(Tag(2), u"");
  EXPECT_EQ(Tag(3), u"Deck_003.wav");
  EXPECT_EQ(fs::file_size(assets / "Deck_003.wav"), 46u + 900 * 88200 / 1000);
}

}  // namespace

namespace {

TEST(TitleMenuTest, TheTitleComesFirstAndIsDrawnAsACaption) {
  DTitleMenu menu;
  menu.AddItem(E::kCmdPlay, u"Play");
  menu.SetTitle(u"Marker");
  ASSERT_EQ(menu.Items().size(), 2u);
  EXPECT_EQ(menu.Items()[0].text, u"Marker");
  EXPECT_FALSE(menu.Items()[0].enabled);
  EXPECT_FALSE(menu.IsChoosable(0));
  const ui::Size text = ui::MeasureText(u"Marker", 1000, ui::kDtSingleLine);
  EXPECT_EQ(menu.MeasureTitle().width, text.width + 25);
  EXPECT_EQ(menu.MeasureTitle().height, text.height + 2);

  ui::PaintList dc;
  menu.DrawTitle(dc, {0, 0, 100, 20});
  ASSERT_EQ(dc.Ops().size(), 2u);
  EXPECT_EQ(dc.Ops()[0].kind, ui::PaintOp::Kind::kGradient);
  EXPECT_EQ(dc.Ops()[0].rect, (ui::Rect{0, 0, 99, 19}));
  EXPECT_EQ(dc.Ops()[0].brush, int64_t(menu.leftColor));
  EXPECT_EQ(dc.Ops()[0].brushEnd, int64_t(menu.rightColor));
  EXPECT_EQ(dc.Ops()[1].text, u"Marker");
  EXPECT_EQ(dc.Ops()[1].rect.left, 15 + 8);
  // One colour: a plain fill of the whole item.
  menu.rightColor = menu.leftColor;
  dc.Clear();
  menu.DrawTitle(dc, {0, 0, 100, 20});
  EXPECT_EQ(dc.Ops()[0].kind, ui::PaintOp::Kind::kFill);
  EXPECT_EQ(dc.Ops()[0].rect, (ui::Rect{0, 0, 100, 20}));
}

// The wave control and the scroll bar take mouse steps inside the running
// editor: a drag selects, the right button asks for the context menu, the
// bar's arrow and page clicks scroll the view.
TEST_F(EditorWindowTest, MouseStepsReachTheHostedWaveAndScrollBar) {
  using K = Step::Kind;
  auto onWave = [this](K kind, int x, int y) {
    driver->Do([kind, x, y](ui::Dialog& d) {
      auto& e = dynamic_cast<E&>(d);
      return Step::Mouse(kind, e.WaveControl()->ClientToScreen({x, y}));
    });
  };
  auto onBar = [this](K kind, std::function<int(const DRangeScrollBar&)> x) {
    driver->Do([kind, x](ui::Dialog& d) {
      auto& bar = dynamic_cast<E&>(d).ScrollBar();
      return Step::Mouse(kind, bar.ClientToScreen({x(bar), 5}));
    });
  };
  onWave(K::kMouseDown, 10, 60);
  onWave(K::kMouseMove, 40, 60);
  onWave(K::kMouseUp, 40, 60);
  At(
      [](E& e) {
        CMMWaveEditXCtrl& w = *e.WaveControl();
        EXPECT_EQ(w.Bounds(), e.WaveRect());
        EXPECT_EQ(e.ScrollBar().Bounds(), e.ScrollBarRect());
        double s, t;
        ASSERT_TRUE(w.GetSelection(s, t));
        const double columns = w.View().GetColumnCount(), first = w.View().GetScroll() / 2;
        EXPECT_DOUBLE_EQ(s, (10 + first) / columns);
        EXPECT_DOUBLE_EQ(t, (40 + first) / columns);
      },
      Step::Mouse(K::kMouseMove, {0, 0}));
  onWave(K::kMouseRightDown, 5, 60);
  onWave(K::kMouseRightUp, 5, 60);
  Then(Step::Advance(10));  // timer 1 shows the menu
  driver->Then(Step::ChooseMenu(0));
  At(
      [](E& e) {
        while (e.IsCommandEnabled(E::kCmdZoomIn)) e.ExecuteCommand(int(E::kCmdZoomIn));
        e.OnHScroll(6);
      },
      Step::Wait());
  onBar(K::kMouseDown, [](const DRangeScrollBar& b) { return b.RightArrowRect().left + 2; });
  onBar(K::kMouseUp, [](const DRangeScrollBar& b) { return b.RightArrowRect().left + 2; });
  At([](E& e) { EXPECT_DOUBLE_EQ(e.ScrollBar().GetPos(), 1); }, Step::Wait());
  onBar(K::kMouseDown, [](const DRangeScrollBar& b) { return b.RightArrowRect().left - 3; });
  onBar(K::kMouseUp, [](const DRangeScrollBar& b) { return b.RightArrowRect().left - 3; });
  At(
      [](E& e) {
        EXPECT_DOUBLE_EQ(e.ScrollBar().GetPos(), 1 + e.WaveControl()->GetPageSize());
        // The view scrolls by whole pairs of columns.
        EXPECT_DOUBLE_EQ(e.WaveControl()->View().GetScroll(),
                         2 * std::floor((1 + e.WaveControl()->GetPageSize()) / 2));
      },
      Step::Key(ui::kVkEscape));
  Run();
  ASSERT_EQ(driver->menus.size(), 1u);
  EXPECT_EQ(driver->menus[0].front(), u"~Selection");
}

// The magnifier lies over the editor: its clicks never reach the wave.
TEST_F(EditorWindowTest, TheMagnifierTakesTheMouseUntilTheRightButtonCloses) {
  using K = Step::Kind;
  ui::PixelImage screen(1280, 1024);
  for (int x = 0; x < 1280; ++x) screen.Set(x, 300, uint32_t(x));
  ui::SetScreenImage(screen);
  At([](E& e) { e.ExecuteCommand(int(E::kCmdMagnify)); }, Step::Mouse(K::kMouseDown, {640, 300}));
  Then(Step::Mouse(K::kMouseUp, {640, 300}));
  At(
      [](E& e) {
        ASSERT_NE(e.Magnifier(), nullptr);
        EXPECT_TRUE(e.Magnifier()->IsCaptured());
        EXPECT_EQ(e.Magnifier()->Shown().At(640 + 30, 300), uint32_t(640 + 10));
        double s, t;
        EXPECT_FALSE(e.WaveControl()->GetSelection(s, t));
      },
      Step::Mouse(K::kMouseRightDown, {640, 300}));
  Then(Step::Mouse(K::kMouseRightUp, {640, 300}));
  At([](E& e) { EXPECT_FALSE(e.Magnifier()->IsOpen()); }, Step::Key(ui::kVkEscape));
  Run();
  ui::ResetScreenImage();
}

}  // namespace
