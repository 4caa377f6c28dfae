// The audio editor's editing commands, built from undoable actions.
#include <algorithm>
#include <cmath>

#include "narration/CDuplexSoundEngine.h"
#include "narration/CMMWaveEditXCtrl.h"
#include "narration/CWaveFile.h"
#include "narration/DAudioEditorDialog.h"
#include "narration/NarrationFileTable.h"
#include "shared/PPTController.h"

namespace {
// Turns the current selection or cursor into one group of undoable actions per command and has the
// undo manager run it, so a single undo takes the whole command back. The wave control gives the
// selection as fractions of the sound, which totalMs_ turns into milliseconds. Where a group moves
// markers, that action comes first, before the sound is cut or filled. Copying, cutting, deleting,
// pasting and inserting silence do nothing until SetUpEditing has built the wave control.
constexpr double kKeptSlideMs = 500;
}

void DAudioEditorDialog::TakeSound(std::unique_ptr<CWaveFile> sound) {
  // Replacing ownedSound_ destroys the sound held before, so sound_ is pointed at the new one at
  // once. A sound passed to SetSound stays with its caller.
  ownedSound_ = std::move(sound);
  sound_ = ownedSound_.get();
}

void DAudioEditorDialog::SetCursorFraction(double f) {
  cursor_ = f;
  if (wave_) wave_->SetCursorFraction(f);
}

void DAudioEditorDialog::SetSlideDuration(long slide, double ms) {
  if (slide >= 0 && size_t(slide) < durations_.size()) durations_[size_t(slide)] = ms;
}

void DAudioEditorDialog::SetUpEditing(int clientWidth) {
  if (!sound_) return;
  wave_ = std::make_unique<CMMWaveEditXCtrl>();
  wave_->SetClientWidth(clientWidth);
  wave_->SetConfiguration(configuration_);
  wave_->SetFlags(&flags_);
  wave_->SetSound(*sound_, true);
  // A dropped flag is recorded for undo as the move it already made.
  recordMove = [this](CMarkerFlag& flag, double, double) {
    undo_.Push(*this, std::make_unique<CMarkerMoveAction>(*this, &flag));
  };
  // Flag positions are ten-thousandths of the whole sound, so the scale must follow the new length
  // before the flags are refreshed.
  SetScale(sound_->GetDurationMs());
  flagsBuilt_ = false;
  RefreshMarkerFlags();
  ArrangeMarkerLabels();
  double lo, hi;
  wave_->GetScrollRange(lo, hi);
  scrollBar_.SetRange(lo, hi, false);
  scrollBar_.SetPos(lo, false);
  wave_->SetScroll(lo, false);
}

void DAudioEditorDialog::RepaintWave() {
  if (wave_) wave_->Repaint();
}

void DAudioEditorDialog::SyncControlLength() {
  if (wave_ && sound_) wave_->SetDurationMs(sound_->GetDurationMs());
}

void DAudioEditorDialog::RefreshScrollRange() {
  if (!wave_ || !sound_) return;
  wave_->ReloadPeaks();
  wave_->SetDurationMs(sound_->GetDurationMs());
  double lo, hi, nlo, nhi;
  scrollBar_.GetRange(lo, hi);
  const double p = scrollBar_.GetPos();
  wave_->GetScrollRange(nlo, nhi);
  // The thumb keeps its relative place: 25 in a range of 0 to 100 becomes 50 in a range of 0 to
  // 200. An empty old range would divide by zero, so it gives the new start.
  const double np = hi > lo ? nlo + (p - lo) / (hi - lo) * (nhi - nlo) : nlo;
  scrollBar_.SetRange(nlo, nhi, false);
  scrollBar_.SetPos(np, true);
  wave_->SetScroll(std::round(np), true);
}

void DAudioEditorDialog::OnCopy() {
  if (playing_ || !wave_ || !sound_) return;
  double start, end;
  if (!wave_->GetSelection(start, end)) return;
  clipSound_.reset();
  clipView_.reset();
  clipSound_ = sound_->CopyRange(start * totalMs_, end * totalMs_);
  clipView_ = wave_->CopyViewRange(start * totalMs_, end * totalMs_);
  clipFromCut_ = false;
}

