// The audio editor: the window that shows the narration of the whole
// presentation as one sound (menu bar, toolbar, status bar, the wave
// control, its scroll bar and the slide combo), and its state: the marker
// collection (per slide, milliseconds from the slide's start) and the
// marker flags of the wave view (units of 1/10000 of the whole sound), the
// edited sound, the clipboard and the undo stacks. The model parts also
// work without the window (the tests drive them directly).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "narration/CEditAction.h"
#include "narration/CMarkerCollection.h"
#include "narration/CMarkerFlagList.h"
#include "narration/DRangeScrollBar.h"
#include "narration/EditorDialogs.h"
#include "platform/ui/Window.h"
#include "shared/DDialog.h"

class CDuplexSoundEngine;
class CMMWaveEditXCtrl;
class CWaveFile;
class DAudioProgressDialog;
class NarrationFileTable;
class PPTController;
class SlideTimingSettings;
class DStatusBar;
class DTitleMenu;
class MagnifyGlassDlg;
class WConfiguration;
class DAudioEditorDialog;
namespace platform::ui {
class ListControl;
class MenuBar;
class ToolBar;
}  // namespace platform::ui

// Where "Insert silence" puts the silence.
enum class SilencePlace { Cursor, SlideStart, SlideEnd };

// The hidden frame that owns the editor's bars: every command it receives
// goes to the editor's command routing, and it brings the bars' enable and
// check states up to date from the editor.
class CEditorCommandFrame : public platform::ui::Window {
public:
  explicit CEditorCommandFrame(DAudioEditorDialog* editor);
  ~CEditorCommandFrame() override;
  bool OnCmdMsg(const platform::ui::Notification& n);
  void UpdateCommandUI(platform::ui::MenuBar* menu, platform::ui::ToolBar* toolbar);

private:
  DAudioEditorDialog* editor_;
};
// The frame of the running editor (null when none runs).
CEditorCommandFrame* EditorCommandFrame();

class DAudioEditorDialog : public DDialog, public UndoHistoryOwner {
public:
  static constexpr unsigned kTemplate = 1098;
  // Controls and bars.
  enum : int {
    kTopStrip = 1202,
    kTopLeft = 1201,
    kSlideCombo = 1104,
    kSlideLabel = 1203,
    kScrollBar = 1065,
    kToolBarId = 0xE800,
    kStatusBarId = 0xE801,
    kMenuBarId = 0xE806,
  };
  // Timers.
  enum : int {
    kTimerBusy = 1,
    kTimerScrollRight = 2,
    kTimerScrollLeft = 3,
    kTimerPlayback = 4,
    kTimerDragSelection = 5,
    kTimerSync = 6
  };

  explicit DAudioEditorDialog(platform::ui::Window* parent = nullptr);
  ~DAudioEditorDialog() override;

  // ---- the window ----
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(int id) override;
  void OnDestroy() override;
  void OnSize(int width, int height) override;
  void OnGetMinMaxInfo(platform::ui::Size& minimum, platform::ui::Size& maximum) const override;
  bool OnCommand(const platform::ui::Notification& n) override;
  bool PreTranslateKey(int vk, int modifiers) override;
  void OnNcLButtonDblClk(int hit, platform::ui::Point screen) override;
  // The set-up of the first initialisation, and that of a later one.
  bool CreateEditor();
  bool RecreateEditor();
  void ZoomInUntilItScrolls();
  void LayoutControls();
  // The wave control and the scroll bar as child windows of the editor at
  // the places the layout gave them, taking the mouse.
  void HostWaveWindows();
  MagnifyGlassDlg* Magnifier() const { return magnifier_.get(); }
  // Runs a command of the editor; false for an id it does not know.
  bool ExecuteCommand(int command);
  // Enable and check states of the bars and the combo.
  void UpdateCommandUI();
  // Notices of the wave control (0x8776 .. 0x8779).
  void OnWaveNotice(unsigned notice);
  // The wave control asks for its context menu at a client point (the
  // release of the right button); the next tick of timer 1 shows it while
  // the player is idle.
  void RequestContextMenu(int x, int y);
  // Horizontal-scroll notifications of the scroll bar (SB_* codes).
  void OnHScroll(int code);
  // Timers 2 and 3: the scroll position moves by delta units.
  void AutoScroll(double delta);
  // Timer 1: the end of playback, the context menu, pending updates.
  void OnTickTimer();
  platform::ui::MenuBar* GetMenuBar() const { return menuBar_; }
  platform::ui::ToolBar* GetToolBar() const { return toolBar_; }
  DStatusBar* GetStatusBar() const { return statusBar_; }
  platform::ui::ListControl* SlideCombo() const { return combo_; }
  platform::ui::Rect WaveRect() const { return waveRect_; }
  platform::ui::Rect ScrollBarRect() const { return scrollRect_; }
  bool CancelledQuietly() const { return cancelledQuietly_; }
  bool IsDragSelectionEnabled() const { return dragSelection_; }
  // The window's own dialogs.
  void ShowStatistics();
  void OnInsertSilenceCommand();
  void OnOptions();
  void OnDeleteCommand();
  void OnUndoDropDown(int command);
  std::vector<std::u16string> HistoryNames(bool undo) override;
  void PerformCommand(int command) override;
  // The tooltip texts of the toolbar's buttons (empty for any other id).
  static std::u16string TooltipText(int command);

