// The audio editor's playback, zoom, scrolling, status line, keys and the
// close question.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "narration/CDuplexSoundEngine.h"
#include "narration/CMMWaveEditXCtrl.h"
#include "narration/CWaveFile.h"
#include "narration/DAudioEditorDialog.h"
#include "narration/NarrationMessages.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiTypes.h"
#include "shared/AppHelpers.h"
#include "shared/PPTController.h"

namespace ui = platform::ui;

namespace {
// Playback is driven by timers: OnPlay starts the engine, OnPlaybackTimer moves the cursor and the
// view along, and OnBusyTimer restores the idle state once the engine has finished, which OnStop
// does at once. Scrolling and zooming set the scroll bar and the wave control together, since each
// holds its own position. UpdateStatusText writes the status line and also brings the slide show
// to the cursor's slide and animation step. The enabled_ list remembers which commands are
// switched off meanwhile.
constexpr int kKeyPause = 0x13, kKeySpace = 0x20, kKeyDelete = 0x2E, kKeyAdd = 0x6B, kKeySubtract = 0x6D,
              kKeyF1 = 0x70;
}

std::string DAudioEditorDialog::FormatStatusTime(double ms) {
  // Negative times and NaN both show as zero.
  if (!(ms > 0)) ms = 0;
  // Rounding to whole milliseconds comes before the division, so 59999.6 ms gives 01:00:00 and not
  // a count of 60 seconds. The last field is cut, not rounded: 61234 ms gives 01:01:23.
  const int64_t minutes = int64_t(std::floor(ms + 0.5)) / 60000;
  const double rest = ms - double(minutes) * 60000;
  const int64_t seconds = int64_t(std::floor(rest + 0.5)) / 1000;
  const int64_t hundredths = int64_t(std::floor(rest - double(seconds) * 1000 + 0.5)) / 10;
  char text[48];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned(minutes), unsigned(seconds),
                unsigned(hundredths));
  return text;
}

std::string DAudioEditorDialog::FormatSizeText(int64_t bytes) {
  const double kb = double(bytes) / 1024;
  char text[48];
  if (kb < 1024)
    std::snprintf(text, sizeof text, "Size=%.3fKB", kb);
  else
    std::snprintf(text, sizeof text, "Size=%.3fMB", kb / 1024);
  return text;
}

void DAudioEditorDialog::UpdateFormatText() {
  if (!sound_) return;
  char text[96];
  std::snprintf(text, sizeof text, "%u Hz, %u bits, %s", unsigned(sound_->GetSampleRate()),
                unsigned(sound_->GetBits()), sound_->GetChannels() == 1 ? "Mono" : "Stereo");
  panes_[2] = text;
  // The status line keeps showing this size until the next call here, even if the sound's length
  // changes in between.
  formatDataSize_ = sound_->GetDataLength();
  PushStatusPanes();
}

void DAudioEditorDialog::SyncPowerPointAnimation() {
  if (!initialised_ || !syncEnabled_ || !controller_) return;
  // Cleared during the calls to the show, so that a nested call returns at once.
  syncEnabled_ = false;
  const int step = controller_->GetShowStep();
  if (controller_->GetShowPosition() == lastShownSlide_ && showAnimation_ > 0 &&
      showAnimation_ <= showAnimationCount_ && step > 0 && step != showAnimation_) {
    // One call moves the show by a single command towards the cursor's step, so a larger distance
    // needs repeated calls. With the show at step 2 and the cursor at 4, this call asks for one
    // ShowNext.
    if (step < showAnimation_)
      controller_->ShowNext();
    else
      controller_->ShowPrevious();
  }
  syncEnabled_ = true;
}

