// The audio editor's window: set-up, bars, layout, command routing, keys,
// timers, the context menu and closing.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "narration/CDuplexSoundEngine.h"
#include "narration/CMMWaveEditXCtrl.h"
#include "narration/CWaveFile.h"
#include "narration/DAudioEditorDialog.h"
#include "narration/DAudioOptionsSheet.h"
#include "narration/DTitleMenu.h"
#include "narration/MagnifyGlassDlg.h"
#include "narration/NarrationFileTable.h"
#include "narration/NarrationMessages.h"
#include "narration/NarrationRun.h"
#include "narration/WConfiguration.h"
#include "platform/ui/Bars.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Metrics.h"
#include "platform/ui/UiDriver.h"
#include "shared/AppHelpers.h"
#include "shared/DStatusBar.h"
#include "shared/PPTController.h"
#include "shared/SlideTimingSettings.h"
#include "shared/XMessageBox.h"

namespace ui = platform::ui;

namespace {

// Points at the most recently constructed frame and owns nothing: the constructor sets it and the
// destructor clears it. EditorCommandFrame() therefore returns null when no editor frame exists.
CEditorCommandFrame* g_frame = nullptr;

constexpr int kLabelWidth = 40;
// Indicator ids handed to SetIndicators in this order. Text and widths are set by position
// instead, so kPaneTime is pane 1 and kPaneFormat pane 2.
constexpr int kPaneStatus = 2, kPaneTime = 3, kPaneFormat = 4;

// TooltipText searches this list by command id. Each button in kToolbarButtons has an entry here;
// a new button without one would show an empty tip.
const struct {
  int id;
  const char16_t* text;
} kTooltips[] = {
    {32774, u"Record narrations"},
    {32771, u"Stop playback"},
    {32781, u"Start playback"},
    {32782, u"Pause playback"},
    {32783, u"Zoom out"},
    {32784, u"Zoom in"},
    {32814, u"Undo (Ctrl+Z)"},
    {32815, u"Redo (Ctrl+Y)"},
    {57635, u"Cut selection (Ctrl+X)"},
    {57634, u"Copy selection (Ctrl+C)"},
    {57637, u"Paste selection (Ctrl+V)"},
    {32777, u"Delete selection"},
    {32811, u"Magnify"},
};

// The toolbar's buttons in order (0: a separator).
const std::vector<int> kToolbarButtons = {32774, 32771, 32781, 32782, 0,     32783, 32784, 0,
                                          32814, 32815, 0,     57635, 57634, 57637, 32777, 32811};

// The text after a tab only displays the shortcut. The keys themselves arrive through
// PreTranslateKey, whose filter must let a new shortcut through before it can work.
void FillMenu(ui::PopupMenu& bar) {
  ui::PopupMenu& file = bar.AddSubMenu(u"&File");
  file.AddItem(DAudioEditorDialog::kCmdSave, u"Save Presentation\tCtrl+S");
  ui::PopupMenu& exports = file.AddSubMenu(u"Export...");
  exports.AddItem(DAudioEditorDialog::kCmdExport, u"Narration");
  exports.AddItem(DAudioEditorDialog::kCmdExportSelection, u"Selection");
  file.AddItem(DAudioEditorDialog::kCmdStatistics, u"Statistics");
  file.AddSeparator();
  file.AddItem(DAudioEditorDialog::kCmdExit, u"Exit\tEsc");
  ui::PopupMenu& edit = bar.AddSubMenu(u"&Edit");
  edit.AddItem(DAudioEditorDialog::kCmdCut, u"Cut\tCtrl+X");
  edit.AddItem(DAudioEditorDialog::kCmdCopy, u"Copy\tCtrl+C");
  edit.AddItem(DAudioEditorDialog::kCmdPaste, u"Paste\tCtrl+V");
  edit.AddItem(DAudioEditorDialog::kCmdDelete, u"Delete\tDel");
  edit.AddSeparator();
  edit.AddItem(DAudioEditorDialog::kCmdOptions, u"&Options...");
  ui::PopupMenu& insert = bar.AddSubMenu(u"&Insert");
  insert.AddItem(DAudioEditorDialog::kCmdInsertSilence, u"Silence");
  ui::PopupMenu& help = bar.AddSubMenu(u"&Help");
  help.AddItem(DAudioEditorDialog::kCmdHelp, u"Contents\tF1");
}

// Walks the menu depth first and lists the ids of its leaves. A submenu contributes its children
// but not itself, and items with id 0 are skipped because they carry no command to enable.
void CollectCommands(const ui::PopupMenu& menu, std::vector<int>& ids) {
  for (const auto& item : menu.Items()) {
    if (item.sub)
      CollectCommands(*item.sub, ids);
    else if (item.id != 0)
      ids.push_back(item.id);
  }
}

}  // namespace

// ---- the command frame ----

