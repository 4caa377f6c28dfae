// Insert recorded sound: the recorder runs in its editor mode over copies of
// the editor's state, and the slides it saved replace their parts of the
// edited sound as one undoable group.
#include <algorithm>
#include <memory>
#include <vector>

#include "narration/CMMWaveEditXCtrl.h"
#include "narration/CWaveFile.h"
#include "narration/DAudioEditorDialog.h"
#include "narration/DRecorderDialog.h"
#include "narration/NarrationFileTable.h"
#include "narration/NarrationMessages.h"

bool DAudioEditorDialog::InsertRecordedSound() {
  if (playing_ || !sound_ || !wave_ || !table_) return false;
  // The recorder starts from the current state: the flags in the marker
  // collection, the sound in the slide files.
  StoreMarkerFlags();
  if (!SplitSoundIntoSlideFiles(nullptr)) {
    NarrationMessage(this, u"Unable to write the narration files of the slides.\nThe recorder cannot start.");
    return false;
  }
  std::unique_ptr<CMarkerCollection> markers = markers_->Clone();
  std::unique_ptr<NarrationFileTable> table = table_->Clone();
  std::vector<double> durations = durations_;
  // The editor's busy and synchronisation timers rest while the recorder runs.
  KillTimer(kTimerBusy);
  KillTimer(kTimerSync);
  std::vector<int> saved;
  {
    // The recorder shares the editor's own configuration (its options may
    // change it); one given to the editor from outside it reads afresh.
    WConfiguration* configuration = ownedConfiguration_ && configuration_ == ownedConfiguration_.get()
                                        ? ownedConfiguration_.get()
                                        : nullptr;
    DRecorderDialog recorder(configuration, this);
    recorder.SetOwner(this);
    recorder.SetStoreFiles(false);
    recorder.SetFileTable(table.get());
    recorder.SetMarkers(markers.get());
    recorder.SetSlideLengths(&durations);
    recorder.SetSoundFormat(sound_->GetChannels(), sound_->GetSampleRate(), sound_->GetBits());
    recorder.DoModal();
    saved = recorder.SavedFlags();
  }
  bool inserted = false;
  std::vector<bool> rerecorded(saved.size(), false);
  for (size_t i = 1; i < saved.size(); ++i) rerecorded[i] = saved[i] != 0;
  if (std::find(rerecorded.begin(), rerecorded.end(), true) != rerecorded.end()) {
    inserted = InsertRecordedSlides(rerecorded, *table, *markers);
    if (!inserted) NarrationMessage(this, u"Unable to insert the recorded sound.");
  }
  SetTimer(kTimerBusy, 10);
  SetTimer(kTimerSync, 250);
  return inserted;
}

bool DAudioEditorDialog::InsertRecordedSlides(const std::vector<bool>& rerecorded,
                                              const NarrationFileTable& recorderTable,
                                              const CMarkerCollection& recorderMarkers) {
  if (playing_ || !sound_ || !wave_) return false;
  ComputeSlideDurations();
  const std::vector<double> durationsBefore = durations_;
  // Nothing of the editor changes unless the whole group ran.
  auto fail = [&] {
    durations_ = durationsBefore;
    return false;
  };
  auto group = std::make_unique<CEditActionGroup>("Insert recorded sound");
  std::vector<std::pair<long, std::u16string>> newPaths;
  CInsertSoundAction* last = nullptr;
  bool deleted = false;
  for (long w = 1; w <= slideCount_ && size_t(w) < rerecorded.size(); ++w) {
    if (!rerecorded[size_t(w)]) continue;
    const std::u16string path = recorderTable.GetAt(int(w));
    newPaths.emplace_back(w, path);
    double start = 0;
    for (long i = 1; i < w; ++i) start += durations_[size_t(i)];
    const double length = durations_[size_t(w)];
    CWaveFile recorded;
    if (!recorded.Create(u"", sound_->GetChannels(), sound_->GetBits(), sound_->GetSampleRate()))
      return fail();
    double newLength = length;
    if (!path.empty()) {
      // A recording in another format would be taken as raw bytes.
      CWaveFile file(path, true);
      if (file.GetError() != 0 || !file.HasSameFormat(recorded) || !recorded.AppendFrom(file, 0, -1))
        return fail();
      newLength = recorded.GetDurationMs();
    } else if (length > 0 && !recorded.InsertSilence(-1, length)) {
      return fail();
    }
    group->AddSubAction(
        std::make_unique<CMarkerGroupMoveAction>(*this, start, start + length, newLength - length, 0, w));
    if (!path.empty()) {
      long n = 0;
      for (int i = 0; i < recorderMarkers.GetCount(int(w)); ++i) {
        const CMarker& m = recorderMarkers.GetMarker(int(w), i);
        if (m.GetKind() != kMarkerAnimation) continue;
        if (CMarkerFlag* flag = FindAnimationFlag(w, ++n))
          group->AddSubAction(std::make_unique<CMarkerMoveAction>(*this, flag, RoundMs(m.GetTime() + start)));
      }
    }
    if (length > 0) {
      group->AddSubAction(std::make_unique<CDeleteSelectionAction>(*this, start, start + length, false));
      deleted = true;
    }
    if (newLength > 0) {
      auto insert = std::make_unique<CInsertSoundAction>(*this, start, recorded, nullptr, false);
      last = insert.get();
      group->AddSubAction(std::move(insert));
    }
    // The slide now lasts as long as what replaced its part.
    durations_[size_t(w)] = newLength;
  }
  if (newPaths.empty()) return false;
  if (last) last->SetRefreshScroll(true);
  // Slides without sound before and after leave nothing to replace.
  if ((last || deleted) && !undo_.Execute(*this, std::move(group))) return fail();
  if (!last && deleted) RefreshScrollRange();
  if (table_)
    for (const auto& [w, path] : newPaths) table_->SetAt(path, int(w));
  GoToSlide(0);
  return true;
}
