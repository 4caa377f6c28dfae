// Whether each slide of the open presentation advances by itself in the
// published course, and after how many seconds. Two course-level modes
// govern whole classes of slides:
//   mode 0: slides holding a smart object (kept in memory only);
//   mode 1: slides without narration, media that plays by itself or smart
//           objects (presentation values _QVCNOAUDIO_ and _QVCSTIMING_).
// A mode decides a slide only when it is enabled and governs the slide;
// otherwise the slide's own tags (_QVSLAUTO_, _QVSLAUTOTR_) decide, with
// the governing mode's values as defaults. An edit buffer, opened by
// BeginEdit, takes every change until CommitEdits writes it.
#pragma once

#include <vector>

class PPTController;

struct SlideTimingEntry {
  bool changed = false;
  bool autoAdvance = false;
  float seconds = 0;
};

struct SlideTimingOverrides {
  bool enabled[2] = {false, false};
  bool autoAdvance[2] = {false, false};
  float seconds[2] = {0, 0};
  // By slide index; entry 0 stays unused.
  std::vector<SlideTimingEntry> entries;
  void Clear() { entries.clear(); }
};

class SlideTimingSettings {
public:
  explicit SlideTimingSettings(PPTController* controller) : controller_(controller) {}
  ~SlideTimingSettings() { Detach(); }
  SlideTimingSettings(const SlideTimingSettings&) = delete;
  SlideTimingSettings& operator=(const SlideTimingSettings&) = delete;

  PPTController* GetController() const { return controller_; }
  // Forgets the controller and drops the edit buffer.
  void Detach();

  // The mode defaults, then the course values of mode 1. Read once: later
  // changes of the values by other code are not seen.
  void LoadDefaults();
  bool IsModeEnabled(int mode);
  float GetModeSeconds(int mode);
  bool GetModeAutoAdvance(int mode);
  // Into the edit buffer when one is open; else into memory and, for
  // mode 1, into the presentation.
  void SetModeEnabled(int mode, bool enabled);
  void SetModeSeconds(int mode, float seconds);
  // Whether the edit buffer's flag differs from the committed one.
  bool HasModeEnabledChanged(int mode);
  // Whether the mode governs the slide, enabled or not.
  bool CoversSlide(long slide, int mode);
  bool IsModeActiveForSlide(long slide, int mode);

  // The effective values of a slide (1-based index).
  float GetAdvanceTime(long slide);
  bool GetAutoAdvance(long slide);
  // The slide's own values, the governing mode's as defaults.
  float ReadAdvanceTime(long slide);
  bool ReadAutoAdvance(long slide);
  // Dropped for a slide that an enabled mode governs; a time not above 0
  // is stored as 0.
  void SetAdvanceTime(long slide, float seconds);
  void SetAutoAdvance(long slide, bool autoAdvance);

  // Opens a fresh edit buffer filled with the current values; the slide
  // count.
  long BeginEdit();
  // Writes the buffer (1 course modes, 2 slides' auto-advance, 4 slides'
  // times); the buffer stays open.
  enum : int { kCommitModes = 1, kCommitAutoAdvance = 2, kCommitTimes = 4 };
  void CommitEdits(int what);
  bool IsEditing() const { return edits_ != nullptr; }

private:
  void EnsureLoaded() {
    if (!loaded_) LoadDefaults();
  }
  static bool ValidMode(int mode) { return mode == 0 || mode == 1; }
  // The mode (0 before 1) that is enabled and governs the slide; -1.
  int ActiveMode(long slide);
  // The first mode that governs the slide; -1.
  int CoveringMode(long slide);
  SlideTimingEntry* Entry(long slide);

  PPTController* controller_;
  bool loaded_ = false;
  float seconds_[2] = {10, 10};
  bool enabled_[2] = {false, false};
  bool autoAdvance_[2] = {false, true};
  SlideTimingOverrides* edits_ = nullptr;  // owned
};
