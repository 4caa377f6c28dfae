/*
 * Converts slide timings between markers_, which hold milliseconds from each slide's start, and
 * flags_, one flat list of positions from 0 to 10000 across the whole sound. BuildMarkerFlags
 * makes the flags the user drags; StoreMarkerFlags turns them back into markers, and
 * ComputeSlideDurations derives the slide lengths from them. The factors set by SetScale join the
 * two measures, so the slide count and scale must be set before flags are built. Slides count from
 * 1 throughout.
 */
#include "narration/DAudioEditorDialog.h"

#include <algorithm>

#include "narration/CMMWaveEditXCtrl.h"
#include "narration/CWaveFile.h"
#include "narration/NarrationRun.h"
#include "shared/PPTController.h"
#include "shared/SlideTimingSettings.h"

namespace {
constexpr double kLabelCloseUnits = 3;
}

// Replaces the marker collection and clears the durations, so earlier markers are lost. The extra
// slot lets slide numbers serve as indexes.
void DAudioEditorDialog::SetSlideCount(long count) {
  slideCount_ = std::max(count, 0L);
  markers_ = std::make_unique<CMarkerCollection>(int(slideCount_ + 1));
  markers_->animationStep = 1;
  durations_.assign(size_t(slideCount_ + 1), 0.0);
}

void DAudioEditorDialog::SetScale(double totalMs) {
  totalMs_ = totalMs;
  // A sound of 50000 ms gives 0.2 units per ms and 5 ms per unit. For an empty sound fixed factors
  // avoid a division by zero and remain each other's inverse.
  unitsPerMs_ = totalMs > 0 ? 10000 / totalMs : 10000;
  msPerUnit_ = totalMs > 0 ? totalMs * 0.0001 : 0.0001;
  flags_.msPerUnit = msPerUnit_;
  flags_.unitsPerMs = unitsPerMs_;
}

void DAudioEditorDialog::SetVisibleRange(double startMs, double endMs) {
  viewStartMs_ = startMs;
  viewEndMs_ = endMs;
}

void DAudioEditorDialog::GetVisibleRange(double& startMs, double& endMs) const {
  // A negative view end means that no range was set, and the whole sound is visible.
  startMs = viewEndMs_ < 0 ? 0 : viewStartMs_;
  endMs = viewEndMs_ < 0 ? totalMs_ : viewEndMs_;
}

double DAudioEditorDialog::RoundMs(double ms) const { return sound_ ? sound_->RoundMs(ms) : ms; }

void DAudioEditorDialog::BuildMarkerFlags() {
  double start, end;
  GetVisibleRange(start, end);
  flags_.Clear();
  flags_.SetRange(start * unitsPerMs_, end * unitsPerMs_);
  double slideStart = 0;
  for (long s = 1; s <= slideCount_; ++s) {
    const int n = markers_->GetCount(int(s));
    for (int i = 0; i < n; ++i) {
      const CMarker& m = markers_->GetMarker(int(s), i);
      // Adds the slide's start to the marker's distance: 1200 ms into a slide that starts at 5000
      // ms is 6200 ms, or 1240 units at 0.2 units per ms.
      const double p = (slideStart + m.GetDistance()) * unitsPerMs_;
      switch (m.GetKind()) {
        case kMarkerAnimation:
          flags_.Add(p, kMarkerAnimation, 2, 1, 1, 1, 1);
          break;
        case kMarkerSlideStart:
          // Later slides start where the previous one ends, so a flag of their own would lie on
          // top of that end flag.
          if (s == 1) flags_.Add(p, kMarkerSlideStart, 0, 1, 1, 0, 0);
          break;
        case kMarkerSlideEnd:
        case kMarkerSlideLength: {
          const bool governed = settings_ && settings_->IsModeActiveForSlide(s, 1);
          const bool autoAdvance = settings_ ? settings_->GetAutoAdvance(s) : m.GetFlag() != 0;
          flags_.Add(p, kMarkerSlideEnd, 0, 1, autoAdvance, !governed, !governed);
          break;
        }
        default:
          break;
      }
    }
    // The last marker's distance serves as the slide's length, so the end marker must come last in
    // its slide.
    if (const CMarker* last = markers_->GetLastMarker(int(s))) slideStart += last->GetDistance();
  }
  if (CMarkerFlag* last = flags_.Get(flags_.GetCount() - 1)) last->hasAudio = 0;
}

void DAudioEditorDialog::RefreshMarkerFlags() {
  // Once built, the flags hold the user's moves; rebuilding them from the markers would undo
  // these, so just the visible range is renewed.
  if (flagsBuilt_) {
    double start, end;
    GetVisibleRange(start, end);
    flags_.SetRange(start * unitsPerMs_, end * unitsPerMs_);
    return;
  }
  BuildMarkerFlags();
  slideLengths_.clear();
  for (int i = 1; i < flags_.GetCount(); ++i)
    if (flags_.Get(i)->kind == kMarkerSlideEnd)
      slideLengths_.push_back(int(flags_.Get(i)->position - flags_.Get(i - 1)->position));
  flagsBuilt_ = true;
}