CEditorCommandFrame::CEditorCommandFrame(DAudioEditorDialog* editor)
    : ui::Window(u"CEditorCommandFrame"), editor_(editor) {
  SetStyle(ui::kWsCaption | ui::kWsSysMenu | ui::kWsThickFrame | ui::kWsMinimizeBox | ui::kWsMaximizeBox);
  g_frame = this;
}

CEditorCommandFrame::~CEditorCommandFrame() {
  // If a newer frame has registered itself meanwhile, destroying this older one must leave the
  // newer pointer in place.
  if (g_frame == this) g_frame = nullptr;
}

CEditorCommandFrame* EditorCommandFrame() { return g_frame; }

bool CEditorCommandFrame::OnCmdMsg(const ui::Notification& n) { return editor_ && editor_->OnCommand(n); }

// Both bars take their states from IsCommandEnabled, so a command looks the same in the menu and
// on the toolbar. Either pointer may be null; that bar is then left out.
void CEditorCommandFrame::UpdateCommandUI(ui::MenuBar* menu, ui::ToolBar* toolbar) {
  if (!editor_) return;
  if (toolbar)
    for (const auto& b : toolbar->Buttons())
      if (b.id != 0) toolbar->EnableButton(b.id, editor_->IsCommandEnabled(unsigned(b.id)));
  if (menu) {
    std::vector<int> ids;
    CollectCommands(menu->Menu(), ids);
    for (int id : ids) menu->Menu().EnableItem(id, editor_->IsCommandEnabled(unsigned(id)));
  }
}

// ---- construction ----

DAudioEditorDialog::DAudioEditorDialog(ui::Window* parent) : DDialog(kTemplate, parent) {
  DDialog::SetName(u"DAudioEditorDialog");
  SetText(u"Edit Audio");
  SetStyle(Style() | ui::kWsThickFrame | ui::kWsMinimizeBox | ui::kWsMaximizeBox);
  SetWindowRect({0, 0, 760, 540});
}

DAudioEditorDialog::~DAudioEditorDialog() {
  // Actions refer to the sound and the control: they go first.
  undo_.Clear();
}

std::u16string DAudioEditorDialog::TooltipText(int command) {
  for (const auto& t : kTooltips)
    if (t.id == command) return t.text;
  return u"";
}

// ---- set-up ----

bool DAudioEditorDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  // initialised_ is set near the end of CreateEditor, so this path runs only after a complete
  // first set-up and reuses its sound and bars.
  if (initialised_) return RecreateEditor();
  bool ok = false;
  try {
    ok = CreateEditor();
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    // A Cancel in the question about slide lengths also makes CreateEditor return false, but the
    // user chose that, so no error is shown.
    if (!cancelledQuietly_)
      NarrationMessage(this, u"Error occurred! The audio editor will now close.",
                       ui::kMbOk | ui::kMbIconHand);
    ForceClose();
  }
  return true;
}

