// The audio editor's way back to the presentation: the edited sound split
// into per-slide files under their standard names, timings and narration
// settings written to the slides, the sound rebuilt from the files; saving
// the presentation and exporting the narration.
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "narration/CClipFile.h"
#include "narration/CMMWaveEditXCtrl.h"
#include "narration/CWaveFile.h"
#include "narration/DAudioEditorDialog.h"
#include "narration/NarrationFileTable.h"
#include "narration/NarrationMessages.h"
#include "narration/NarrationRun.h"
#include "narration/WConfiguration.h"
#include "platform/base/AsciiCase.h"
#include "shared/DAudioProgressDialog.h"
#include "shared/FilePickers.h"
#include "shared/FileUtil.h"
#include "platform/ui/MessageBox.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"

using platform::base::EqualsNoCase;

namespace {

std::u16string NewWorkFile(const char16_t* stem) {
  return MakeUniqueWorkFilePath(std::u16string(stem) + u".wav");
}

}  // namespace

// Places the file in an assets folder beside the presentation: for a path ending in "talk", slide
// 7 gives "talk_assets" and in it "talk_007.wav". Numbers above 999 simply grow longer. Without a
// controller the result is empty, which MoveSlideFileToStandardName takes as a sign to leave the
// file where it is.
std::u16string DAudioEditorDialog::GetStandardSlideFileName(long slide) {
  if (!controller_) return u"";
  const std::u16string noExt = controller_->GetPresentationPathNoExt();
  const size_t cut = noExt.find_last_of(u"/\\");
  const std::u16string name = cut == std::u16string::npos ? noExt : noExt.substr(cut + 1);
  char number[16];
  std::snprintf(number, sizeof number, "_%03ld.wav", slide);
  std::u16string tail;
  for (const char* p = number; *p; ++p) tail.push_back(char16_t(*p));
  return CombinePath(noExt + u"_assets", name + tail);
}

// True just for files directly in the work folder, not in folders below it. The split uses this to
// decide which old files it may delete, so a file the user keeps elsewhere is left alone.
bool DAudioEditorDialog::IsInWorkFolder(const std::u16string& path) {
  if (path.empty()) return false;
  const std::string folder = NativePath(GetWorkFolder());
  const std::string file = NativePath(path);
  const size_t cut = file.find_last_of('/');
  return cut != std::string::npos && SamePath(file.substr(0, cut), folder);
}

// A file is in use when it is the background audio, when a slide in the table names it, or when
// the clip registry holds it. All three have to be asked before a file is deleted or its name is
// taken over.
bool DAudioEditorDialog::IsFileReferenced(const std::u16string& path) {
  if (path.empty()) return false;
  if (controller_) {
    const std::u16string background = controller_->GetBackgroundAudioPath();
    if (!background.empty() && SamePath(background, path)) return true;
  }
  if (table_)
    for (int i = 0; i < table_->GetCount(); ++i)
      if (!table_->GetAt(i).empty() && SamePath(table_->GetAt(i), path)) return true;
  return CClipFileRegistry::GetRegistry().Contains(NativePath(path));
}

// Updates the registry entry and every table slot holding exactly this path together with the
// move, so that clips and slides sharing the file find it under its new name.
void DAudioEditorDialog::RenameReferencedFile(const std::u16string& from, const std::u16string& to) {
  if (CClipFile* file = CClipFileRegistry::GetRegistry().Find(NativePath(from))) file->Rename(NativePath(to));
  MoveFileTo(from, to, true);
  if (table_)
    for (int i = 0; i < table_->GetCount(); ++i)
      if (table_->GetAt(i) == from) table_->SetAt(to, i);
}

void DAudioEditorDialog::MoveSlideFileToStandardName(long slide) {
  if (!table_) return;
  const std::u16string current = table_->GetAt(int(slide));
  const std::u16string standard = GetStandardSlideFileName(slide);
  if (current.empty() || standard.empty() || EqualsNoCase(current, standard)) return;
  // The standard name may still belong to another slide after slides were reordered. If slide 2
  // needs a name that slide 5's file has, that file first moves to a work name, and slide 5
  // receives its own standard name when its turn comes. Moving directly would put slide 2's sound
  // over the file slide 5 still needs.
  if (IsFileReferenced(standard)) RenameReferencedFile(standard, NewWorkFile(u"mov"));
  RenameReferencedFile(current, standard);
  table_->SetAt(standard, int(slide));
}