  // The state the conversions work on.
  void SetSound(CWaveFile* sound) { sound_ = sound; }
  // The editor owns this sound from now on.
  void TakeSound(std::unique_ptr<CWaveFile> sound);
  CWaveFile* GetSound() const { return sound_; }
  void SetFileTable(NarrationFileTable* table) { table_ = table; }
  NarrationFileTable* GetFileTable() const { return table_; }
  void SetController(PPTController* controller) { controller_ = controller; }
  void SetConfiguration(const WConfiguration* configuration) { configuration_ = configuration; }
  void SetSlideDuration(long slide, double ms);
  void SetSlideTimingSettings(SlideTimingSettings* settings) { settings_ = settings; }
  void SetSlideCount(long count);
  CMarkerCollection& Markers() { return *markers_; }
  CMarkerFlagList& Flags() { return flags_; }
  // Units per millisecond and milliseconds per unit for a total length.
  void SetScale(double totalMs);
  double UnitsPerMs() const { return unitsPerMs_; }
  double MsPerUnit() const { return msPerUnit_; }
  double GetTotalMs() const { return totalMs_; }
  const std::vector<double>& SlideDurations() const { return durations_; }
  const std::vector<int>& SlideLengthList() const { return slideLengths_; }
  // The wave view's visible milliseconds (the whole sound until set).
  void SetVisibleRange(double startMs, double endMs);
  // The cursor the editor locates (the wave control's once it exists).
  void SetCursorFraction(double f);
  void SetPlaying(bool on) { playing_ = on; }
  // Records a flag's move for undo (the editor's undo manager).
  std::function<void(CMarkerFlag& flag, double from, double to)> recordMove;

  void BuildMarkerFlags();
  void StoreMarkerFlags();
  void RefreshMarkerFlags();
  void ComputeSlideDurations();
  // Slide, animation number and animation count at the cursor.
  void LocateCursor(long& slide, long& animation, long& count);
  CMarkerFlag* FindAnimationFlag(long slide, long n);
  double GetSlideStartMs();
  double GetSlideEndMs();
  void ArrangeMarkerLabels();
  double UnitsToSnappedUnits(double p) const { return RoundMs(p * msPerUnit_) * unitsPerMs_; }
  void RescaleMarkers();
  void OnMarkerDropped();
  double RoundMs(double ms) const;

  // ---- editing ----
  // Builds the wave control over the sound and the flags from the marker
  // collection; the state every editing command starts from.
  void SetUpEditing(int clientWidth = 600);
  CMMWaveEditXCtrl* WaveControl() const { return wave_.get(); }
  DRangeScrollBar& ScrollBar() { return scrollBar_; }
  CUndoManager& UndoManager() { return undo_; }
  bool IsModified() const { return modified_; }
  void SetModified(bool on) { modified_ = on; }
  bool MarkersChanged() const { return markersChanged_; }
  void SetMarkersChanged(bool on) { markersChanged_ = on; }
  bool IsApplied() const { return applied_; }
  bool IsPlaying() const { return playing_; }
  void RepaintWave();
  void Invalidate() { ++invalidations_; }
  void SyncControlLength();
  void RefreshScrollRange();