void DAudioEditorDialog::ShowSlideInPowerPoint(long slide) {
  if (!initialised_ || insideComboChange_ || slide <= 0 || !controller_) return;
  syncEnabled_ = false;
  controller_->GotoShowSlide(slide, -1);
  // The position is read back instead of taken from the argument. If the show did not reach the
  // slide, UpdateStatusText sees the difference and asks again.
  lastShownSlide_ = controller_->GetShowPosition();
  // Taking over the show's own step makes both sides equal, so the next synchronisation does not
  // step away from it.
  showAnimation_ = showAnimationCount_ = controller_->GetShowStep();
  syncEnabled_ = true;
}

void DAudioEditorDialog::UpdateStatusText() {
  long slide = 0, animation = 0, count = 0;
  LocateCursor(slide, animation, count);
  // This must run before the two assignments below, because ShowSlideInPowerPoint overwrites both
  // values with the show's step.
  if (slide != lastShownSlide_) ShowSlideInPowerPoint(slide);
  showAnimation_ = animation;
  showAnimationCount_ = count;
  SyncPowerPointAnimation();
  std::string name;
  if (controller_) {
    const std::u16string full = controller_->GetPresentationPathNoExt();
    const size_t cut = full.find_last_of(u"/\\");
    // The pane text is plain ASCII, so each UTF-16 unit outside it becomes a question mark.
    for (char16_t c : cut == std::u16string::npos ? full : full.substr(cut + 1))
      name.push_back(c < 0x80 ? char(c) : '?');
  }
  char text[512];
  std::snprintf(text, sizeof text, "%s Presentation, Slide %u/%u, Anim %u/%u", name.c_str(), unsigned(slide),
                unsigned(slideCount_), unsigned(animation), unsigned(count));
  panes_[0] = text;
  double position = 0;
  if (playing_ && engine_)
    position = engine_->GetProgress() * totalMs_;
  else if (wave_)
    position = double(wave_->GetCursorMs());
  // A negative formatDataSize_ means that UpdateFormatText has not run yet; the sound is then
  // asked directly.
  const int64_t size = formatDataSize_ >= 0 ? formatDataSize_ : sound_ ? sound_->GetDataLength() : 0;
  panes_[1] = FormatStatusTime(position) + " / " + FormatStatusTime(std::floor(totalMs_ + 0.5)) + ", " +
              FormatSizeText(size);
  PushStatusPanes();
}

void DAudioEditorDialog::SetPlaybackTimer(bool on) {
  playbackTimer_ = on;
  // The flag is kept without a window too, so OnPlaybackTimer also works when it is called
  // directly.
  if (!IsCreated()) return;
  if (on)
    SetTimer(kTimerPlayback, 10);
  else
    KillTimer(kTimerPlayback);
}

void DAudioEditorDialog::EnableCommand(unsigned id, bool on) {
  for (auto& e : enabled_)
    if (e.first == id) {
      e.second = on;
      return;
    }
  enabled_.emplace_back(id, on);
}

bool DAudioEditorDialog::IsCommandEnabled(unsigned id) const {
  // Outside playback the undo manager alone decides. The entries OnPlay sets to false for these
  // two commands count only while playing, which is why EnableAfterPlayback need not restore them.
  if (id == kCmdUndo && !playing_) return undo_.CanUndo();
  if (id == kCmdRedo && !playing_) return undo_.CanRedo();
  for (const auto& e : enabled_)
    if (e.first == id) return e.second;
  // A command without an entry counts as enabled, except paste, which needs a clip.
  return id != kCmdPaste || clipSound_;
}

