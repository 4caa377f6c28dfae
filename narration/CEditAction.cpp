/*
 * Each action carries out one edit through the editor dialog and keeps what it needs to reverse
 * it: old positions, a cut-out copy, or just the time range. Sound actions change the wave file
 * first and the control's view second, and take the first change back when the second fails.
 * CUndoManager moves actions between its two stacks according to the result of Do and Undo, so a
 * false result decides where an action ends up. Markers are rescaled after each change of length.
 */
#include "narration/CEditAction.h"

#include <cmath>
#include <stdexcept>

#include "narration/CMMWaveEditXCtrl.h"
#include "narration/CMarkerFlagList.h"
#include "narration/CWaveFile.h"
#include "narration/DAudioEditorDialog.h"

// Sub-actions are destroyed last first, an order that the vector's own destructor does not
// promise.
CEditAction::~CEditAction() {
  if (!subActions_) return;
  while (!subActions_->empty()) subActions_->pop_back();
}

void CEditAction::AddSubAction(std::unique_ptr<CEditAction> action) {
  if (!subActions_) subActions_ = std::make_unique<std::vector<std::unique_ptr<CEditAction>>>();
  subActions_->push_back(std::move(action));
}

bool CEditActionGroup::Do() {
  const size_t n = SubActionCount();
  // An empty group counts as a failure, so Execute does not record it.
  if (n == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    // The failing action is expected to have cleaned up after itself, so the walk back starts one
    // before it: a failure at index 2 undoes 1, then 0.
    if (GetSubAction(i)->Do()) continue;
    while (i > 0) GetSubAction(--i)->Undo();
    return false;
  }
  return true;
}

bool CEditActionGroup::Undo() {
  const size_t n = SubActionCount();
  if (n == 0) return false;
  for (size_t i = n; i > 0; --i) {
    if (GetSubAction(i - 1)->Undo()) continue;
    // Here i - 1 is the action that failed, and those from i on were already undone. With three
    // actions and a failure at index 1, only action 2 is done again.
    for (size_t j = i; j < n; ++j) GetSubAction(j)->Do();
    return false;
  }
  return true;
}

// ---- markers ----

CMarkerTypeChangeAction::CMarkerTypeChangeAction(DAudioEditorDialog& editor, CMarkerFlag* flag)
    : CEditAction("Marker type change"), editor_(editor), flag_(flag) {}

bool CMarkerTypeChangeAction::Do() {
  if (!flag_) return false;
  // Toggling twice restores the flag, which is why Undo can simply call Do.
  flag_->ToggleAutoTransition();
  editor_.RepaintWave();
  editor_.SetModified(true);
  return true;
}

CMarkerGroupMoveAction::CMarkerGroupMoveAction(DAudioEditorDialog& editor, double startMs, double endMs,
                                               double shiftMs, double gapMs, long slide)
    : CEditAction("Marker group movement"),
      editor_(editor),
      start_(startMs),
      end_(endMs),
      shift_(shiftMs),
      gap_(gapMs),
      slide_(slide) {
  const CMarkerFlagList& flags = editor.Flags();
  for (int i = 0; i < flags.GetCount(); ++i) levels_.push_back(flags.Get(i)->GetLevel());
}

namespace {
bool IsSlideFlag(const CMarkerFlag& f) { return f.kind >= 4 && f.kind <= 6; }
}  // namespace

bool CMarkerGroupMoveAction::Do() {
  try {
    return DoMove();
  } catch (...) {
    return false;
  }
}

