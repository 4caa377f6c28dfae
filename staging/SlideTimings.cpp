// Slide timings that play without clicks: each slide advances on time after
// its narration and its animation steps, and the steps start at the click
// times recorded with the narration. The newer animation model gets the
// times written into the effects; the older one keeps them in a slide tag.
// Each narrated slide then carries its narration file as a sound.
#include <cstdio>

#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/WavInfo.h"
#include "staging/DPreconverter.h"

using platform::com::ComError;

namespace {

constexpr int kTimingTag = 12, kStepTimingTag = 13;

// One step's start time as the older model's step-timing text holds it.
std::u16string StepItem(float seconds) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "|%1.2f", double(seconds));
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

}  // namespace

bool DPreconverter::WriteSlideTimings() {
  try {
    const long count = controller_.GetSlideCount();
    const bool newModel = controller_.IsVersion10OrLater();
    for (long s = 1; s <= count; ++s) {
      const bool autoAdvance = timingSettings_->GetAutoAdvance(s);
      float length = timingSettings_->GetAdvanceTime(s);
      if (controller_.SlideHasNarration(s)) {
        // The narration files stay with the author's presentation during a
        // run: the length is read where the sound is taken from.
        std::u16string file = controller_.GetSlideNarration(s, sourceAssets_);
        if (!file.empty() && GetFileWriteState(file) == kFileWritable) {
          // Divided in double precision: a 12.4 s narration is 12.4 s, not
          // the 12.400001 that a single-precision factor of 0.001 gives.
          float narration = float(GetWavDurationMs(file) / 1000.0);
          if (length <= narration) length = narration;
        }
      }
      std::vector<AnimationRecord> records = controller_.ReadSlideAnimations(s, true, length).records;
      float start = 0, needed = 0;  // E and F: the current step's start and the time it needs
      std::u16string steps;
      for (AnimationRecord r : records) {
        switch (r.TriggerKind) {
          case 1:
          case 4: {
            float t = r.Time;
            if (r.FromPowerPoint != 0 || r.Time < 0 || (autoAdvance && r.Time > length)) t = start + needed;
            if (newModel) {
              r.TriggerKind = 2, r.Time = t;
              controller_.SetAnimationTiming(s, r);
            } else {
              steps += StepItem(t);
            }
            start = t;
            needed = r.Duration > 0.5f ? r.Duration : 0.5f;
            break;
          }
          case 2: {
            float t = start + r.Time;
            if (newModel) {
              r.Time = t;
              controller_.SetAnimationTiming(s, r);
            }
            needed = std::max(needed, r.Duration + t - start);
            break;
          }
          case 3: {
            float t = start + needed + r.Time;
            if (newModel) {
              r.TriggerKind = 2, r.Time = t;
              controller_.SetAnimationTiming(s, r);
            }
            start = t;
            needed = r.Duration > 0 ? r.Duration : 0;
            break;
          }
          default:
            break;
        }
      }
      if (start + needed > length) length = start + needed;
      controller_.SetSlideAutoAdvance(s, autoAdvance);
      if (autoAdvance) controller_.SetSlideAdvanceTime(s, length);
      controller_.DeleteSlideTag(s, kTimingTag);
      controller_.DeleteSlideTag(s, kStepTimingTag);
      if (!newModel && !steps.empty()) controller_.SetSlideTag(s, kStepTimingTag, steps);
    }
  } catch (const ComError&) {
    return false;
  }
  return true;
}

bool DPreconverter::AttachNarrations(const std::u16string& sourceAssets) {
  const long count = controller_.GetSlideCount();
  for (long s = 1; s <= count; ++s) {
    if (!controller_.SlideHasNarration(s)) continue;
    std::u16string file = controller_.GetSlideNarration(s, sourceAssets);
    if (file.empty()) continue;
    // The converter reads linked sounds from the working copy's own folders
    // only: the narration goes into the external temporary folder, as the
    // copies of other linked sounds do, and the copy links it there.
    if (!externalTempFolder_.empty()) {
      CreateFolder(externalTempFolder_, false);
      const std::u16string copy = CombinePath(externalTempFolder_, GetPathFileName(file));
      if (CopyFileTo(file, copy, false)) file = copy;
    }
    controller_.PlaceSlideNarration(s, file, 1);
  }
  return true;
}