void DAudioEditorDialog::OnPlay() {
  if (playing_ || !sound_ || !wave_) return;
  for (unsigned id : {kCmdInsertRecorded, kCmdPlay, kCmdCut, kCmdCopy, kCmdPaste, kCmdDelete, kCmdMagnify,
                      kCmdUndo, kCmdRedo})
    EnableCommand(id, false);
  if (engine_ && engine_->IsBusy()) engine_->StopPlay();
  double start, end;
  hadSelection_ = wave_->GetSelection(start, end);
  const double length = sound_->GetDurationMs();
  // The fractions become playing time: 0.25 to 0.75 of 8000 ms gives 4000 ms, and the playback
  // timer stops that long from now.
  const int64_t span = int64_t(std::llround((end - start) * length));
  stopTime_ = ui::NowMs() + span;
  // With the cursor at the end there is nothing to play, so the engine is not started. The playing
  // state is still set, and the timers then end it in the usual way.
  if (span == 0 && double(wave_->GetCursorMs()) >= length) {
    SetPlaybackTimer(true);
    playing_ = true;
    UpdateCommandUI();
    return;
  }
  if (!engine_) engine_ = std::make_unique<CDuplexSoundEngine>();
  if (engine_->Play(sound_, start, end)) {
    SetPlaybackTimer(true);
    playing_ = true;
    UpdateCommandUI();
  } else {
    engine_->StopPlay();
    playing_ = false;
    EnableAfterPlayback();
  }
}

void DAudioEditorDialog::EnableAfterPlayback() {
  for (unsigned id : {kCmdInsertRecorded, kCmdPlay, kCmdCut, kCmdCopy, kCmdDelete, kCmdMagnify})
    EnableCommand(id, true);
  EnableCommand(kCmdPaste, clipSound_ != nullptr);
  UpdateCommandUI();
}

void DAudioEditorDialog::OnStop() {
  // When the engine has already finished by itself, the clean-up is left to OnBusyTimer.
  if (!engine_ || !engine_->IsBusy()) return;
  SetPlaybackTimer(false);
  if (wave_) wave_->SetFollow(false);
  engine_->StopPlay();
  playing_ = false;
  paused_ = false;
  EnableAfterPlayback();
}

void DAudioEditorDialog::OnPause() {
  // Resuming relies on the engine still reporting busy while it is paused.
  if (!engine_ || !engine_->IsBusy()) return;
  paused_ = !paused_;
  if (paused_)
    engine_->Pause();
  else
    engine_->Restart();
}

void DAudioEditorDialog::OnBusyTimer() {
  if (engine_ && engine_->IsBusy()) return;
  double start = 0, end = 0;
  const bool selected = wave_ && wave_->GetSelection(start, end);
  const bool emptyRange = !wave_ || (!selected && end - start <= 0);
  // While idle, this timer only keeps the delete command in step with the selection.
  if (!playing_) {
    EnableCommand(kCmdDelete, !emptyRange);
    return;
  }
  if (wave_) wave_->SetFollow(false);
  EnableAfterPlayback();
  // After playing with an empty range the view returns to the start; a selection leaves it where
  // it is.
  if (emptyRange && wave_) {
    scrollBar_.SetPos(0);
    wave_->SetScroll(0, false);
    RefreshMarkerFlags();
  }
  SetPlaybackTimer(false);
  playing_ = false;
  paused_ = false;
  // EnableAfterPlayback updated the bars while playing_ was still true, so undo and redo need this
  // second update.
  UpdateCommandUI();
  RepaintWave();
}

void DAudioEditorDialog::OnPlaybackTimer() {
  if (!playbackTimer_ || !wave_) return;
  double start, end;
  wave_->GetSelection(start, end);
  if (ui::NowMs() < stopTime_) {
    // Progress is capped at the end of the range, so the cursor cannot run past the selection.
    const double f = std::min(engine_ ? engine_->GetProgress() : end, end);
    wave_->SetCursorFraction(f);
    FollowPlayback(f);
    waveRefresh_ = true;
  } else {
    // The time is up, so the cursor is put exactly on the end. playing_ stays true until
    // OnBusyTimer finds the engine idle.
    wave_->SetCursorFraction(end);
    SetPlaybackTimer(false);
  }
  UpdateStatusText();
}