// Walks the flags in order and keeps the time since the slide's start in accumulated. With 5 ms
// per unit, flags at 0 (start), 1000 (animation) and 2000 (end) give slide 1 an animation at 5000
// ms and a length of 10000 ms. Each end also writes the start marker of the following slide, as
// that slide has no start flag.
void DAudioEditorDialog::StoreMarkerFlags() {
  for (long s = 1; s <= slideCount_; ++s) markers_->ClearSlide(int(s));
  long s = 1;
  double accumulated = 0, previousEnd = 0;
  const int n = flags_.GetCount();
  for (int i = 0; i < n; ++i) {
    const CMarkerFlag& f = *flags_.Get(i);
    const double p = f.position;
    if (f.kind == kMarkerAnimation) {
      accumulated = i == 0 ? p * msPerUnit_ : accumulated + (p - flags_.Get(i - 1)->position) * msPerUnit_;
      markers_->AddMarker(int(s), kMarkerAnimation, RoundMs(accumulated), 0);
    } else if (f.kind == kMarkerSlideEnd || f.kind == kMarkerSlideLength) {
      markers_->AddMarker(int(s), kMarkerSlideLength, RoundMs(p * msPerUnit_ - previousEnd),
                          f.autoTransition);
      // Lengths are measured from the rounded end, so rounding differences do not add up over many
      // slides.
      previousEnd = RoundMs(p * msPerUnit_);
      accumulated = 0;
      if (i != 0) ++s;
      if (s <= slideCount_)
        markers_->AddMarker(int(s), kMarkerSlideStart, 0, 0);
      else
        break;  // flags after the last slide's end are not stored
    } else if (f.kind == kMarkerSlideStart) {
      markers_->AddMarker(int(s), kMarkerSlideStart, 0, f.autoTransition);
      if (i != 0) ++s;
      accumulated = 0;
    }
  }
}

// Begins at index 1 because flag 0 is the start of slide 1. Slides without an end flag keep a
// length of 0. The total becomes the sum of the rounded lengths, while the unit factors stay as
// they are until SetScale runs.
void DAudioEditorDialog::ComputeSlideDurations() {
  durations_.assign(size_t(slideCount_ + 1), 0.0);
  double previousEnd = 0, total = 0;
  long s = 1;
  for (int i = 1; i < flags_.GetCount() && s <= slideCount_; ++i) {
    const CMarkerFlag& f = *flags_.Get(i);
    if (f.kind != kMarkerSlideEnd && f.kind != kMarkerSlideLength) continue;
    durations_[size_t(s)] = RoundMs(f.position * msPerUnit_ - previousEnd);
    total += durations_[size_t(s)];
    previousEnd = RoundMs(f.position * msPerUnit_);
    ++s;
  }
  totalMs_ = total;
}

void DAudioEditorDialog::LocateCursor(long& slide, long& animation, long& count) {
  // During playback the durations are left as they were when it began to matter, and the cursor is
  // located by them.
  if (!playing_) ComputeSlideDurations();
  const double f = wave_ ? wave_->GetCursorFraction() : cursor_;
  if (f >= 1) {
    slide = slideCount_;
    PPTController* controller = CurrentController();
    animation = count = (controller && slide > 0 ? controller->CountAnimations(slide) : 0) + 1;
    return;
  }
  const double t = f * totalMs_;
  double low = 0, high = 0;
  slide = 0;
  for (long s = 1; s <= slideCount_; ++s) {
    // Within 0.05 ms of a slide's end the cursor counts as being on the next slide: after a slide
    // of 5000 ms, 4999.97 already gives slide 2. If no slide qualifies, all three results are 0.
    if (high + durations_[size_t(s)] > t + 0.05) {
      slide = s;
      low = high;
      high += durations_[size_t(s)];
      break;
    }
    high += durations_[size_t(s)];
  }
  if (slide == 0) {
    animation = count = 0;
    return;
  }
  animation = count = 1;
  // An animation flag exactly at the slide's end belongs to the slide; none
  // after it is counted.
  for (int i = 0; i < flags_.GetCount(); ++i) {
    const CMarkerFlag& flag = *flags_.Get(i);
    if (flag.kind != kMarkerAnimation) continue;
    const double time = flag.position * msPerUnit_;
    if (time > high) break;
    if (time >= low) {
      ++count;
      // Both numbers start at 1 for the state before the first animation. In a slide from 5000 to
      // 8000 ms with animations at 6000 and 7000, a cursor at 6500 gives animation 2 of 3.
      if (time <= t) ++animation;
    }
  }
}

