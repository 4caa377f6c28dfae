/*
 * Works out how long each slide shows and whether it advances by itself, from two modes and the
 * slide's own values. An enabled mode that covers a slide overrides that slide's values and blocks
 * changes to them. Without an edit in progress, setters change the live fields and the
 * presentation through the controller. BeginEdit copies everything into a buffer that getters and
 * setters then use, and CommitEdits replays the chosen parts through the same setters.
 */
#include "shared/SlideTimingSettings.h"

#include <charconv>
#include <cmath>
#include <string>

#include "shared/PPTController.h"
#include "shared/StringUtil.h"

namespace {

constexpr int kNoAudioTag = 5;  // _QVCNOAUDIO_
constexpr int kTimingTag = 6;   // _QVCSTIMING_

// The leading decimal number of a text, read with a point whatever the
// locale; 0 when there is none.
double LeadingNumber(const std::u16string& text) {
  std::string a;
  for (char16_t c : text) {
    if (c > 0x7F) break;
    a += char(c);
  }
  size_t at = a.find_first_not_of(" \t");
  if (at == std::string::npos) return 0;
  // std::from_chars takes no plus sign, so it is skipped by hand. Parsing stops at the first
  // character that does not fit: "+12.5 s" gives 12.5 and "1,5" gives 1.
  if (a[at] == '+') ++at;
  double v = 0;
  std::from_chars(a.data() + at, a.data() + a.size(), v);
  // std::from_chars also accepts "inf" and "nan", which must not become a slide time.
  return std::isfinite(v) ? v : 0;
}

std::u16string Fixed6(float value) {
  char b[400];
  // std::to_chars writes a point in any locale, which LeadingNumber relies on: 10 becomes
  // "10.000000".
  auto [end, ec] = std::to_chars(b, b + sizeof b, double(value), std::chars_format::fixed, 6);
  if (ec != std::errc()) return u"0.000000";
  return std::u16string(b, end);
}

}  // namespace

// Uncommitted edits are discarded. Without a controller, later mode changes stay in memory only.
void SlideTimingSettings::Detach() {
  controller_ = nullptr;
  if (edits_) {
    edits_->Clear();
    delete edits_;
    edits_ = nullptr;
  }
}

void SlideTimingSettings::LoadDefaults() {
  enabled_[0] = false, autoAdvance_[0] = false, seconds_[0] = 10;
  enabled_[1] = false, autoAdvance_[1] = true, seconds_[1] = 10;
  if (controller_) {
    std::u16string noAudio = controller_->GetPresentationTag(kNoAudioTag);
    if (!noAudio.empty()) enabled_[1] = !EqualsNoCase(noAudio, u"0");
    std::u16string timing = controller_->GetPresentationTag(kTimingTag);
    if (!timing.empty()) {
      // A time under one second, or a text without a number, falls back to 10: "7.5" gives 7.5,
      // "0.5" gives 10.
      double s = LeadingNumber(timing);
      seconds_[1] = s < 1.0 ? 10.0f : float(s);
    }
  }
  loaded_ = true;
}

bool SlideTimingSettings::IsModeEnabled(int mode) {
  if (!ValidMode(mode)) return false;
  EnsureLoaded();
  return edits_ ? edits_->enabled[mode] : enabled_[mode];
}

float SlideTimingSettings::GetModeSeconds(int mode) {
  if (!ValidMode(mode)) return 0;
  EnsureLoaded();
  return edits_ ? edits_->seconds[mode] : seconds_[mode];
}

bool SlideTimingSettings::GetModeAutoAdvance(int mode) {
  if (!ValidMode(mode)) return false;
  EnsureLoaded();
  return edits_ ? edits_->autoAdvance[mode] : autoAdvance_[mode];
}

void SlideTimingSettings::SetModeEnabled(int mode, bool enabled) {
  if (!ValidMode(mode)) return;
  EnsureLoaded();
  if (edits_) {
    edits_->enabled[mode] = enabled;
    return;
  }
  enabled_[mode] = enabled;
  // Only mode 1 has tags in the presentation; mode 0 lives in this object alone.
  if (mode == 1 && controller_) controller_->SetPresentationTag(kNoAudioTag, enabled ? u"1" : u"0");
}

void SlideTimingSettings::SetModeSeconds(int mode, float seconds) {
  if (!ValidMode(mode)) return;
  EnsureLoaded();
  if (edits_) {
    edits_->seconds[mode] = seconds;
    return;
  }
  seconds_[mode] = seconds;
  if (mode == 1 && controller_) controller_->SetPresentationTag(kTimingTag, Fixed6(seconds));
}

bool SlideTimingSettings::HasModeEnabledChanged(int mode) {
  if (!edits_ || !ValidMode(mode)) return false;
  EnsureLoaded();
  return edits_->enabled[mode] != enabled_[mode];
}

// Mode 0 takes slides with smart objects and mode 1 requires that there are none, so the two do
// not overlap and the order in which they are tried does not matter.
bool SlideTimingSettings::CoversSlide(long slide, int mode) {
  if (!controller_) return false;
  if (mode == 0) return controller_->SlideHasSmartObjects(slide);
  if (mode == 1)
    return !controller_->SlideHasNarration(slide) && !controller_->SlideHasAutoPlayMedia(slide) &&
           !controller_->SlideHasSmartObjects(slide);
  return false;
}

bool SlideTimingSettings::IsModeActiveForSlide(long slide, int mode) {
  return IsModeEnabled(mode) && CoversSlide(slide, mode);
}

int SlideTimingSettings::ActiveMode(long slide) {
  for (int mode : {0, 1})
    if (IsModeActiveForSlide(slide, mode)) return mode;
  return -1;
}