void DAudioEditorDialog::DeleteSelectionNow() {
  if (playing_ || !wave_ || !sound_) return;
  double start, end;
  if (!wave_->GetSelection(start, end)) return;
  const double s = RoundMs(start * totalMs_), e = RoundMs(end * totalMs_);
  const double length = RoundMs(e - s);
  const int n = flags_.CountSlideFlags(s, e);
  // The n slide flags in the selection bound n - 1 whole slides, and each keeps 500 ms. With three
  // flags in 3000 ms, kept is 1000, so the markers move back by 2000 while 3000 ms are cut and
  // 1000 ms of silence go in.
  const int k = n >= 2 ? n - 1 : 0;
  const double kept = RoundMs(k * kKeptSlideMs);
  const double shift = RoundMs(std::max(length - kept, 0.0));
  auto group = std::make_unique<CEditActionGroup>("Delete selection");
  group->AddSubAction(std::make_unique<CMarkerGroupMoveAction>(*this, s, e, -shift, kKeptSlideMs, 0));
  // The last argument is true only for the group's final change to the sound, here and in the
  // other commands.
  group->AddSubAction(std::make_unique<CDeleteSelectionAction>(*this, s, e, kept == 0));
  if (kept > 0) group->AddSubAction(std::make_unique<CInsertSilenceAction>(*this, s, s + kept, true));
  if (undo_.Execute(*this, std::move(group))) ArrangeMarkerLabels();
  wave_->ClearSelection();
}

void DAudioEditorDialog::OnCut() {
  if (playing_ || !wave_) return;
  double start, end;
  if (!wave_->GetSelection(start, end)) return;
  OnCopy();
  DeleteSelectionNow();
  // Set last, because OnCopy clears it.
  clipFromCut_ = true;
}

void DAudioEditorDialog::OnPaste() {
  if (playing_ || !wave_ || !sound_ || !clipSound_) return;
  double start, end;
  const bool selected = wave_->GetSelection(start, end);
  start *= totalMs_;
  end = selected ? end * totalMs_ : sound_->GetDurationMs();
  const double clip = clipSound_->GetDurationMs();
  auto group = std::make_unique<CEditActionGroup>("Paste selection");
  double extra = 0;
  if (selected) {
    double r = clip - (end - start);
    // A clip shorter than the selection must still leave 500 ms per enclosed slide. Pasting 1000
    // ms over 5000 ms with three slide flags gives r = -4000, then -3000 with the 1000 ms kept:
    // clip and silence together fill 2000 ms.
    if (r < 0) {
      const int n = flags_.CountSlideFlags(start, end);
      const double kept = std::max(n - 1, 0) * kKeptSlideMs;
      if (kept > 0) {
        r += kept;
        extra = kept;
      }
    }
    group->AddSubAction(std::make_unique<CMarkerGroupMoveAction>(*this, start, end, r, kKeptSlideMs, 0));
    group->AddSubAction(std::make_unique<CDeleteSelectionAction>(*this, start, end, false));
  } else {
    group->AddSubAction(std::make_unique<CMarkerGroupMoveAction>(*this, start, end, clip, 0, 0));
  }
  group->AddSubAction(
      std::make_unique<CInsertSoundAction>(*this, start, *clipSound_, clipView_.get(), extra == 0));
  // The kept silence follows the pasted sound, where the selection now ends.
  if (extra > 0)
    group->AddSubAction(
        std::make_unique<CInsertSilenceAction>(*this, start + clip, start + clip + extra, true));
  if (undo_.Execute(*this, std::move(group))) ArrangeMarkerLabels();
}

bool DAudioEditorDialog::InsertSilence(double seconds, bool overwrite, SilencePlace place) {
  if (playing_ || !wave_ || !sound_) return false;
  const double a = seconds * 1000;
  // Written as a negation so that a NaN is refused too.
  if (!(a > 0)) return false;
  double at = 0;
  long slide = 0;
  switch (place) {
    case SilencePlace::SlideStart: {
      at = GetSlideStartMs();
      long s, n, c;
      LocateCursor(s, n, c);
      slide = controller_ ? controller_->GetShowPosition() : s;
      if (slide < 0) slide = s;
      break;
    }
    case SilencePlace::SlideEnd:
      at = GetSlideEndMs();
      break;
    case SilencePlace::Cursor:
      at = double(wave_->GetCursorMs());
      break;
  }
  auto group = std::make_unique<CEditActionGroup>("Insert silence");
  // Overwriting removes as much sound as the silence brings, so the markers stay put. Otherwise
  // they move: 2 seconds at 5000 ms shift them by 2000.
  if (overwrite)
    group->AddSubAction(std::make_unique<CDeleteSelectionAction>(*this, at, at + a, false));
  else
    group->AddSubAction(std::make_unique<CMarkerGroupMoveAction>(*this, at, at + a, a, 0, slide));
  group->AddSubAction(std::make_unique<CInsertSilenceAction>(*this, at, at + a, true));
  const bool ok = undo_.Execute(*this, std::move(group));
  RepaintWave();
  return ok;
}

void DAudioEditorDialog::OnAutoTransition(CMarkerFlag* flag) {
  undo_.Execute(*this, std::make_unique<CMarkerTypeChangeAction>(*this, flag));
}

void DAudioEditorDialog::OnUndo() {
  if (playing_) return;
  undo_.Undo();
  RepaintWave();
}

void DAudioEditorDialog::OnRedo() {
  if (playing_) return;
  undo_.Redo();
  ArrangeMarkerLabels();
  RepaintWave();
}