bool CMarkerGroupMoveAction::DoMove() {
  CMarkerFlagList& flags = editor_.Flags();
  const double u = editor_.UnitsPerMs();
  const double s = start_ * u, e = end_ * u, d = shift_ * u, g = gap_ * u;
  // Levels are taken afresh on each run, since a redo may start from other levels than the
  // constructor saw.
  levels_.clear();
  for (int i = 0; i < flags.GetCount(); ++i) levels_.push_back(flags.Get(i)->GetLevel());
  int first = 0;
  // With a slide number the start is found by counting slide flags, not by time. If slide 2 is the
  // flag at index 5, a positive shift starts at 6 and leaves that flag in place, while any other
  // shift starts at 5.
  if (slide_ > 0) {
    long seen = 0;
    first = 0;
    for (int i = 0; i < flags.GetCount(); ++i)
      if (IsSlideFlag(*flags.Get(i)) && ++seen == slide_) {
        first = i + (shift_ > 0 ? 1 : 0);
        break;
      }
  }
  const CMarkerFlag* firstSlide = nullptr;
  double stack = s;
  for (int i = first; i < flags.GetCount(); ++i) {
    CMarkerFlag& f = *flags.Get(i);
    if (slide_ <= 0 && f.position < s) continue;
    if (firstMoved_ < 0) firstMoved_ = i;
    if (!firstSlide && IsSlideFlag(f)) firstSlide = &f;
    // One position is saved per moved flag, so saved_[k] belongs to flag firstMoved_ + k. Without
    // a slide number this needs the flags ordered by position, so that none is skipped after the
    // first moved one.
    saved_.push_back(f.position);
    if (d < 0) {
      const bool inside = s <= f.position && f.position <= e;
      // A flag moves left by the shift but never past stack, the place of the last slide flag put
      // down. Take s 100, e 300, d -200, g 50 and slide flags at 150 and 250, then a flag at 400,
      // leaving snapping aside: the first lands on 100, the second on 100 + 50 = 150, and the
      // last, outside the range, on 400 - 200 = 200.
      double p = f.position - std::min(f.position - stack, -d);
      if (p < stack) p = stack;
      if (IsSlideFlag(f) && &f != firstSlide && g > 0 && inside) {
        f.position = editor_.UnitsToSnappedUnits(stack + g);
        stack = f.position;
      } else {
        f.position = editor_.UnitsToSnappedUnits(p);
      }
    } else {
      f.position = editor_.UnitsToSnappedUnits(f.position + d);
    }
  }
  editor_.RepaintWave();
  editor_.SetMarkersChanged(true);
  return true;
}

bool CMarkerGroupMoveAction::Undo() {
  try {
    return UndoMove();
  } catch (...) {
    return false;
  }
}

bool CMarkerGroupMoveAction::UndoMove() {
  CMarkerFlagList& flags = editor_.Flags();
  if (firstMoved_ >= 0) {
    for (int i = firstMoved_, k = 0; i < flags.GetCount(); ++i, ++k) {
      // More flags than saved positions means the list has changed since the move; Undo catches
      // this and returns false.
      if (size_t(k) >= saved_.size()) throw std::out_of_range("invalid vector<T> subscript");
      flags.Get(i)->position = saved_[size_t(k)];
    }
  }
  // DoMove appends to saved_ and sets firstMoved_ only when it is negative, so both must be reset
  // here or a redo would mix old and new entries.
  saved_.clear();
  firstMoved_ = -1;
  editor_.RepaintWave();
  editor_.SetMarkersChanged(true);
  for (int i = 0; i < flags.GetCount() && size_t(i) < levels_.size(); ++i)
    flags.Get(i)->SetLevel(levels_[size_t(i)]);
  return true;
}

CMarkerMoveAction::CMarkerMoveAction(DAudioEditorDialog& editor, CMarkerFlag* flag)
    : CEditAction("Marker movement"), editor_(editor), flag_(flag) {
  // savedPosition is where the drag began, and the flag already stands at its new place. Such an
  // action belongs in CUndoManager::Push: run through Execute, its first swap would carry the flag
  // back.
  if (flag) storedPosition_ = flag->savedPosition;
}

CMarkerMoveAction::CMarkerMoveAction(DAudioEditorDialog& editor, CMarkerFlag* flag, double timeMs)
    : CEditAction("Marker movement"), editor_(editor), flag_(flag), storedTime_(timeMs), msMode_(true) {}

