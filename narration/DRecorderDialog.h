// The narration recorder: a small control window over the running slide
// show. In record mode each slide's microphone recording becomes its
// narration file and the click times its animation and advance times; in
// set-timings mode the slide's narration plays and only the times are
// taken. Recordings wait in the work folder until the save moves them into
// the presentation's assets folder as <name>_NNN.wav. Started by the audio
// editor (its owner) it records into the editor's copies of the markers,
// files and slide lengths in the edited sound's format and writes nothing
// into the presentation: the saved flags tell the editor which slides to
// take.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "narration/CWave.h"
#include "narration/CWavePlayer.h"
#include "narration/CWaveRecorder.h"
#include "platform/com/Dispatch.h"
#include "shared/DDialog.h"

class BusyProgressCtrl;
class CMarkerCollection;
class DAudioEditorDialog;
class DHyperLink;
class NarrationFileTable;
class PPTController;
class SlideTimingSettings;
class WConfiguration;

class DRecorderDialog : public DDialog {
public:
  static constexpr unsigned kTemplate = 1119;
  enum : int {
    kRecord = 1013,
    kPause = 1016,
    kPlay = 1012,
    kStop = 1011,
    kPrevious = 1015,
    kNext = 1014,
    kRemove = 1017,
    kNextAction = 1130,
    kSave = 1127,
    kOptions = 1128,
    kHelp = 1136,
    kNotes = 1200,
    kTime = 1097,
    kStatus = 1098,
    kSlideCounter = 1099,
    kAnimCounter = 1100,
    kDisplay = 1193,
    kLevel = 1167,
    kNotesBox = 1194,
  };
  enum State { kReady = 0, kRecording, kTiming, kTimingPaused, kRecordingPaused, kPlaybackPaused, kPlaying };
  enum NextAction { kEndOfSlides = 0, kNextAnimation, kNextSlide, kFinishSlide, kFinishAll };

  DRecorderDialog(WConfiguration* configuration, platform::ui::Window* parent);
  ~DRecorderDialog() override;

  void SetTimingMode(bool on) { setTimings_ = on ? 1 : 0; }
  void SetBottomPlacement(bool on) { bottomPlacement_ = on ? 1 : 0; }
  void SetStoreFiles(bool on) { storeFiles_ = on ? 1 : 0; }
  void SetFileTable(NarrationFileTable* table);
  void SetMarkers(CMarkerCollection* markers);
  void SetSlideLengths(std::vector<double>* lengths);
  // Editor mode: the editor receives the recordings.
  void SetOwner(DAudioEditorDialog* owner) { owner_ = owner; }
  bool IsEditorMode() const { return owner_ != nullptr; }
  // Recordings take this format from now on (the configured one otherwise).
  void SetSoundFormat(int channels, int rate, int bits);
  int SavedResult() const { return savedResult_; }
  // Per slide (index = slide) 1 when its narration was saved; empty before
  // the first save.
  const std::vector<int>& SavedFlags() const { return saved_; }

  bool OnInitDialog() override;
  void OnOK() override { Closing(platform::ui::kIdOk); }
  void OnCancel() override { Closing(platform::ui::kIdCancel); }
  void OnTimer(int id) override;
  void OnDestroy() override;
  // Resizing: only with the notes open, by the frame or the status bar's
  // size grip; the notes box takes the new size.
  void OnSize(int width, int height) override;
  void OnGetMinMaxInfo(platform::ui::Size& minimum, platform::ui::Size& maximum) const override;
  int OnNcHitTest(platform::ui::Point screen) override;
  void OnNcLButtonDown(int hit, platform::ui::Point screen) override;
  void OnMouseMove(platform::ui::Point client) override;
  void OnLButtonUp(platform::ui::Point client) override;