// Counts animations from 1 within the slide and gives up with null as soon as the slide's end flag
// has passed.
CMarkerFlag* DAudioEditorDialog::FindAnimationFlag(long slide, long n) {
  long s = 1, counted = 0;
  for (int i = 1; i < flags_.GetCount(); ++i) {
    CMarkerFlag* f = flags_.Get(i);
    if (f->kind == kMarkerAnimation) {
      ++counted;
      if (s == slide && counted == n) return f;
    } else if (f->kind == kMarkerSlideEnd || f->kind == kMarkerSlideLength) {
      ++s;
      counted = 0;
      if (s > slide) return nullptr;
    }
  }
  return nullptr;
}

double DAudioEditorDialog::GetSlideStartMs() {
  long slide, a, c;
  LocateCursor(slide, a, c);
  if (slide <= 1) return 0;
  long seen = 0;
  for (int i = 0; i < flags_.GetCount(); ++i) {
    const CMarkerFlag& f = *flags_.Get(i);
    if (f.kind >= kMarkerSlideEnd && f.kind <= kMarkerSlideLength && ++seen == slide)
      return f.position * msPerUnit_;
  }
  return 0;
}

double DAudioEditorDialog::GetSlideEndMs() {
  long slide, a, c;
  LocateCursor(slide, a, c);
  // LocateCursor skips this while playing, so the lengths are computed here in either case.
  ComputeSlideDurations();
  double end = 0;
  for (long s = 1; s <= slide && s <= slideCount_; ++s) end += durations_[size_t(s)];
  return end;
}

void DAudioEditorDialog::ArrangeMarkerLabels() {
  const int n = flags_.GetCount();
  if (n == 0) return;
  auto pos = [&](int i) { return flags_.Get(i)->position; };
  // Levels come from this arrangement alone: a flag no longer close to
  // another drops back to 0.
  for (int i = 0; i < n; ++i) flags_.Get(i)->SetLevel(0);
  int i = 1, r = 1;
  double q = pos(0);
  while (i < n) {
    r = 1;
    if (pos(i) - q < kLabelCloseUnits) {
      int j = i + 1;
      while (j < n) {
        ++r;
        if (pos(j) - pos(j - 1) > kLabelCloseUnits) break;
        ++j;
      }
      // The first flag of a close group keeps level 0 and the later ones rise: flags at 100, 101
      // and 102 followed by one at 500 get 0, 1 and 2, and a pair gets 0 and 1.
      const int base = r == 2 ? 2 : 1;
      int level = 3 - base;
      for (int k = j - 1; k > j - r && k >= 0; --k) flags_.Get(k)->SetLevel(level--);
      i = j;
    }
    q = pos(std::min(i, n - 1));
    ++i;
  }
  // A group that reaches the last flag has no gap after it to be counted in r, so its last two
  // levels are set here: 0 and 1 for a pair, otherwise 1 and 2.
  if (n >= 2 && pos(n - 1) - pos(n - 2) < kLabelCloseUnits) {
    flags_.Get(n - 1)->SetLevel(r == 1 ? 1 : 2);
    flags_.Get(n - 2)->SetLevel(r == 1 ? 0 : 1);
  }
}

void DAudioEditorDialog::RescaleMarkers() {
  // Read before SetScale overwrites it, since the ratio needs both scales.
  const double oldMsPerUnit = msPerUnit_;
  SetScale(sound_ ? sound_->GetDurationMs() : totalMs_);
  double start, end;
  GetVisibleRange(start, end);
  flags_.visibleWidth = (end - start) * unitsPerMs_;
  const double ratio = oldMsPerUnit / msPerUnit_;
  for (int i = 0; i < flags_.GetCount(); ++i) {
    CMarkerFlag& f = *flags_.Get(i);
    // Flags that keep their time get a new position: when the sound grows from 50000 to 100000 ms,
    // position 2000 (10000 ms) becomes 1000. The others keep their relative place.
    if (f.keepTime) f.position = RoundMs(ratio * f.position * msPerUnit_) * unitsPerMs_;
  }
  for (int& length : slideLengths_) length = int(length * ratio);
}

void DAudioEditorDialog::OnMarkerDropped() {
  CMarkerFlag* flag = flags_.GetDraggedFlag();
  if (!flag) return;
  // Snapping comes before the comparison, so a drop that snaps back to the old place is not
  // recorded as a move.
  flag->position = UnitsToSnappedUnits(flag->position);
  if (flag->position != flag->savedPosition && recordMove)
    recordMove(*flag, flag->savedPosition, flag->position);
  if (flag->kind == kMarkerSlideEnd && settings_ && settings_->IsModeEnabled(1) && sound_) {
    const int at = flags_.IndexOf(flag);
    for (int i = at + 1; i < flags_.GetCount(); ++i) {
      CMarkerFlag* next = flags_.Get(i);
      if (next->kind != kMarkerSlideEnd) continue;
      const double from = double(int64_t(flag->position)) * msPerUnit_;
      const double to = double(int64_t(next->position)) * msPerUnit_;
      // The moved end is also where the next slide starts, so the stretch up to the following
      // slide end is tested for sound again; flags further on are not affected.
      next->hasAudio = !sound_->IsSilent(from, to, sound_->GetSilence());
      break;
    }
  }
  flag->dragging = false;
}
