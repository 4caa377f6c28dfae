// One animation step of a slide as narration times it, and the lists a read
// of a slide's steps fills (PPTController::ReadSlideAnimations).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/Dispatch.h"

struct AnimationRecord {
  platform::com::DispatchPtr Shape;  // the animated shape
  // Newer model: the effect's 1-based place in the main sequence; older
  // model: 0.
  int32_t SequenceIndex = 0;
  // 1 on click, 2 with previous, 3 after previous, 4 on a shape click,
  // -1 mixed, 0 none.
  int32_t TriggerKind = 0;
  int32_t SavedTriggerKind = 0;
  float Time = 0;  // seconds
  float SavedTime = 0;
  float Duration = 0;  // seconds; 0 in the older model
  float SavedDuration = 0;
  // The time is PowerPoint's own (not one stored with the slide).
  uint8_t FromPowerPoint = 0;
};

// Three lists of one length, one entry per step, in step order.
struct AnimationLists {
  std::vector<platform::com::DispatchPtr> shapes;
  std::vector<float> times;
  std::vector<AnimationRecord> records;
  void Clear() {
    shapes.clear();
    times.clear();
    records.clear();
  }
};