void DAudioEditorDialog::FollowPlayback(double fraction) {
  if (!wave_ || !sound_) return;
  double first, last, lo, hi;
  wave_->GetVisibleRange(first, last);
  const int64_t centre = int64_t(first) + (int64_t(last) - int64_t(first)) / 2;
  const double length = sound_->GetDurationMs();
  const double t = std::round(fraction * length);
  scrollBar_.GetRange(lo, hi);
  const double p = scrollBar_.GetPos();
  // The view moves only once the cursor has passed its centre. With 0 to 2000 ms visible of 10000,
  // a cursor at 1500 and a bar range of 0 to 100, the bar advances by 5.
  if (t > double(centre) && p < hi && length > 0) {
    double next = p + std::round((t - double(centre)) / length * (hi - lo));
    if (next > 0) {
      const bool clamped = next > hi;
      next = std::min(next, hi);
      scrollBar_.SetPos(next);
      wave_->SetScroll(next, true);
      // At the end of the bar the view can go no further, so following is switched off.
      wave_->SetFollow(!clamped);
      return;
    }
  }
  wave_->SetFollow(false);
}

void DAudioEditorDialog::ScrollToCursor(double fraction) {
  if (!wave_ || !(fraction >= 0 && fraction <= 1)) return;
  double lo, hi, first, last;
  wave_->GetScrollRange(lo, hi);
  scrollBar_.SetRange(lo, hi, false);
  wave_->GetVisibleRange(first, last);
  const int64_t w = int64_t(last - first);
  const double total = totalMs_;
  double position = 0;
  // Puts the cursor in the middle of the view. For 10000 ms with 2000 visible, a bar range of 0 to
  // 80 and fraction 0.5, this gives (5000 - 1000) * 80 / 8000 = 40. When the whole sound is
  // visible the divisor would be zero, and the position stays 0.
  if (total - double(w) != 0)
    position = (std::round(fraction * total) - double(w / 2)) * (hi - lo) / (total - double(w));
  position = std::round(std::clamp(position, 0.0, std::max(0.0, scrollBar_.GetUpperLimit())));
  wave_->SetScroll(position, true);
  scrollBar_.SetPos(position);
}

void DAudioEditorDialog::RecomputeScrollLayout() {
  if (!wave_) return;
  double lo, hi;
  wave_->GetScrollRange(lo, hi);
  scrollBar_.SetRange(lo, hi, false);
  // A new range may no longer contain the old position, so it is clamped before the view takes it
  // over.
  scrollBar_.SetPos(lo == hi ? lo : std::clamp(scrollBar_.GetPos(), lo, hi), false);
  RefreshMarkerFlags();
  wave_->SetScroll(std::round(scrollBar_.GetPos()), true);
}

void DAudioEditorDialog::OnZoomIn() {
  if (!wave_) return;
  const int answer = wave_->ZoomIn();
  // An answer of 2 skips the view update and any answer but 0 disables further zooming in, so 1
  // does both.
  if (answer != 2) {
    double first, last;
    wave_->GetVisibleRange(first, last);
    // The width is in flag units: 3000 ms visible of 60000 make 500. It is set before
    // RecomputeScrollLayout, which refreshes the flags.
    flags_.visibleWidth = (last - first) * unitsPerMs_;
    RecomputeScrollLayout();
    double start, end;
    wave_->GetSelection(start, end);
    ScrollToCursor(start);
    EnableCommand(kCmdZoomOut, true);
  }
  if (answer != 0) {
    EnableCommand(kCmdZoomIn, false);
    EnableCommand(kCmdZoomOut, true);
  }
}

void DAudioEditorDialog::OnZoomOut() {
  if (!wave_) return;
  const int answer = wave_->ZoomOut();
  // The answers are handled as in OnZoomIn, with the two commands exchanged.
  if (answer != 2) {
    double first, last;
    wave_->GetVisibleRange(first, last);
    flags_.visibleWidth = (last - first) * unitsPerMs_;
    RecomputeScrollLayout();
    double start, end;
    wave_->GetSelection(start, end);
    ScrollToCursor(start);
    EnableCommand(kCmdZoomIn, true);
  }
  if (answer != 0) {
    EnableCommand(kCmdZoomOut, false);
    EnableCommand(kCmdZoomIn, true);
  }
}