bool DAudioEditorDialog::CreateEditor() {
  if (!controller_) controller_ = CurrentController();
  if (!controller_) return false;
  // 1. The presentation's fixed length of slides without narration goes.
  if (!settings_) {
    ownedSettings_ = std::make_unique<SlideTimingSettings>(controller_);
    settings_ = ownedSettings_.get();
  }
  if (settings_->IsModeEnabled(1)) {
    XMessageBoxParams params;
    params.helpContextId = 21;
    const uint32_t answer = NarrationMessage(
        this,
        u"Using Edit Audio will turn off the Presentation Properties setting that controls the length "
        u"of non-audio slides.\r\n\r\nDo you wish to continue?",
        ui::kMbOkCancel | ui::kMbHelp | ui::kMbIconQuestion, &params);
    // Only an OK switches the setting off. The question comes before any control is added or sound
    // read, so a Cancel ends the set-up with the presentation's setting untouched.
    if (answer == ui::kIdOk) {
      settings_->SetModeEnabled(1, false);
    } else if (answer == ui::kIdCancel) {
      cancelledQuietly_ = true;
      return false;
    } else if (answer != ui::kIdHelp) {
      return false;
    }
  }
  // 2. Caption and icon.
  const long n = controller_->GetSlideCount();
  SetCaption(u"Edit Audio");
  smallIcon = kNarrationIconId;
  // 3. Menu bar, the frame of the bars, toolbar.
  menuBar_ = &Add(std::make_unique<ui::MenuBar>(kMenuBarId));
  FillMenu(menuBar_->Menu());
  commandFrame_ = std::make_unique<CEditorCommandFrame>(this);
  toolBar_ = &Add(std::make_unique<ui::ToolBar>(kToolBarId));
  toolBar_->SetButtons(kToolbarButtons);
  // The arrows of these two buttons send kDropDown rather than a click; OnCommand answers it with
  // the history popup.
  toolBar_->SetDropDown(kCmdUndo, true);
  toolBar_->SetDropDown(kCmdRedo, true);
  toolBar_->tooltipText = &DAudioEditorDialog::TooltipText;
  for (unsigned id : {kCmdUndo, kCmdRedo, kCmdPaste, kCmdDelete}) toolBar_->EnableButton(int(id), false);
  // Delete waits for timer 1, which enables it when there is a range to delete.
  EnableCommand(kCmdDelete, false);
  // The bars' commands go through the frame.
  CEditorCommandFrame* frame = commandFrame_.get();
  // The lambda keeps the raw frame pointer, so the routes can be used only as long as
  // commandFrame_ lives; OnDestroy releases it.
  auto route = [frame](const ui::Notification& n) { return frame->OnCmdMsg(n); };
  menuBar_->route = route;
  toolBar_->route = route;
  AddStatic(kTopStrip, u"").Show(false);
  AddStatic(kTopLeft, u"").Show(false);
  AddStatic(kSlideLabel, u"&Slide:");
  combo_ = &AddComboBox(kSlideCombo);
  // 4. Status bar.
  statusBar_ = &Add(std::make_unique<DStatusBar>(kStatusBarId));
  statusBar_->SetIndicators({kPaneStatus, kPaneTime, kPaneFormat});
  // Pane 0 takes whatever width remains after LayoutStatusPanes has sized panes 1 and 2.
  statusBar_->SetStretchPane(0);
  statusBar_->SetPaneText(0, u" Zuruva presentation, slide 1");
  // 5. The slide combo.
  for (long s = 1; s <= n; ++s) {
    char number[24];
    std::snprintf(number, sizeof number, "%ld. ", s);
    combo_->AddItem(ui::FromUtf8(number) + controller_->GetSlideTitle(s));
  }
  // 6. Markers, file table, durations.
  SetSlideCount(n);
  if (!table_) {
    ownedTable_ = std::make_unique<NarrationFileTable>(u"");
    // Entries are addressed by slide number starting at 1, so the table needs one more than the
    // slide count: 12 slides take a size of 13.
    ownedTable_->SetSize(int(n + 1));
    table_ = ownedTable_.get();
  }
  totalMs_ = 0;
  // 7. The edited sound in the recording format, read from the slides.
  if (!configuration_) {
    // A configuration supplied from outside is used as it is; the editor creates its own only when
    // none was given.
    ownedConfiguration_ = std::make_unique<WConfiguration>();
    configuration_ = ownedConfiguration_.get();
  }
  auto sound = std::make_unique<CWaveFile>();
  // The format must be fixed before the narration is read, because ReadPresentationNarration fills
  // this wave file along with the markers, table and durations.
  if (!sound->Create(u"", configuration_->GetChannels(), configuration_->GetBits(),
                     configuration_->GetFrequency()))
    return false;
  bool hasAudio = false;
  ReadPresentationNarration(*settings_, n, *markers_, *table_, durations_, hasAudio, this, sound.get());
  // Ownership moves into the editor here. The local pointer is empty afterwards, so the following
  // steps use sound_.
  TakeSound(std::move(sound));
  // 8. Scale, flags, format text.
  SetScale(sound_->GetDurationMs());
  markersChanged_ = true;
  flags_.SetRange(0, 10000);
  UpdateFormatText();
  // 9. The wave control.
  LayoutControls();
  // The layout runs on both sides of this call. The first pass computes waveRect_, whose width is
  // needed here, and the second gives the wave control its size and hosts its windows. A width of
  // at least 1 is passed even if the client area is empty.
  SetUpEditing(std::max(waveRect_.Width(), 1));
  wave_->notify = [this](unsigned notice) { OnWaveNotice(notice); };
  wave_->SetSelectionAllowed(dragSelection_);
  LayoutControls();
  // 10. Zoom in until the sound scrolls, at most five times.
  ZoomInUntilItScrolls();
  // 11. The show's slide, the status text, the timers.
  long slide = std::clamp(controller_->GetShowPosition(), 1L, std::max(n, 1L));
  combo_->SetSelection(int(slide - 1));
  GoToSlide(slide);
  double first, last;
  wave_->GetVisibleRange(first, last);
  // Converts the visible stretch of time into flag units. At 0.5 units per millisecond, a view of
  // 2000 ms is 1000 units wide.
  flags_.visibleWidth = (last - first) * unitsPerMs_;
  UpdateStatusText();
  // From here on OnSize lays the window out; size changes that arrive during set-up are ignored
  // because the wave control may not exist yet.
  initialised_ = true;
  UpdateCommandUI();
  // The timers start last, since their ticks use the wave control, flags and bars built above.
  SetTimer(kTimerBusy, 10);
  SetTimer(kTimerSync, 250);
  return true;
}

