// The marker flags the wave editor shows and the user drags: one per slide
// end and animation step, positions in units of 1/10000 of the whole sound,
// kept sorted by position.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "narration/WConfiguration.h"

inline constexpr COLORREF kAnimationFlagColor = RGB(100, 100, 100);
inline constexpr COLORREF kAutoTransitionColor = RGB(4, 151, 27);
inline constexpr COLORREF kManualTransitionColor = RGB(221, 0, 0);

class CMarkerFlag {
public:
  CMarkerFlag() = default;
  CMarkerFlag(double position, int kind, int lineStyle, int lineWidth, uint8_t autoTransition,
              uint8_t transitionEditable, uint8_t hasAudio);

  double position = 0;
  double savedPosition = -1.0;
  int kind = 0;
  int lineStyle = 0;  // 0 solid, 1 dashed, 2 dotted
  int lineWidth = 1;
  bool dragging = false;
  uint8_t autoTransition = 0;
  uint8_t transitionEditable = 1;
  uint8_t hasAudio = 1;
  COLORREF color = kAnimationFlagColor;
  uint8_t keepTime = 1;  // set at creation

  int GetLevel() const { return level_; }
  void SetLevel(int level) { level_ = level < 0 ? 0 : level > 2 ? 2 : level; }
  void LowerLevel() { SetLevel(level_ - 1); }
  // Flips the automatic transition and the slide colour with it.
  void ToggleAutoTransition();

private:
  int level_ = 0;  // label level, 0 to 2
};

class CMarkerFlagList {
public:
  static constexpr double kStackDistance = 30;  // units

  // Inserts before the first flag whose position is not below its own.
  CMarkerFlag* Add(std::unique_ptr<CMarkerFlag> flag);
  CMarkerFlag* Add(double position, int kind, int lineStyle, int lineWidth, uint8_t autoTransition,
                   uint8_t transitionEditable, uint8_t hasAudio);
  void Clear() { flags_.clear(); }
  int GetCount() const { return int(flags_.size()); }
  CMarkerFlag* Get(int i) const { return i >= 0 && i < GetCount() ? flags_[size_t(i)].get() : nullptr; }
  int IndexOf(const CMarkerFlag* flag) const;

  // One pointer per flag in order (replaces the previous array).
  const std::vector<CMarkerFlag*>& GetFlagArray();
  // Fresh copies of every flag (replaces the previous copies).
  const std::vector<std::unique_ptr<CMarkerFlag>>& CopyFlags();
  // Slide flags (kinds 4 to 6) with a <= position in ms <= b.
  int CountSlideFlags(double a, double b) const;
  CMarkerFlag* GetDraggedFlag() const;
  // Moves a dragged flag to x, never past its neighbours, stacking it with
  // one within 30 units.
  void MoveFlag(CMarkerFlag* p, double x);

  void SetRange(double start, double end) {
    rangeStart = start;
    rangeEnd = end;
  }
  double rangeStart = 0, rangeEnd = 10000;
  double visibleWidth = 10000;
  double msPerUnit = 1.0;
  // The editor's own factor the other way (0: 1 / msPerUnit). Positions are
  // compared in units with it, as the editing actions compare them, so a
  // flag exactly on a bound counts whatever the rounding of the factors.
  double unitsPerMs = 0;
  bool changed = false;

private:
  std::vector<std::unique_ptr<CMarkerFlag>> flags_;
  std::vector<CMarkerFlag*> pointers_;
  std::vector<std::unique_ptr<CMarkerFlag>> copies_;
};