bool CMarkerMoveAction::Do() {
  if (flag_) {
    if (msMode_) {
      // The old place is stored in milliseconds and converted at each call, so it stays right when
      // the scale changes in between. A flag at 2000 ms with 3000 stored ends at 3000 with 2000
      // stored, ready for the next call to swap back.
      const double old = flag_->position;
      flag_->position = storedTime_ * editor_.UnitsPerMs();
      storedTime_ = old * editor_.MsPerUnit();
    } else {
      std::swap(flag_->position, storedPosition_);
    }
  }
  editor_.Invalidate();
  // A null flag also reports success, so it does not make a group fail.
  return true;
}

// ---- sound ----

CDeleteSelectionAction::CDeleteSelectionAction(DAudioEditorDialog& editor, double startMs, double endMs,
                                               bool refreshScroll)
    : CEditAction("Delete selection"),
      editor_(editor),
      start_(startMs),
      end_(endMs),
      refreshScroll_(refreshScroll) {}

bool CDeleteSelectionAction::Do() {
  try {
    return DoDelete();
  } catch (...) {
    return false;
  }
}

bool CDeleteSelectionAction::DoDelete() {
  keptSound_.reset();
  keptView_.reset();
  CWaveFile* sound = editor_.GetSound();
  CMMWaveEditXCtrl* control = editor_.WaveControl();
  if (!sound || !control) return false;
  // Both copies must exist before anything is cut, as Undo has no other source for the removed
  // range.
  keptSound_ = sound->CopyRange(start_, end_);
  keptView_ = control->CopyViewRange(start_, end_);
  if (!keptSound_ || !keptView_) return false;
  if (!sound->DeleteRange(start_, end_)) return false;
  if (!control->DeleteViewRange(start_, end_)) {
    // The view still holds the range, so the sound gets it back and the two keep the same length.
    sound->InsertFrom(*keptSound_, start_, 0, -1);
    return false;
  }
  editor_.SyncControlLength();
  editor_.RescaleMarkers();
  if (refreshScroll_) editor_.RefreshScrollRange();
  return true;
}

bool CDeleteSelectionAction::Undo() {
  try {
    return UndoDelete();
  } catch (...) {
    return false;
  }
}

bool CDeleteSelectionAction::UndoDelete() {
  CWaveFile* sound = editor_.GetSound();
  CMMWaveEditXCtrl* control = editor_.WaveControl();
  if (!sound || !control || !keptSound_ || !keptView_) return false;
  if (!sound->InsertFrom(*keptSound_, start_, 0, -1)) return false;
  if (!control->PasteViewRange(*keptView_, start_)) return false;
  editor_.SyncControlLength();
  editor_.RescaleMarkers();
  // Undo refreshes the scroll range regardless of refreshScroll_, which governs Do alone.
  editor_.RefreshScrollRange();
  // Without the copies a second Undo returns false until Do has made new ones.
  keptSound_.reset();
  keptView_.reset();
  return true;
}

// The action holds clones, which a redo can insert again after the caller's sound and view are
// gone.
CInsertSoundAction::CInsertSoundAction(DAudioEditorDialog& editor, double atMs, const CWaveFile& sound,
                                       const CClip* view, bool refreshScroll)
    : CEditAction("Insert sound"),
      editor_(editor),
      at_(atMs),
      sound_(sound.Clone()),
      view_(view ? view->Clone() : nullptr),
      refreshScroll_(refreshScroll) {}

// Defined here because unique_ptr needs the complete CWaveFile to delete it, and the header only
// declares the class.
CInsertSoundAction::~CInsertSoundAction() = default;

bool CInsertSoundAction::Do() {
  try {
    CWaveFile* sound = editor_.GetSound();
    CMMWaveEditXCtrl* control = editor_.WaveControl();
    if (!sound || !control || !sound_) return false;
    if (!sound->InsertFrom(*sound_, at_, 0, -1)) return false;
    // Without a ready view, one is built from the sound itself.
    const bool viewed = view_ ? control->PasteViewRange(*view_, at_) : control->InsertSoundView(*sound_, at_);
    if (!viewed) {
      sound->DeleteRange(at_, at_ + sound_->GetDurationMs());
      return false;
    }
    editor_.SyncControlLength();
    editor_.RescaleMarkers();
    if (refreshScroll_) editor_.RefreshScrollRange();
    return true;
  } catch (...) {
    return false;
  }
}