// Zooms in until the sound scrolls, at most five times, and shows the
// start with the scroll bar's range.
void DAudioEditorDialog::ZoomInUntilItScrolls() {
  double lo = 0, hi = 0;
  wave_->GetScrollRange(lo, hi);
  // An upper scroll limit of 0 means the whole sound fits in the view. The count ends the loop if
  // the limit stays 0, and a ZoomIn result of 2 ends it early.
  for (int i = 0; i < 5 && hi == 0; ++i) {
    if (wave_->ZoomIn() == 2) break;
    wave_->GetScrollRange(lo, hi);
  }
  scrollBar_.SetRange(lo, hi, false);
  scrollBar_.SetPos(0, false);
  wave_->SetScroll(0, false);
  RecomputeScrollLayout();
}

// Sets up the wave control again for a window initialised a second time. The sound, markers and
// durations stay as they are, so nothing is read from the presentation and edits are not replaced.
bool DAudioEditorDialog::RecreateEditor() {
  if (!sound_) return false;
  const ui::Rect c = ClientRect();
  // This rectangle is a proportion of the client area, not the result of LayoutControls: a client
  // height of 540 gives a top of 32 and a bottom of 488. The next OnSize replaces it.
  waveRect_ = {1, c.Height() / 20 + 5, c.Width() - 1, c.Height() - c.Height() / 10 + 2};
  SetUpEditing(std::max(waveRect_.Width(), 1));
  wave_->notify = [this](unsigned notice) { OnWaveNotice(notice); };
  wave_->SetClientSize(waveRect_.Width(), waveRect_.Height());
  HostWaveWindows();
  ZoomInUntilItScrolls();
  const long slide =
      controller_ ? std::clamp(controller_->GetShowPosition(), 1L, std::max(slideCount_, 1L)) : 1;
  if (combo_) combo_->SetSelection(int(slide - 1));
  GoToSlide(slide);
  UpdateStatusText();
  SetTimer(kTimerBusy, 10);
  SetTimer(kTimerSync, 250);
  return true;
}

// ---- layout ----

void DAudioEditorDialog::LayoutStatusPanes(int width) {
  if (!statusBar_) return;
  // Adding 0.5 before floor rounds to the nearest pixel. A width of 762 gives 228.6 and so 229
  // here, and 152.4 and so 152 for the next pane.
  statusBar_->SetPaneWidth(1, int(std::floor(width * 0.3 + 0.5)));
  statusBar_->SetPaneWidth(2, int(std::floor(width * 0.2 + 0.5)));
}

// Stacks the menu, toolbar row, wave, scroll strip and status bar from top to bottom. Each control
// is tested for null because CreateEditor calls this before the wave control is set up; an absent
// bar takes no height.
void DAudioEditorDialog::LayoutControls() {
  const ui::Rect c = ClientRect();
  const int w = c.Width(), h = c.Height();
  const int menuHeight = menuBar_ ? ui::MenuBar::kHeight : 0;
  const int barHeight = toolBar_ ? ui::ToolBar::kHeight : 0;
  if (menuBar_) menuBar_->SetBounds({0, 0, w, menuHeight});
  int barRight = 0;
  if (toolBar_) {
    // The bar first gets the whole row so that the right edge of its last button can be read, then
    // shrinks to that edge. The label and combo are placed from barRight, so this must come before
    // them.
    toolBar_->SetBounds({0, menuHeight, w, menuHeight + barHeight});
    barRight = toolBar_->ButtonRect(kToolbarButtons.back()).right;
    toolBar_->SetBounds({0, menuHeight, barRight, menuHeight + barHeight});
  }
  if (ui::Control* strip = Find(kTopStrip)) strip->SetBounds({0, menuHeight, w, menuHeight + barHeight});
  if (ui::Control* left = Find(kTopLeft)) left->SetBounds({0, menuHeight, barRight, menuHeight + barHeight});
  if (ui::Control* label = Find(kSlideLabel))
    label->SetBounds({barRight + 8, menuHeight + 5, barRight + 8 + kLabelWidth, menuHeight + barHeight - 3});
  // The combo starts 52 pixels right of the toolbar and normally reaches the window's edge. In a
  // narrow window the max keeps it 48 pixels wide, running past the edge.
  if (combo_)
    combo_->SetBounds({barRight + 12 + kLabelWidth, menuHeight + 2, std::max(w, barRight + 60 + kLabelWidth),
                       menuHeight + barHeight - 2});
  if (statusBar_) {
    statusBar_->Reposition(c);
    LayoutStatusPanes(w);
  }
  const int statusHeight = DStatusBar::kHeight;
  const int top = barHeight + menuHeight + 4;
  // Two status heights are taken off, one for the scroll strip below the wave and one for the
  // status bar. With a client height of 500, a top of 60 and a status height of 20, the wave gets
  // 400 and the strip spans 460 to 480. A very low window gives 0, not a negative height.
  const int height = std::max(h - top - 2 * statusHeight, 0);
  waveRect_ = {0, top, w, top + height};
  scrollRect_ = {0, waveRect_.bottom, w, waveRect_.bottom + statusHeight};
  if (wave_) wave_->SetClientSize(w, height);
  HostWaveWindows();
}