// Cuts the sound at the slide ends given by the current flags and gives each slide its piece. A
// slide whose piece is silent gets an empty path; its length remains in durations_, from which
// RebuildSoundFromSlideFiles restores the gap. Without a caller's progress dialog it shows its
// own.
bool DAudioEditorDialog::SplitSoundIntoSlideFiles(DAudioProgressDialog* progress) {
  if (!sound_ || !table_) return false;
  ComputeSlideDurations();
  std::optional<DAudioProgressDialog> own;
  if (!progress) {
    own.emplace();
    own->SetMessage(u"Processing audio files from presentation...");
    own->ShowProgress();
    progress = &*own;
  }
  progress->SetRange(1, int(std::max(slideCount_, 1L)));
  progress->SetPos(1);
  CWaveFile* silence = sound_->HasSilence() ? sound_->GetSilence() : nullptr;
  // Every piece is written before the table changes: a piece that cannot be
  // written leaves every slide with its old file and removes the new ones.
  std::vector<std::u16string> paths(size_t(slideCount_ + 1));
  std::vector<std::u16string> written;
  double start = 0;
  bool ok = true;
  for (long n = 1; n <= slideCount_ && ok; ++n) {
    const double d = durations_[size_t(n)];
    const std::u16string old = table_->GetAt(int(n));
    std::u16string path;
    if (d > 0) {
      auto piece = sound_->CopyRange(start, start + d);
      if (!piece) {
        ok = false;
        break;
      }
      std::unique_ptr<CWaveFile> existing;
      if (!old.empty() && FileExists(old)) existing = std::make_unique<CWaveFile>(old, true);
      const bool silent = piece->IsAllSilent(silence);
      // An unchanged piece keeps its old file, which avoids writing the same sound again. If that
      // piece is silent, the path stays empty and the slide loses its file.
      if (existing && existing->GetError() == 0 && piece->Equals(*existing)) {
        if (!silent) path = old;
      } else if (piece->GetDurationMs() > 0 && !silent) {
        path = NewWorkFile(u"spl");
        if (path.empty() || !piece->SaveRange(path, 0, -1)) {
          // A failed save may leave a partial file behind, and this path is not yet in the list
          // that the rollback below deletes.
          if (!path.empty()) DeleteFileForced(path);
          ok = false;
          break;
        }
        written.push_back(path);
      }
    }
    paths[size_t(n)] = path;
    // Slides without a file advance the start too; otherwise the following pieces would be cut too
    // early.
    start += d;
    progress->SetPos(int(n));
  }
  if (!ok) {
    for (const auto& p : written) DeleteFileForced(p);
    return false;
  }
  for (long n = 1; n <= slideCount_; ++n) {
    const std::u16string old = table_->GetAt(int(n));
    // The slot is overwritten before the old file is tested, so that this slide no longer counts
    // as a user of it. When two slides share a file, the first one's turn leaves it in place
    // because the second slot still names it.
    table_->SetAt(paths[size_t(n)], int(n));
    if (!old.empty() && old != paths[size_t(n)] && !IsFileReferenced(old) && IsInWorkFolder(old))
      DeleteFileForced(old);
  }
  return true;
}

// Joins the slide files into one sound, using the durations that the split computed. The result is
// built apart from sound_, so a failed append leaves the current sound as it was.
bool DAudioEditorDialog::RebuildSoundFromSlideFiles() {
  if (!sound_ || !table_) return false;
  auto rebuilt = std::make_unique<CWaveFile>();
  if (!rebuilt->Create(u"", sound_->GetChannels(), sound_->GetBits(), sound_->GetSampleRate())) return false;
  const double frame = rebuilt->BytesToMs(1);
  for (long n = 1; n <= slideCount_; ++n) {
    const double d = durations_[size_t(n)];
    const std::u16string path = table_->GetAt(int(n));
    double rest = d;
    if (!path.empty() && FileExists(path)) {
      const double before = rebuilt->GetDurationMs();
      if (!rebuilt->AppendFile(path, 0, -1, true)) return false;
      // Fills what the file does not cover: a slide of 5000 ms with a file of 4200 ms gets 800 ms
      // of silence, and a slide without a file gets its full length. Remainders no longer than
      // BytesToMs(1) are ignored.
      rest = std::max(d - (rebuilt->GetDurationMs() - before), 0.0);
    }
    if (rest > frame && !rebuilt->InsertSilence(-1, rest)) return false;
  }
  TakeSound(std::move(rebuilt));
  // The view follows the new sound (its length is the sum of the slides').
  if (wave_) {
    try {
      wave_->SetSound(*sound_, true);
    } catch (const std::exception&) {}
  }
  // Has to follow TakeSound, because the new scale is taken from the length of sound_.
  RescaleMarkers();
  return true;
}