  void OnCopy();
  void OnCut();
  void DeleteSelectionNow();
  void OnPaste();
  bool CanPaste() const { return clipSound_ != nullptr; }
  bool ClipboardFromCut() const { return clipFromCut_; }
  const CWaveFile* ClipboardSound() const { return clipSound_.get(); }
  // Seconds of silence inserted (or written over) at the place; nothing for
  // 0 seconds or less.
  bool InsertSilence(double seconds, bool overwrite, SilencePlace place);
  void OnAutoTransition(CMarkerFlag* flag);
  // Takes the recorder's new recordings into the sound as one undoable
  // group: for each slide whose flag is set (index = slide), the slide's
  // part of the sound is replaced by its new file (or silence when the
  // recorder left it without one), the later flags move by the change of
  // length and the slide's animation flags take the recorder's times. A
  // recording that cannot be read or has another format than the sound
  // fails the whole group: the sound, flags and file table stay as they were.
  bool InsertRecordedSlides(const std::vector<bool>& rerecorded, const NarrationFileTable& recorderTable,
                            const CMarkerCollection& recorderMarkers);
  // Insert recorded sound (32774): the current sound goes into the slide
  // files, the recorder runs in its editor mode over copies of the editor's
  // markers, files and durations, and the slides it saved replace their
  // parts of the sound as one undoable group. False when nothing was
  // inserted.
  bool InsertRecordedSound();
  void OnUndo();
  void OnRedo();

  // ---- apply, save and export ----
  // False when a piece could not be written: nothing was applied.
  bool ApplyChanges();
  bool SplitSoundIntoSlideFiles(DAudioProgressDialog* progress);
  bool RebuildSoundFromSlideFiles();
  void MoveSlideFileToStandardName(long slide);
  std::u16string GetStandardSlideFileName(long slide);
  bool IsFileReferenced(const std::u16string& path);
  void RenameReferencedFile(const std::u16string& from, const std::u16string& to);
  bool IsInWorkFolder(const std::u16string& path);
  bool SaveSoundAs(CWaveFile& sound, const std::u16string& path);
  // Writes the narration (or the selection) to the path: MP3 by its
  // extension, else wave; false when nothing could be written.
  bool ExportNarrationTo(const std::u16string& path, bool selectionOnly);
  // Commands 32788 and 32813: asks for the file, then exports; a missing
  // selection and a failed write are reported.
  void ExportNarration(bool selectionOnly);
  void SavePresentation();

  // ---- playback, navigation and status ----
  // "mm:ss:hh" of a time, and the size text of a data length.
  static std::string FormatStatusTime(double ms);
  static std::string FormatSizeText(int64_t bytes);
  void UpdateStatusText();
  void UpdateFormatText();
  const std::string& StatusPane(int i) const { return panes_[size_t(i < 0 || i > 2 ? 0 : i)]; }
  bool IsCommandEnabled(unsigned id) const;
  void OnPlay();
  void OnStop();
  void OnPause();
  // Timer 1 (busy state), timer 4 (playback cursor).
  void OnBusyTimer();
  void OnPlaybackTimer();
  bool IsPlaybackTimerOn() const { return playbackTimer_; }
  void FollowPlayback(double fraction);
  void ScrollToCursor(double fraction);
  void RecomputeScrollLayout();
  void OnZoomIn();
  void OnZoomOut();
  void GoToSlide(long slide);
  // Slide-show synchronisation: the show follows the cursor's slide and
  // animation step once the editor is initialised (timer 6 runs
  // SyncPowerPointAnimation).
  void SetInitialised(bool on) { initialised_ = on; }
  void SyncPowerPointAnimation();
  void ShowSlideInPowerPoint(long slide);
  long LastShownSlide() const { return lastShownSlide_; }
  // Keys taken before any control sees them; true when handled.
  bool HandleKey(int key, bool ctrl);
  // The close question; false when the window stays open.
  bool ConfirmClose();
  bool IsClosing() const { return closing_; }