void DAudioEditorDialog::OnSize(int width, int height) {
  DDialog::OnSize(width, height);
  if (!initialised_ || !wave_) return;
  LayoutControls();
  RecomputeScrollLayout();
}

void DAudioEditorDialog::OnGetMinMaxInfo(ui::Size& minimum, ui::Size&) const { minimum = {300, 200}; }

void DAudioEditorDialog::OnNcLButtonDblClk(int hit, ui::Point) {
  if (hit != ui::kHtCaption) return;
  // Selecting in the wave control is suspended for 700 ms after a double-click on the caption.
  // kTimerDragSelection switches it on again, and CreateEditor reads the same flag when it sets up
  // the control.
  dragSelection_ = false;
  if (wave_) wave_->SetSelectionAllowed(false);
  SetTimer(kTimerDragSelection, 700);
}

// ---- commands ----

bool DAudioEditorDialog::OnCommand(const ui::Notification& n) {
  if (n.id == kSlideCombo && n.code == ui::Code::kSelChange) {
    if (combo_ && combo_->Selection() >= 0) {
      // The flag is up only while GoToSlide runs, marking a slide change that began in the combo.
      // The combo's index is zero-based, hence the + 1.
      insideComboChange_ = true;
      GoToSlide(combo_->Selection() + 1);
      insideComboChange_ = false;
    }
    return true;
  }
  // Only the Undo and Redo arrows open a history. The base class still sees the notification, but
  // its answer is ignored and the event counts as handled.
  if (n.id == kToolBarId && n.code == ui::Code::kDropDown) {
    if (n.item == int(kCmdUndo) || n.item == int(kCmdRedo)) OnUndoDropDown(n.item);
    DDialog::OnCommand(n);
    return true;
  }
  if ((n.code == ui::Code::kClicked || n.code == ui::Code::kMenu) && ExecuteCommand(n.id)) return true;
  return DDialog::OnCommand(n);
}

// Menu, toolbar and context menu commands all end up here. True means the id is known, not that
// anything was done: a command refused during playback still returns true. Only an unknown id
// returns false, which lets OnCommand pass it to the base class.
bool DAudioEditorDialog::ExecuteCommand(int command) {
  switch (unsigned(command)) {
    case kCmdInsertRecorded:
      if (!playing_) InsertRecordedSound();
      break;
    case kCmdStop:
      // An exception from playback or zooming is dropped here, so the command states are still
      // refreshed below. The editing and file commands have no such catch, and their exceptions
      // reach the caller.
      try {
        OnStop();
      } catch (...) {}
      break;
    case kCmdPlay:
      try {
        OnPlay();
      } catch (...) {}
      break;
    case kCmdPause:
      OnPause();
      break;
    case kCmdZoomOut:
      try {
        OnZoomOut();
      } catch (...) {}
      break;
    case kCmdZoomIn:
      try {
        OnZoomIn();
      } catch (...) {}
      break;
    case kCmdUndo:
      OnUndo();
      break;
    case kCmdRedo:
      OnRedo();
      break;
    case kCmdCut:
      OnCut();
      break;
    case kCmdCopy:
      OnCopy();
      break;
    case kCmdPaste:
      OnPaste();
      break;
    case kCmdDelete:
      OnDeleteCommand();
      break;
    case kCmdMagnify:
      if (!playing_) {
        const ui::Metrics& m = ui::GetMetrics();
        // Created on first use and kept for later ones; OnDestroy releases it.
        if (!magnifier_) magnifier_ = std::make_unique<MagnifyGlassDlg>();
        magnifier_->Show(m.screenWidth, m.screenHeight);
      }
      break;
    case kCmdInsertSilence:
      OnInsertSilenceCommand();
      break;
    case kCmdOptions:
      OnOptions();
      break;
    case kCmdAutoTransition:
      // The flag is asked for again here because the command acts on the marker that was
      // right-clicked; without one it does nothing.
      if (!playing_ && wave_ && wave_->RightClickedFlag()) OnAutoTransition(wave_->RightClickedFlag());
      break;
    case kCmdSave:
      SavePresentation();
      break;
    case kCmdExport:
      ExportNarration(false);
      break;
    case kCmdExportSelection:
      ExportNarration(true);
      break;
    case kCmdStatistics:
      ShowStatistics();
      break;
    case kCmdExit:
      CloseWithQuestion();
      break;
    case kCmdHelp:
      if (!playing_) OpenHelpTopicByIndex(1);
      break;
    default:
      return false;
  }
  UpdateCommandUI();
  return true;
}

void DAudioEditorDialog::UpdateCommandUI() {
  // The frame is already gone once OnDestroy has run, and the Exit command can still arrive here
  // after closing the dialog.
  if (commandFrame_) commandFrame_->UpdateCommandUI(menuBar_, toolBar_);
  if (combo_) combo_->Enable(!playing_);
}