// Writes pending edits in a fixed order. The flags are stored first, since the slide timings are
// written from markers_; the split then computes the durations; files get their final names before
// the presentation is given their paths; the sound is rebuilt last, from those names. With nothing
// modified it succeeds without touching the slides.
bool DAudioEditorDialog::ApplyChanges() {
  DAudioProgressDialog progress;
  progress.SetMessage(u"Processing audio files from presentation...");
  progress.SetRange(1, int(std::max(slideCount_, 1L)));
  progress.ShowProgress();
  bool ok = true;
  if (modified_) {
    StoreMarkerFlags();
    progress.SetMessage(u"Processing sounds...");
    progress.SetPos(1);
    ok = SplitSoundIntoSlideFiles(&progress);
    progress.SetPos(1);
    if (ok) {
      progress.SetMessage(u"Updating presentation...");
      for (long n = 1; n <= slideCount_; ++n) {
        MoveSlideFileToStandardName(n);
        const std::u16string path = table_->GetAt(int(n));
        if (settings_) WriteSlideTimings(*settings_, n, *markers_, durations_[size_t(n)], !path.empty());
        if (controller_) {
          if (!path.empty())
            controller_->SetSlideNarration(n, path);
          else
            controller_->ClearSlideNarration(n, false);
        }
        progress.SetPos(int(n));
      }
      RebuildSoundFromSlideFiles();
      applied_ = true;
    }
  }
  // A failed split leaves the changes to apply another time.
  if (ok) modified_ = false;
  progress.Close();
  return ok;
}

// Decides by applied_ and not by the result of ApplyChanges, so changes applied by an earlier call
// are saved even when nothing is modified now. The auto-play media are restored before the save
// and scanned again after it.
void DAudioEditorDialog::SavePresentation() {
  if (playing_) return;
  ApplyChanges();
  if (!applied_) return;
  if (controller_) {
    controller_->RestoreAllAutoPlayMedia();
    controller_->SavePresentation();
    controller_->PurgeUnusedAssets();
    controller_->ScanAutoPlayMedia();
  }
  applied_ = false;
}

bool DAudioEditorDialog::SaveSoundAs(CWaveFile& sound, const std::u16string& path) {
  return sound.SaveRange(path, 0, -1);
}

bool DAudioEditorDialog::ExportNarrationTo(const std::u16string& path, bool selectionOnly) {
  if (playing_ || !sound_ || path.empty()) return false;
  std::unique_ptr<CWaveFile> range;
  CWaveFile* out = sound_;
  if (selectionOnly) {
    double start, end;
    if (!wave_ || !wave_->GetSelection(start, end)) return false;
    // The selection is given in fractions of the sound: 0.25 to 0.5 of 60000 ms copies 15000 to
    // 30000 ms.
    range = sound_->CopyRange(start * totalMs_, end * totalMs_);
    if (!range) return false;
    out = range.get();
  }
  const int rate = configuration_ ? configuration_->GetFrequency() : sound_->GetSampleRate();
  const int channels = configuration_ ? configuration_->GetChannels() : sound_->GetChannels();
  RepaintWave();
  // The extension alone selects the format. The configured rate and channels apply to MP3, with
  // the rate passed in kHz (44100 becomes 44.1); any other extension writes the samples in the
  // sound's own format.
  if (EqualsNoCase(GetPathExtension(path), u"mp3"))
    return out->EncodeToMp3(path, rate / 1000.0, channels == 1 ? 64 : 128, channels);
  return SaveSoundAs(*out, path);
}

void DAudioEditorDialog::ExportNarration(bool selectionOnly) {
  namespace ui = platform::ui;
  if (playing_ || !sound_) return;
  double start, end;
  // Tested before the file dialog opens, so the user is not asked for a name that could not be
  // used.
  if (selectionOnly && (!wave_ || !wave_->GetSelection(start, end))) {
    NarrationMessage(
        nullptr,
        u"Selection doesn't exist!\nIn order to export a selection, you need to select a part of "
        u"the narration.",
        ui::kMbOk | ui::kMbIconAsterisk);
    return;
  }
  std::u16string name;
  if (controller_) {
    const std::u16string full = controller_->GetPresentationPathNoExt();
    const size_t cut = full.find_last_of(u"/\\");
    name = cut == std::u16string::npos ? full : full.substr(cut + 1);
  }
  static const char16_t kFilters[] = u"Wave File (*.wav)\0*.wav\0MP3 file (*.mp3)\0*.mp3\0";
  // The filter list contains null characters, so its length is passed explicitly; built from the
  // pointer alone, the string would end at the first one.
  const std::u16string path = ShowFileDialog(
      1, u"Save Narration", u"", name, std::u16string(kFilters, sizeof kFilters / sizeof kFilters[0] - 1),
      kOfnHideReadOnly | kOfnExplorer, nullptr);
  if (path.empty()) return;
  bool ok;
  {
    // The inner scope removes the progress dialog before a failure message can appear.
    DAudioProgressDialog progress;
    progress.SetMessage(u"Exporting narration...");
    progress.ShowProgress();
    ok = ExportNarrationTo(path, selectionOnly);
    progress.Close();
  }
  if (!ok) NarrationMessage(nullptr, u"Unable to write narration to file: " + path + u"!", ui::kMbOk);
}