  // Command ids of the editor.
  static constexpr unsigned kCmdStop = 32771, kCmdInsertSilence = 32773, kCmdInsertRecorded = 32774,
                            kCmdDelete = 32777, kCmdExit = 32780, kCmdPlay = 32781, kCmdPause = 32782,
                            kCmdZoomOut = 32783, kCmdZoomIn = 32784, kCmdExport = 32788, kCmdOptions = 32789,
                            kCmdSave = 32791, kCmdHelp = 32805, kCmdStatistics = 32810, kCmdMagnify = 32811,
                            kCmdExportSelection = 32813, kCmdUndo = 32814, kCmdRedo = 32815, kCmdCopy = 57634,
                            kCmdCut = 57635, kCmdPaste = 57637, kCmdAutoTransition = 6002;

private:
  void EnableCommand(unsigned id, bool on);
  void EnableAfterPlayback();
  void GetVisibleRange(double& startMs, double& endMs) const;
  void SetPlaybackTimer(bool on);
  void ShowContextMenu();
  void PushStatusPanes();
  void ForceClose();
  void CloseWithQuestion();
  void LayoutStatusPanes(int width);

  // The window's parts (owned by the dialog as its controls).
  platform::ui::MenuBar* menuBar_ = nullptr;
  platform::ui::ToolBar* toolBar_ = nullptr;
  DStatusBar* statusBar_ = nullptr;
  platform::ui::ListControl* combo_ = nullptr;
  std::unique_ptr<CEditorCommandFrame> commandFrame_;
  platform::ui::Rect waveRect_, scrollRect_;
  std::unique_ptr<MagnifyGlassDlg> magnifier_;
  std::unique_ptr<SlideTimingSettings> ownedSettings_;
  std::unique_ptr<NarrationFileTable> ownedTable_;
  std::unique_ptr<WConfiguration> ownedConfiguration_;
  bool cancelledQuietly_ = false;
  bool autoScrolling_ = false;
  bool dragSelection_ = true;
  bool waveRefresh_ = false;
  bool contextRequested_ = false;
  int contextX_ = 0, contextY_ = 0;

  CWaveFile* sound_ = nullptr;
  std::unique_ptr<CWaveFile> ownedSound_;
  NarrationFileTable* table_ = nullptr;
  PPTController* controller_ = nullptr;
  const WConfiguration* configuration_ = nullptr;
  std::unique_ptr<CMMWaveEditXCtrl> wave_;
  DRangeScrollBar scrollBar_;
  CUndoManager undo_;
  std::unique_ptr<CWaveFile> clipSound_;
  std::unique_ptr<CClip> clipView_;
  bool clipFromCut_ = false;
  bool modified_ = false;
  bool markersChanged_ = false;
  bool applied_ = false;
  int invalidations_ = 0;
  std::unique_ptr<CDuplexSoundEngine> engine_;
  int64_t stopTime_ = 0;
  bool playbackTimer_ = false;
  bool paused_ = false;
  bool hadSelection_ = false;
  bool closing_ = false;
  bool initialised_ = false;
  bool syncEnabled_ = true;
  bool insideComboChange_ = false;
  long lastShownSlide_ = 0;
  long showAnimation_ = 0, showAnimationCount_ = 0;
  int64_t formatDataSize_ = -1;
  std::string panes_[3];
  std::vector<std::pair<unsigned, bool>> enabled_;
  SlideTimingSettings* settings_ = nullptr;
  long slideCount_ = 0;
  std::unique_ptr<CMarkerCollection> markers_ = std::make_unique<CMarkerCollection>();
  CMarkerFlagList flags_;
  std::vector<double> durations_;
  std::vector<int> slideLengths_;
  double totalMs_ = 0;
  double unitsPerMs_ = 10000;
  double msPerUnit_ = 0.0001;
  double viewStartMs_ = 0, viewEndMs_ = -1;
  double cursor_ = 0;
  bool playing_ = false;
  bool flagsBuilt_ = false;
};