bool DAudioEditorDialog::PreTranslateKey(int vk, int modifiers) {
  const bool ctrl = (modifiers & ui::kModCtrl) != 0;
  // With Ctrl held only these letters pass, so Ctrl+Delete or Ctrl+Space is left to normal
  // handling. Without Ctrl the letters are refused, and only the editing, zoom, playback and help
  // keys go on to HandleKey.
  if (ctrl) {
    if (vk != 'Y' && vk != 'Z' && vk != 'C' && vk != 'S' && vk != 'V' && vk != 'X') return false;
  } else if (vk != ui::kVkPause && vk != ui::kVkSpace && vk != ui::kVkDelete && vk != ui::kVkAdd &&
             vk != ui::kVkSubtract && vk != ui::kVkF1) {
    return false;
  }
  const bool taken = HandleKey(vk, ctrl);
  UpdateCommandUI();
  return taken;
}

// ---- closing ----

void DAudioEditorDialog::CloseWithQuestion() {
  // Declining in ConfirmClose leaves the dialog open. The result code tells whether changes were
  // applied, not which button or key closed the window.
  if (ConfirmClose()) EndDialog(applied_ ? ui::kIdOk : ui::kIdCancel);
}

void DAudioEditorDialog::OnOK() { CloseWithQuestion(); }
void DAudioEditorDialog::OnCancel() { CloseWithQuestion(); }

// Closes without asking, for a failed set-up or an exception in the busy timer. The busy timer is
// stopped first so that its tick cannot fail again during closing, and an error while stopping
// playback does not prevent the close.
void DAudioEditorDialog::ForceClose() {
  for (int id : {kTimerBusy, kTimerScrollRight, kTimerScrollLeft}) KillTimer(id);
  try {
    if (engine_ && engine_->IsBusy()) OnStop();
  } catch (...) {}
  closing_ = true;
  EndDialog(ui::kIdCancel);
}

void DAudioEditorDialog::OnDestroy() {
  try {
    OnStop();
  } catch (...) {}
  commandFrame_.reset();
  magnifier_.reset();
  // The wave control is only detached from the window, not deleted. Undo actions still refer to it
  // until the destructor clears them.
  if (wave_) wave_->Detach();
  scrollBar_.Detach();
  DDialog::OnDestroy();
}

// ---- timers ----

void DAudioEditorDialog::OnTimer(int id) {
  // An exception in the busy tick closes the editor, because that tick carries the end of playback
  // and all pending updates. Errors from the other timers are dropped and the editor goes on.
  if (id == kTimerBusy) {
    try {
      OnTickTimer();
    } catch (...) {
      ForceClose();
    }
    return;
  }
  try {
    switch (id) {
      case kTimerScrollRight:
        // At one tick every 20 ms, steps of 8 scroll by about 400 units a second.
        AutoScroll(8);
        break;
      case kTimerScrollLeft:
        AutoScroll(-8);
        break;
      case kTimerPlayback:
        OnPlaybackTimer();
        break;
      case kTimerDragSelection:
        // Stopping the timer on its first tick makes it a single delay.
        KillTimer(kTimerDragSelection);
        dragSelection_ = true;
        if (wave_) wave_->SetSelectionAllowed(true);
        break;
      case kTimerSync:
        SyncPowerPointAnimation();
        break;
      default:
        break;
    }
  } catch (...) {}
}

// Runs every 10 ms and gathers work that other methods only request through flags. Each flag is
// cleared before its work starts, so a request raised meanwhile is kept for a later tick.
void DAudioEditorDialog::OnTickTimer() {
  // 1. The end of playback.
  const bool wasPlaying = playing_;
  OnBusyTimer();
  // OnBusyTimer can change playing_, and most command states depend on it, so the bars are
  // refreshed only when the value differs.
  if (wasPlaying != playing_) UpdateCommandUI();
  if (waveRefresh_) {
    waveRefresh_ = false;
    RepaintWave();
  }
  // 2. The context menu.
  if (contextRequested_ && !(engine_ && engine_->IsBusy())) {
    contextRequested_ = false;
    ShowContextMenu();
  }
  // 3. Pending updates.
  if (flags_.changed) {
    flags_.changed = false;
    markersChanged_ = true;
    modified_ = true;
    UpdateCommandUI();
  }
  if (markersChanged_) {
    markersChanged_ = false;
    UpdateStatusText();
    UpdateCommandUI();
  }
  if (toolBar_) {
    // The actual button states are compared with the wanted ones to avoid refreshing the bars a
    // hundred times a second. Delete is included because it follows the selection, which can
    // change without a command.
    const bool canUndo = !playing_ && undo_.CanUndo(), canRedo = !playing_ && undo_.CanRedo();
    if (toolBar_->IsButtonEnabled(int(kCmdUndo)) != canUndo ||
        toolBar_->IsButtonEnabled(int(kCmdRedo)) != canRedo ||
        toolBar_->IsButtonEnabled(int(kCmdDelete)) != IsCommandEnabled(kCmdDelete))
      UpdateCommandUI();
  }
}