void DAudioEditorDialog::OnDeleteCommand() {
  if (playing_ || !wave_) return;
  double s, e;
  // Only Yes deletes; No and Cancel both leave the selection alone. OnCut deletes without this
  // question.
  if (wave_->GetSelection(s, e) &&
      NarrationMessage(IsCreated() ? this : nullptr,
                       u"Are you sure that you want to delete current selection?",
                       ui::kMbYesNoCancel | ui::kMbIconQuestion) == ui::kIdYes)
    DeleteSelectionNow();
}

void DAudioEditorDialog::GoToSlide(long slide) {
  if (!wave_) return;
  ComputeSlideDurations();
  double target = 0;
  // A slide begins at the end flag of the one before, so slide 3 looks for the second slide-end
  // flag; at position 4200 the cursor goes to 0.42. Slide 1, or a slide with too few flags before
  // it, goes to the start.
  if (slide >= 2) {
    long seen = 0;
    for (int i = 0; i < flags_.GetCount(); ++i)
      if (flags_.Get(i)->kind == kMarkerSlideEnd && ++seen == slide - 1) {
        target = flags_.Get(i)->position;
        break;
      }
  }
  wave_->SetCursorFraction(target * 0.0001);
  double start, end;
  wave_->GetSelection(start, end);
  ScrollToCursor(start);
  UpdateStatusText();
  if (initialised_ && controller_) {
    // The show is sent to the requested slide itself, whatever slide UpdateStatusText located at
    // the boundary.
    controller_->GotoShowSlide(slide, -1);
    lastShownSlide_ = controller_->GetShowPosition();
    showAnimation_ = showAnimationCount_ = controller_->GetShowStep();
  }
}

bool DAudioEditorDialog::HandleKey(int key, bool ctrl) {
  // Keys with Ctrl never reach the plain keys below, so Ctrl+Space does not start playback. A
  // listed key counts as handled even when its command does nothing, as copying does during
  // playback.
  if (ctrl) {
    switch (key) {
      case 'Y':
        OnRedo();
        return true;
      case 'Z':
        OnUndo();
        return true;
      case 'C':
        OnCopy();
        return true;
      case 'S':
        SavePresentation();
        return true;
      case 'V':
        OnPaste();
        return true;
      case 'X':
        OnCut();
        return true;
      default:
        return false;
    }
  }
  switch (key) {
    case kKeyPause:
      OnPause();
      return true;
    case kKeySpace:
      if (playing_)
        OnStop();
      else
        OnPlay();
      return true;
    case kKeyDelete:
      OnDeleteCommand();
      return true;
    case kKeyAdd:
      OnZoomIn();
      return true;
    case kKeySubtract:
      OnZoomOut();
      return true;
    case kKeyF1:
      if (!playing_) OpenHelpTopicByIndex(1);
      return true;
    default:
      return false;
  }
}

bool DAudioEditorDialog::ConfirmClose() {
  if (engine_ && engine_->IsBusy()) OnStop();
  // Once closing has been agreed, later calls do not ask again.
  if (closing_) return true;
  if (modified_) {
    const uint32_t answer = NarrationMessage(IsCreated() ? this : nullptr, u"Do you want to apply changes?",
                                             ui::kMbYesNoCancel | ui::kMbIconQuestion);
    // Cancel keeps the window open, while No goes on to close without applying the changes.
    if (answer == ui::kIdCancel) return false;
    // Changes that could not be applied keep the window open.
    if (answer == ui::kIdYes && !ApplyChanges()) return false;
  }
  // Set only after every refusal has returned, so a close that was turned down asks again next
  // time.
  closing_ = true;
  return true;
}