  // What tests and the owner look at.
  int GetState() const { return state_; }
  int GetNextAction() const { return nextAction_; }
  int IsModified() const { return modified_; }
  uint32_t Elapsed() const { return elapsed_; }
  const std::vector<double>& SlideLengths() const { return *lengths_; }
  CMarkerCollection& Markers() { return *markers_; }
  NarrationFileTable& FileTable() { return *table_; }
  int Changed(int slide) const { return slide >= 0 && size_t(slide) < changed_.size() ? changed_[slide] : 0; }
  const std::u16string& AssetsFolder() const { return assetsFolder_; }
  bool NotesOpen() const { return notesOpen_ != 0; }
  // Tooltip and bitmap of a button.
  struct ButtonLook {
    std::u16string tooltip;
    int image = 0;
  };
  ButtonLook Look(int id) const;
  DHyperLink* Label(int id) const;
  BusyProgressCtrl* LevelMeter() const;

  void StoreChanges();
  void StoreSlideNarration(int slide);

private:
  void Build();
  void SetUpConfiguration(WConfiguration* configuration);
  bool Initialise();
  void Refresh();
  void RefreshControls();
  void RefreshCounters();
  void RefreshStatus();
  void RefreshTime();
  void RefreshNotes();
  void LayOutNotes();
  void LayOutControls();
  bool InSizeGrip(platform::ui::Point screen) const;
  void Redraw() { ++redraws_; }
  // When another presentation has become the active one, brings the slide
  // show of the recorded presentation forward again.
  void BringShowForward();
  uint32_t Stopwatch() const;
  void Tick();
  long Position();

  void OnRecord();
  void OnPause();
  void OnPlay();
  void OnStopCommand() { Stop(); }
  void Stop();
  void OnNextAction();
  void GoToSlide(int delta);
  void NextSlideCommand() { GoToSlide(+1); }
  void OnRemove();
  void OnSaveButton();
  void OnOptions();
  void OnHelp();
  void OnNotes();
  void Closing(int result);
  bool Fail(const char16_t* text);
  bool LoadSlideSound(long slide);
  bool StartPlayback();

  int modified_ = 0;
  std::vector<int> changed_;
  int savedResult_ = 0;
  int state_ = kReady;
  std::vector<int> saved_;
  int setTimings_ = 0;
  DAudioEditorDialog* owner_ = nullptr;
  int storeFiles_ = 1;
  PPTController* controller_ = nullptr;
  platform::com::DispatchPtr showPresentation_;  // the presentation whose show is recorded
  std::u16string assetsFolder_;
  CWave sound_;
  bool formatGiven_ = false;
  WaveFormat recordFormat_;  // when given
  int deviceId_ = -1;
  CWaveRecorder recorder_;
  CWavePlayer player_;
  uint32_t elapsed_ = 0;
  uint32_t lastTick_ = 0;
  uint32_t startTime_ = 0;
  uint32_t pauseStart_ = 0;
  int notesOpen_ = 0;
  int bottomPlacement_ = 0;
  // Layout: window sizes with and without notes (the former follows
  // resizing), the smallest size with notes, and the controls' distances
  // below the notes box.
  int layoutEnabled_ = 0;
  platform::ui::Size withNotes_, withoutNotes_, smallestWithNotes_;
  std::map<int, int> distances_;
  bool sizing_ = false;
  platform::ui::Point sizeFrom_;
  platform::ui::Size sizeStart_;
  std::unique_ptr<SlideTimingSettings> settings_;
  int nextAction_ = kEndOfSlides;
  CMarkerCollection* markers_ = nullptr;
  std::unique_ptr<CMarkerCollection> ownMarkers_;
  WConfiguration* configuration_ = nullptr;
  std::unique_ptr<WConfiguration> ownConfiguration_;
  NarrationFileTable* table_ = nullptr;
  std::unique_ptr<NarrationFileTable> ownTable_;
  std::vector<double>* lengths_ = nullptr;
  std::unique_ptr<std::vector<double>> ownLengths_;
  std::map<int, int> images_;  // bitmap ids of the buttons
  std::u16string notesTooltip_;
  int redraws_ = 0;
};

int RunRecorderDialog(NarrationFileTable& table, bool timingMode);