// Only stores the position; OnTickTimer opens the menu. A second request before that tick replaces
// the first position.
void DAudioEditorDialog::RequestContextMenu(int x, int y) {
  contextRequested_ = true;
  contextX_ = x;
  contextY_ = y;
}

void DAudioEditorDialog::ShowContextMenu() {
  if (!wave_) return;
  DTitleMenu menu;
  CMarkerFlag* flag = wave_->RightClickedFlag();
  // The range test depends on the order of the marker kinds: a kind added between these two would
  // get the marker menu as well.
  if (flag && flag->kind >= kMarkerSlideEnd && flag->kind <= kMarkerSlideLength) {
    menu.AddItem(kCmdAutoTransition, u"Automatic transition", flag->transitionEditable != 0,
                 flag->autoTransition != 0);
    menu.AddSeparator();
    menu.AddItem(kCmdInsertSilence, u"Insert silence");
    menu.SetTitle(u"Marker");
  } else {
    double s, e;
    // The bounds are not used here; only whether a selection exists decides which items are
    // enabled and which title is shown.
    const bool selected = wave_->GetSelection(s, e);
    menu.AddItem(kCmdPlay, u"Play");
    menu.AddSeparator();
    menu.AddItem(kCmdCut, u"Cut", selected);
    menu.AddItem(kCmdCopy, u"Copy", selected);
    menu.AddItem(kCmdPaste, u"Paste", CanPaste());
    menu.AddSeparator();
    menu.AddItem(kCmdDelete, u"Delete", selected);
    menu.AddSeparator();
    menu.AddItem(kCmdInsertSilence, u"Insert silence");
    menu.SetTitle(selected ? u"Selection" : u"Action");
  }
  const ui::Rect r = WindowRect();
  const int chosen = menu.Track(this, r.left + contextX_, r.top + contextY_ + 40);
  // A result of 0 means nothing was chosen. Anything else takes the same path as a bar command,
  // including its playback checks and the refresh afterwards.
  if (chosen != 0) ExecuteCommand(chosen);
}

// ---- the wave control's notices and scrolling ----

void DAudioEditorDialog::OnWaveNotice(unsigned notice) {
  switch (notice) {
    case kWaveNoticeRightEdge:
    case kWaveNoticeLeftEdge:
      // While the pointer stays at an edge, further notices do not start the timer again.
      // kWaveNoticeMoved stops both directions and clears the flag, which must happen before the
      // other edge can scroll.
      if (!autoScrolling_ && IsCreated()) {
        autoScrolling_ = true;
        SetTimer(notice == kWaveNoticeRightEdge ? kTimerScrollRight : kTimerScrollLeft, 20);
      }
      break;
    case kWaveNoticeMoved:
      KillTimer(kTimerScrollRight);
      KillTimer(kTimerScrollLeft);
      autoScrolling_ = false;
      break;
    case kWaveNoticeFlagDropped:
      OnMarkerDropped();
      markersChanged_ = true;
      break;
    default:
      break;
  }
}

void DAudioEditorDialog::AutoScroll(double delta) {
  if (!wave_) return;
  double lo, hi;
  scrollBar_.GetRange(lo, hi);
  // Stops at the ends of the range: from 97 in a range of 0 to 100, a step of 8 lands on 100. The
  // max keeps the bounds valid if the range is reversed.
  const double p = std::clamp(scrollBar_.GetPos() + delta, lo, std::max(lo, hi));
  scrollBar_.SetPos(p);
  RefreshMarkerFlags();
  // The scroll bar keeps the exact position, while the wave control receives a whole number.
  wave_->SetScroll(std::round(p), true);
  if (CMarkerFlag* flag = flags_.GetDraggedFlag()) {
    // The pointer is past the edge the view scrolls towards.
    const double x = delta > 0 ? double(waveRect_.Width()) : 0.0;
    // The view moves under a resting pointer, so a dragged flag must be carried along. It is
    // placed at the edge being scrolled to and snapped in the same units the flags use.
    flags_.MoveFlag(flag, UnitsToSnappedUnits(wave_->PixelToUnits(x)));
  }
}

