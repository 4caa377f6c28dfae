// The audio editor's marker state and the conversions between the two
// forms of the timings: the marker collection (per slide, milliseconds from
// the slide's start) and the marker flags of the wave view (units of
// 1/10000 of the whole sound). The editor's window, wave view and actions
// build on this state.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "narration/CMarkerCollection.h"
#include "narration/CMarkerFlagList.h"

class CWaveFile;
class SlideTimingSettings;

class DAudioEditorDialog {
public:
  DAudioEditorDialog() = default;
  virtual ~DAudioEditorDialog() = default;

  // The state the conversions work on.
  void SetSound(CWaveFile* sound) { sound_ = sound; }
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
  void SetCursorFraction(double f) { cursor_ = f; }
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

private:
  double RoundMs(double ms) const;
  void GetVisibleRange(double& startMs, double& endMs) const;

  CWaveFile* sound_ = nullptr;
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