bool CInsertSoundAction::Undo() {
  try {
    CWaveFile* sound = editor_.GetSound();
    CMMWaveEditXCtrl* control = editor_.WaveControl();
    if (!sound || !control || !sound_) return false;
    // The span is worked out from the inserted sound: 500 ms put in at 2000 is removed as 2000 to
    // 2500.
    const double end = at_ + sound_->GetDurationMs();
    if (!sound->DeleteRange(at_, end) || !control->DeleteViewRange(at_, end)) return false;
    editor_.SyncControlLength();
    editor_.RescaleMarkers();
    editor_.RefreshScrollRange();
    return true;
  } catch (...) {
    return false;
  }
}

CInsertSilenceAction::CInsertSilenceAction(DAudioEditorDialog& editor, double startMs, double endMs,
                                           bool refreshScroll)
    : CEditAction("Insert silence"),
      editor_(editor),
      start_(startMs),
      end_(endMs),
      refreshScroll_(refreshScroll) {}

bool CInsertSilenceAction::Do() {
  try {
    CWaveFile* sound = editor_.GetSound();
    CMMWaveEditXCtrl* control = editor_.WaveControl();
    // An empty or reversed range is refused before anything changes.
    if (!sound || !control || end_ <= start_) return false;
    if (!sound->InsertSilence(start_, end_ - start_)) return false;
    // The silence is read back from the edited sound, so the view is built from what was really
    // inserted.
    auto inserted = sound->CopyRange(start_, end_);
    if (!inserted || !control->InsertSoundView(*inserted, start_)) {
      sound->DeleteRange(start_, end_);
      return false;
    }
    editor_.SyncControlLength();
    editor_.RescaleMarkers();
    if (refreshScroll_) editor_.RefreshScrollRange();
    return true;
  } catch (...) {
    return false;
  }
}

bool CInsertSilenceAction::Undo() {
  try {
    CWaveFile* sound = editor_.GetSound();
    CMMWaveEditXCtrl* control = editor_.WaveControl();
    if (!sound || !control) return false;
    if (!sound->DeleteRange(start_, end_) || !control->DeleteViewRange(start_, end_)) return false;
    editor_.SyncControlLength();
    editor_.RescaleMarkers();
    editor_.RefreshScrollRange();
    return true;
  } catch (...) {
    return false;
  }
}

// ---- undo manager ----

void CUndoManager::Push(DAudioEditorDialog& editor, std::unique_ptr<CEditAction> action) {
  // The redo entries start from a state that the new action has replaced, so they can no longer be
  // applied.
  redo_.clear();
  editor.SetModified(true);
  undo_.push_back(std::move(action));
}

bool CUndoManager::Execute(DAudioEditorDialog& editor, std::unique_ptr<CEditAction> action) {
  // A failed action returns before Push, which leaves the redo stack intact.
  if (!action || !action->Do()) return false;
  Push(editor, std::move(action));
  return true;
}

void CUndoManager::Undo() {
  if (undo_.empty()) return;
  std::unique_ptr<CEditAction> action = std::move(undo_.back());
  undo_.pop_back();
  // An action that fails to undo goes on neither stack and is destroyed on return.
  if (action->Undo()) redo_.push_back(std::move(action));
}

void CUndoManager::Redo() {
  if (redo_.empty()) return;
  std::unique_ptr<CEditAction> action = std::move(redo_.back());
  redo_.pop_back();
  // Added directly and not through Push, which would clear the remaining redo entries.
  if (action->Do()) undo_.push_back(std::move(action));
}

void CUndoManager::FillHistoryList(std::vector<std::string>& list, bool undo) const {
  const auto& stack = undo ? undo_ : redo_;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) list.push_back((*it)->GetName());
}