// Unlike ActiveMode, this ignores whether the mode is enabled; the Read methods use it to pick the
// value they hand to the controller.
int SlideTimingSettings::CoveringMode(long slide) {
  for (int mode : {0, 1})
    if (CoversSlide(slide, mode)) return mode;
  return -1;
}

SlideTimingEntry* SlideTimingSettings::Entry(long slide) {
  if (!edits_ || slide < 0 || size_t(slide) >= edits_->entries.size()) return nullptr;
  return &edits_->entries[size_t(slide)];
}

// The active mode comes first, then the edit buffer, then the presentation. With mode 1 enabled at
// 7.5 seconds, a slide it covers gives 7.5 whatever its own time is.
float SlideTimingSettings::GetAdvanceTime(long slide) {
  float t;
  if (int mode = ActiveMode(slide); mode >= 0) {
    t = GetModeSeconds(mode);
  } else if (edits_) {
    const SlideTimingEntry* e = Entry(slide);
    t = e ? e->seconds : 0;
  } else {
    t = ReadAdvanceTime(slide);
  }
  return t < 0 || !std::isfinite(t) ? 0 : t;
}

bool SlideTimingSettings::GetAutoAdvance(long slide) {
  if (int mode = ActiveMode(slide); mode >= 0) return GetModeAutoAdvance(mode);
  if (edits_) {
    const SlideTimingEntry* e = Entry(slide);
    return e && e->autoAdvance;
  }
  return ReadAutoAdvance(slide);
}

float SlideTimingSettings::ReadAdvanceTime(long slide) {
  if (!controller_) return 0;
  int mode = CoveringMode(slide);
  return controller_->GetSlideAdvanceTime(slide, mode >= 0 ? GetModeSeconds(mode) : 10.0f);
}

bool SlideTimingSettings::ReadAutoAdvance(long slide) {
  if (!controller_) return false;
  int mode = CoveringMode(slide);
  return controller_->GetSlideAutoAdvance(slide, mode >= 0 ? GetModeAutoAdvance(mode) : true);
}

void SlideTimingSettings::SetAdvanceTime(long slide, float seconds) {
  // Written as a negated comparison so that NaN becomes 0 along with negative times.
  if (!(seconds > 0)) seconds = 0;
  if (ActiveMode(slide) >= 0) return;
  if (!edits_) {
    if (controller_) controller_->SetSlideAdvanceTime(slide, seconds);
    return;
  }
  if (SlideTimingEntry* e = Entry(slide)) {
    // Compared before the assignment. The mark stays set when the old value is put back: 5, then
    // 8, then 5 still counts as changed.
    if (e->seconds != seconds) e->changed = true;
    e->seconds = seconds;
  }
}

void SlideTimingSettings::SetAutoAdvance(long slide, bool autoAdvance) {
  if (ActiveMode(slide) >= 0) return;
  if (!edits_) {
    if (controller_) controller_->SetSlideAutoAdvance(slide, autoAdvance);
    return;
  }
  if (SlideTimingEntry* e = Entry(slide)) {
    if (e->autoAdvance != autoAdvance) e->changed = true;
    e->autoAdvance = autoAdvance;
  }
}

long SlideTimingSettings::BeginEdit() {
  if (edits_) {
    edits_->Clear();
    delete edits_;
    edits_ = nullptr;
  }
  EnsureLoaded();
  long count = controller_ ? controller_->GetSlideCount() : 0;
  if (count < 0) count = 0;
  // The buffer stays local until it is filled: once edits_ is set, the getters below would read
  // its empty entries instead of the presentation. The extra entry lets slide numbers, which start
  // at 1, serve as indexes.
  auto* buffer = new SlideTimingOverrides;
  buffer->entries.resize(size_t(count) + 1);
  for (int mode : {0, 1}) {
    buffer->enabled[mode] = enabled_[mode];
    buffer->autoAdvance[mode] = autoAdvance_[mode];
    buffer->seconds[mode] = seconds_[mode];
  }
  // Computed without the buffer: from the modes and the tags.
  for (long i = 1; i <= count; ++i) {
    SlideTimingEntry& e = buffer->entries[size_t(i)];
    e.autoAdvance = GetAutoAdvance(i);
    e.seconds = GetAdvanceTime(i);
    e.changed = false;
  }
  edits_ = buffer;
  return count;
}

void SlideTimingSettings::CommitEdits(int what) {
  if (!edits_) return;
  SlideTimingOverrides* buffer = edits_;
  // Taking the buffer away makes the setters below write to the live fields and the controller
  // instead of back into it.
  edits_ = nullptr;
  // Modes go first because SetAutoAdvance and SetAdvanceTime skip slides that a live mode governs;
  // without kCommitModes the earlier modes decide that.
  if (what & kCommitModes) {
    for (int mode : {0, 1}) {
      SetModeEnabled(mode, buffer->enabled[mode]);
      autoAdvance_[mode] = buffer->autoAdvance[mode];
      SetModeSeconds(mode, buffer->seconds[mode]);
    }
  }
  if (what & (kCommitAutoAdvance | kCommitTimes)) {
    long count = controller_ ? controller_->GetSlideCount() : 0;
    // The slide count may have changed since BeginEdit, so both the current count and the buffer's
    // size limit the loop.
    for (long i = 1; i <= count && size_t(i) < buffer->entries.size(); ++i) {
      const SlideTimingEntry& e = buffer->entries[size_t(i)];
      if (!e.changed) continue;
      if (what & kCommitAutoAdvance) SetAutoAdvance(i, e.autoAdvance);
      if (what & kCommitTimes) SetAdvanceTime(i, e.seconds);
    }
  }
  // The edit goes on after a commit, with the changed marks as they were, so a second commit
  // writes those slides again.
  edits_ = buffer;
}
