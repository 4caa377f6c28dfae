// The audio editor's marker state and the conversions between the two
// forms of the timings: the marker collection (per slide, milliseconds from
// the slide's start) and the marker flags of the wave view (units of
// 1/10000 of the whole sound). The editor's window, wave view and actions
// build on this state.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "narration/CEditAction.h"
#include "narration/CMarkerCollection.h"
#include "narration/CMarkerFlagList.h"
#include "narration/DRangeScrollBar.h"

class CDuplexSoundEngine;
class CMMWaveEditXCtrl;
class CWaveFile;
class DAudioProgressDialog;
class NarrationFileTable;
class PPTController;
class SlideTimingSettings;
class WConfiguration;

// Where "Insert silence" puts the silence.
enum class SilencePlace { Cursor, SlideStart, SlideEnd };

class DAudioEditorDialog {
public:
  DAudioEditorDialog();
  virtual ~DAudioEditorDialog();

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
                            kCmdDelete = 32777, kCmdPlay = 32781, kCmdPause = 32782, kCmdZoomOut = 32783,
                            kCmdZoomIn = 32784, kCmdExport = 32788, kCmdSave = 32791,
                            kCmdAutoTransitions = 32811, kCmdExportSelection = 32813, kCmdUndo = 32814,
                            kCmdRedo = 32815, kCmdCopy = 57634, kCmdCut = 57635, kCmdPaste = 57637;

private:
  void EnableCommand(unsigned id, bool on);
  void EnableAfterPlayback();
  void GetVisibleRange(double& startMs, double& endMs) const;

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