void DAudioEditorDialog::OnHScroll(int code) {
  if (!wave_) return;
  double lo, hi;
  scrollBar_.GetRange(lo, hi);
  double p = scrollBar_.GetPos();
  // The numbers follow the Windows scroll codes. Code 8, the end of scrolling, reaches the default
  // and changes nothing. The steps may leave the range, since the clamp below brings them back.
  switch (code) {
    case 0:  // line left
      p -= 1;
      break;
    case 1:  // line right
      p += 1;
      break;
    case 2:  // page left
      p -= wave_->GetPageSize();
      break;
    case 3:  // page right
      p += wave_->GetPageSize();
      break;
    case 4:  // thumb position
    case 5:  // thumb tracking
      p = scrollBar_.GetTrackPos();
      break;
    case 6:  // left end
      p = lo;
      break;
    case 7:  // right end
      p = hi;
      break;
    default:
      return;
  }
  try {
    p = std::clamp(p, lo, std::max(lo, hi));
    scrollBar_.SetPos(p);
    RefreshMarkerFlags();
    wave_->SetScroll(std::round(p), true);
  } catch (...) {}
}

// ---- the window's dialogs ----

void DAudioEditorDialog::OnUndoDropDown(int command) {
  if (playing_ || !toolBar_) return;
  const ui::Rect r = toolBar_->ButtonRect(command);
  // The popup is positioned in screen coordinates, with its corner at the button's lower left so
  // that it opens directly below it.
  const ui::Point corner = ClientToScreen({r.left, r.bottom});
  DUndoHistoryPopup popup(this);
  popup.SetPosition(corner.x, corner.y);
  popup.SetOwner(this, command == int(kCmdUndo));
  popup.DoModal();
  toolBar_->Invalidate();
  UpdateCommandUI();
}

// The history stores its names as UTF-8, for example "Insert recorded sound"; they are converted
// here for display, in the order FillHistoryList delivers them.
std::vector<std::u16string> DAudioEditorDialog::HistoryNames(bool undo) {
  std::vector<std::string> names;
  undo_.FillHistoryList(names, undo);
  std::vector<std::u16string> out;
  for (const auto& name : names) out.push_back(ui::FromUtf8(name));
  return out;
}

void DAudioEditorDialog::PerformCommand(int command) { ExecuteCommand(command); }

void DAudioEditorDialog::ShowStatistics() {
  DStatisticsDialog dialog(nullptr);
  if (controller_) {
    dialog.SetName(controller_->GetPresentationName());
    dialog.SetFolder(controller_->GetPresentationFolder());
  }
  if (sound_)
    dialog.SetSoundInfo(sound_->GetChannels(), unsigned(sound_->GetSampleRate()), unsigned(sound_->GetBits()),
                        uint64_t(std::max<int64_t>(sound_->GetDataLength(), 0)), totalMs_);
  int animations = 0;
  // Animations are counted from the flags in the editor, so the number follows the current state
  // of editing.
  for (int i = 0; i < flags_.GetCount(); ++i)
    if (flags_.Get(i)->kind == kMarkerAnimation) ++animations;
  dialog.SetCounts(int(slideCount_), animations);
  dialog.DoModal();
}

void DAudioEditorDialog::OnInsertSilenceCommand() {
  if (playing_) return;
  DInsertSilenceDialog dialog(this);
  if (dialog.DoModal() != ui::kIdOk) return;
  // Only 2 and 3 are tested; every other choice inserts at the cursor.
  const SilencePlace place = dialog.Place() == 2   ? SilencePlace::SlideStart
                             : dialog.Place() == 3 ? SilencePlace::SlideEnd
                                                   : SilencePlace::Cursor;
  InsertSilence(dialog.Seconds(), dialog.InsertFlag() == 0, place);
}

void DAudioEditorDialog::OnOptions() {
  if (playing_) return;
  // The options always edit the editor's own configuration, even if another was supplied from
  // outside, so that one is not changed by the sheet.
  if (!ownedConfiguration_) ownedConfiguration_ = std::make_unique<WConfiguration>();
  DAudioOptionsSheet sheet(this);
  sheet.SetConfiguration(ownedConfiguration_.get());
  sheet.ShowColorPage(true);
  if (sheet.DoModal() != ui::kIdOk) return;
  // After an OK the editor works with its own configuration. InsertRecordedSound compares these
  // two pointers to decide whether the recorder may share it.
  configuration_ = ownedConfiguration_.get();
  if (wave_) {
    wave_->SetConfiguration(configuration_);
    RepaintWave();
  }
}

void DAudioEditorDialog::PushStatusPanes() {
  if (!statusBar_) return;
  // An empty entry leaves the pane's present text in place instead of blanking it.
  for (int i = 0; i < 3; ++i)
    if (!panes_[i].empty()) statusBar_->SetPaneText(i, ui::FromUtf8(panes_[i]));
}

// ---- the launcher ----

int RunAudioEditor(NarrationFileTable& table) {
  // Returns 1 only if changes were applied; a close without them and an exception both give 0. The
  // table is handed over before DoModal, so CreateEditor works on the caller's table and does not
  // create its own.
  try {
    DAudioEditorDialog dialog(nullptr);
    dialog.SetFileTable(&table);
    dialog.DoModal();
    return dialog.IsApplied() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
