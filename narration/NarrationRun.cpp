/*
 * Runs a narration window or an MP3 export over the open presentation. Both paths make a
 * controller, publish it as the current one, size a table to one entry more than the slides and
 * fill it with playable files. The window path then works inside a slide show and saves; the
 * export path joins the slides' sounds into one wave and converts that. The helpers find the
 * controller through the shared pointer, so they do their work only while a run has set it. Sound
 * and marker positions are in milliseconds, step and advance times in seconds.
 */
#include "narration/NarrationRun.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <system_error>

#include "narration/CClipFile.h"
#include "narration/CMarkerCollection.h"
#include "narration/CWaveFile.h"
#include "narration/DRecorderDialog.h"
#include "narration/NarrationMessages.h"
#include "narration/WConfiguration.h"
#include "platform/base/AsciiCase.h"
#include "platform/com/Dispatch.h"
#include "shared/DAudioProgressDialog.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/SlideTimingSettings.h"
#include "shared/SoundTools.h"
#include "shared/TextConversion.h"

namespace com = platform::com;
using com::Variant;

namespace {

// Not owned: it points to a controller on the stack of the running function, so it must not be
// kept beyond that run.
PPTController* gController = nullptr;

NarrationWindowRunner& WindowRunner() {
  static NarrationWindowRunner runner;
  return runner;
}

// Cleared again whatever way the scope is left.
struct CurrentControllerScope {
  explicit CurrentControllerScope(PPTController* c) { SetCurrentController(c); }
  // Leaving sets null and not the controller that was there before, so an inner scope would end
  // the outer one's as well.
  ~CurrentControllerScope() { SetCurrentController(nullptr); }
};

// The progress step of a range over n slides, as the 16-bit arithmetic
// gives it; 0 for no slides.
int16_t ProgressStep(int16_t start, int16_t end, long n) {
  if (n <= 0) return 0;
  // Whole division: 0 to 33 over 10 slides gives 34 / 10 = 3, over 50 slides 0. The bar can
  // therefore stop short of the end, and callers set the end position themselves.
  return int16_t((int16_t(end - start + 1)) / int16_t(std::min<long>(n, 32767)));
}

std::u16string UniqueWorkFile(const std::u16string& name) { return MakeUniqueWorkFilePath(name); }

bool IsMp3(const std::u16string& path) {
  const std::u16string ext = std::filesystem::path(NativePath(path)).extension().u16string();
  return platform::base::EqualsNoCase(ext, u".mp3");
}

// A show setting as it was, put back later.
struct RememberedSetting {
  const char16_t* name;
  Variant value;
};

// A null object or a failed read gives an empty value, which PutIfKnown later takes as "leave this
// setting alone".
Variant GetOrEmpty(const com::DispatchPtr& object, const char16_t* name) {
  try {
    return object ? com::Get(object, name) : Variant();
  } catch (const std::exception&) {
    return Variant();
  }
}

void PutIfKnown(const com::DispatchPtr& object, const char16_t* name, const Variant& value) {
  if (!object || value.IsEmpty()) return;
  try {
    com::Put(object, name, value);
  } catch (const std::exception&) {}
}

// The window of the run with the show settings it found, given back in the
// order PowerPoint needs them.
class NarrationShow {
public:
  // The settings are read before the first of them is changed, since Restore can only give back
  // what was saved here.
  NarrationShow(PPTController& controller, long start) {
    settings_ = controller.GetSlideShowSettings();
    for (const char16_t* name : {u"ShowType", u"AdvanceMode", u"LoopUntilStopped", u"ShowWithNarration",
                                 u"ShowWithAnimation", u"RangeType"})
      saved_.push_back({name, GetOrEmpty(settings_, name)});
    if (!settings_) return;
    // Office's true is -1 and its false 0, which explains the flag values below.
    com::Put(settings_, u"ShowType", Variant::I4(2));  // browsed in a window
    com::Put(settings_, u"LoopUntilStopped", Variant::I4(0));
    com::Put(settings_, u"ShowWithNarration", Variant::I4(-1));
    com::Put(settings_, u"ShowWithAnimation", Variant::I4(-1));
    com::Put(settings_, u"RangeType", Variant::I4(1));    // all slides
    com::Put(settings_, u"AdvanceMode", Variant::I4(1));  // manual
    window_ = com::Call(settings_, u"Run").ToObject();
    view_ = window_ ? com::Get(window_, u"View").ToObject() : nullptr;
    pointer_ = GetOrEmpty(view_, u"PointerType");
    if (!view_) return;
    com::Put(view_, u"PointerType", Variant::I4(1));  // arrow
    com::Call(view_, u"GotoSlide", {Variant::I4(int32_t(start)), Variant::I4(-1)});
  }
  // Values are looked up by name, so the order of writing back is independent of the order of
  // saving. The show is left last, and a failure there is swallowed so that the run can go on to
  // save.
  void Restore() {
    auto value = [&](const char16_t* name) {
      for (const auto& s : saved_)
        if (std::u16string(s.name) == name) return s.value;
      return Variant();
    };
    for (const char16_t* name :
         {u"ShowType", u"AdvanceMode", u"ShowType", u"AdvanceMode", u"LoopUntilStopped", u"ShowWithNarration",
          u"ShowWithAnimation", u"RangeType"})
      PutIfKnown(settings_, name, value(name));
    PutIfKnown(view_, u"PointerType", pointer_);
    if (view_) {
      try {
        com::Call(view_, u"Exit");
      } catch (const std::exception&) {}
    }
  }

private:
  com::DispatchPtr settings_, window_, view_;
  std::vector<RememberedSetting> saved_;
  Variant pointer_;
};

// Saves with PowerPoint's alerts off; the controller brackets the save with
// the core's save lock.
void SaveWithoutAlerts(PPTController& controller) {
  com::DispatchPtr app = controller.GetApplication();
  const Variant before = GetOrEmpty(app, u"DisplayAlerts");
  // When the old value could not be read, nothing is written, because it could not be put back
  // afterwards.
  PutIfKnown(app, u"DisplayAlerts", before.IsEmpty() ? Variant() : Variant::I4(1));
  controller.SavePresentation();
  PutIfKnown(app, u"DisplayAlerts", before);
}

int RunWindow(int mode, NarrationFileTable& table) {
  if (WindowRunner()) {
    try {
      return WindowRunner()(mode, table);
    } catch (...) {
      // A failing runner gives the auto-play media back at once and reports 0, which the caller
      // takes as no changes saved.
      if (PPTController* c = CurrentController()) {
        try {
          c->RestoreAllAutoPlayMedia();
        } catch (...) {}
      }
      return 0;
    }
  }
  switch (mode) {
    case 0:
      return RunRecorder(table);
    case 1:
      return RunAudioEditor(table);
    case 2:
      return RunTimingRecorder(table);
    default:
      return 0;
  }
}

}  // namespace

PPTController* CurrentController() { return gController; }
void SetCurrentController(PPTController* controller) { gController = controller; }

void SetNarrationWindowRunner(NarrationWindowRunner runner) { WindowRunner() = std::move(runner); }

int RunRecorder(NarrationFileTable& table) { return RunRecorderDialog(table, false); }
int RunTimingRecorder(NarrationFileTable& table) { return RunRecorderDialog(table, true); }

void CleanUpNarrationRun() { DeleteWorkFolder(); }

int RunNarrationWindow(int mode) {
  // The work folder is the process's: the caller's comes back at the end.
  WorkFolderScope callers;
  PPTController controller;
  CurrentControllerScope scope(&controller);
  long start = controller.GetCurrentSlideIndex();
  if (start < 1) start = 1;
  const long n = controller.GetSlideCount();
  NarrationFileTable table(u"");
  // One entry more than the slides, because slide numbers start at 1 and serve directly as
  // indexes.
  table.SetSize(int(n + 1));
  const bool ok = PrepareNarrationFiles(table, nullptr, 0, 100, true);
  // If the preparation failed or there are no slides, no show is opened and nothing is saved; the
  // clean-up below still runs.
  if (ok && n > 0) {
    int result = 0;
    // Declared outside the try block so that the show is still there to be restored when the
    // window throws.
    std::unique_ptr<NarrationShow> show;
    try {
      show = std::make_unique<NarrationShow>(controller, start);
      controller.ScanAutoPlayMedia();
      result = RunWindow(mode, table);
    } catch (const std::exception&) {
      result = 0;
    }
    // Media and show settings are put back before the save, so the presentation is not stored with
    // the run's temporary state.
    try {
      controller.RestoreAllAutoPlayMedia();
    } catch (...) {}
    if (show) show->Restore();
    SaveWithoutAlerts(controller);
    // Assets are purged only after a window that reported saved changes.
    if (result) controller.PurgeUnusedAssets();
  }
  // Only a scratch folder this run chose goes, never the caller's.
  if (callers.Changed()) CleanUpNarrationRun();
  {
    // The inner block limits the lock to the destruction of the registry.
    std::lock_guard<std::recursive_mutex> hold(ClipRegistryLock());
    CClipFileRegistry::DestroyRegistry();
  }
  // Tells whether the preparation succeeded, not what the window gave: a cancelled window and a
  // presentation without slides both yield true.
  return ok;
}

// Without a dialog it makes its own, moves it one step per slide and announces the MP3 decoding.
// With a dialog it fills only the part from start to end and decodes without that notice.
bool PrepareNarrationFiles(NarrationFileTable& table, DAudioProgressDialog* dialog, int16_t start,
                           int16_t end, bool decodeMp3) {
  PPTController* controller = CurrentController();
  if (!controller) return false;
  const long n = controller->GetSlideCount();
  std::unique_ptr<DAudioProgressDialog> own;
  int16_t step = 1;
  bool notice = false;
  if (!dialog) {
    own = std::make_unique<DAudioProgressDialog>(nullptr);
    own->SetMessage(u"Preparing audio files from presentation");
    own->SetRange(1, int(n + 1));
    own->Show(true);
    dialog = own.get();
    notice = true;
  } else {
    step = ProgressStep(start, end, n);
  }

  // If the path cannot be read, the base stays empty and the folder name is just "_assets"; a base
  // ending in "Intro" gives "Intro_assets".
  std::u16string base;
  try {
    base = controller->GetPresentationPathNoExt();
  } catch (const std::exception&) {}
  const std::u16string name =
      WidePathFromNative(std::filesystem::path(NativePath(base)).filename().string()) + u"_assets";
  const std::u16string configured = ReadNarrationWorkingFolder();
  if (configured.empty()) {
    CreateWorkFolder(name);
  } else {
    const std::u16string folder =
        WidePathFromNative((std::filesystem::path(NativePath(configured)) / NativePath(name)).string());
    CreateFolder(configured, true);
    CreateFolder(folder, false);
    SetWorkFolder(folder);
  }
  // Set after either branch, so clip scratch files go to the same folder as the decoded sounds.
  SetClipScratchFolder(NativePath(GetWorkFolder()));

  bool ok = true;
  for (long i = 1; i <= n && ok; ++i) {
    if (controller->SlideHasNarration(i)) {
      const std::u16string path = controller->GetSlideNarration(i, u"");
      // A narration whose file is missing is no error: the entry stays empty and the slide is
      // later treated as silent.
      if (FileExists(path)) {
        if (!(decodeMp3 && IsMp3(path))) {
          table.SetAt(path, int(i));
        } else {
          if (notice) {
            NarrationMessage(dialog,
                             u"This presentation contains 1 or more .mp3 audio files.  These will need to be "
                             u"decompressed.",
                             platform::ui::kMbOk);
            // Cleared after the first MP3, so the notice appears once however many slides need
            // decoding.
            notice = false;
          }
          const std::u16string wav = UniqueWorkFile(u"m2w.wav");
          // Anything already under that name goes first, so the existence check below speaks for
          // what the decoder wrote.
          DeleteFileForced(wav);
          if (!wav.empty() && DecodeMp3ToWaveSafe(path, wav) && FileExists(wav)) {
            table.SetAt(wav, int(i));
          } else {
            std::u16string text =
                u"There was an error decompressing the file " + path + u". The narrator will now close.";
            NarrationMessage(dialog, text);
            // One failed file ends the loop and the whole preparation; entries already set stay in
            // the table.
            ok = false;
          }
        }
      }
    }
    dialog->SetPos(start + int(i) * step);
  }
  // The step is whole, so the bar is brought to the range's end.
  if (!own && ok) dialog->SetPos(end);
  if (own) own->Close();
  return ok;
}

bool ReadPresentationNarration(SlideTimingSettings& settings, long slideCount, CMarkerCollection& markers,
                               NarrationFileTable& table, std::vector<double>& lengths, bool& hasAudio,
                               platform::ui::Window* parent, CWaveFile* joined) {
  PPTController* controller = CurrentController();
  // Without a controller the count is 0, and the load below then succeeds with no audio. The
  // smaller count wins, so no slide beyond the presentation is read.
  const long n = controller ? std::min(slideCount, controller->GetSlideCount()) : 0;
  DAudioProgressDialog dialog(parent);
  dialog.SetMessage(u"Reading presentation...");
  dialog.SetRange(0, int(n + 1));
  dialog.Show(true);
  const bool result = LoadSlideNarrations(settings, n, markers, table, lengths, hasAudio, joined, dialog, 0,
                                          int16_t(std::min<long>(n + 1, 32767)));
  dialog.Close();
  return result;
}

namespace {

// The steps of a slide as markers; the slide's length grows to the end of
// its last step.
double AddStepMarkers(PPTController& controller, long slide, bool autoAdvance, double length,
                      CMarkerCollection& markers, CWaveFile* joined) {
  // Times here are in seconds; prevTime and prevDur describe the latest step that others may
  // follow.
  const AnimationLists& lists = controller.ReadSlideAnimations(slide, true, float(length));
  double prevTime = 0, prevDur = 0;
  for (const AnimationRecord& r : lists.records) {
    switch (r.TriggerKind) {
      case 1:
      case 4: {
        double t = r.Time;
        // A time that can't be used puts the step right after the one before: with that one at 2 s
        // lasting 0.5 s, this one starts at 2.5 s and its marker lies at 2500 ms.
        if (r.FromPowerPoint || t < 0 || (autoAdvance && t > length)) t = prevTime + prevDur;
        // The floor of 0.1 ms keeps a step at time 0 behind the slide's start marker, before any
        // rounding to the joined sound.
        double ms = std::max(t, 0.0001) * 1000;
        if (joined) ms = joined->RoundMs(ms);
        markers.AddMarker(int(slide), kMarkerAnimation, ms, 1);
        prevTime = t;
        prevDur = std::max<double>(r.Duration, 0.5);
        break;
      }
      case 2: {
        // Such a step gets no marker but can lengthen the one before: with that at 2 s, a step at
        // 2.5 s lasting 3 s ends 3.5 s after it, so prevDur becomes at least 3.5.
        const double x = std::max(double(r.Time) + r.Duration - prevTime, 0.0);
        if (x >= prevDur) prevDur = x;
        break;
      }
      case 3:
        // This kind moves the reference point for later steps, without a marker and without the
        // half-second minimum.
        prevTime = r.Time;
        prevDur = std::max<double>(r.Duration, 0);
        break;
      default:
        break;
    }
  }
  return std::max(length, prevTime + prevDur);
}

}  // namespace

// Each slide that is read gets a start marker, its step markers and a length marker, in that
// order. With a joined sound, the slide's audio and padding are appended in slide order, so
// positions there follow from the lengths before.
bool LoadSlideNarrations(SlideTimingSettings& settings, long slideCount, CMarkerCollection& markers,
                         NarrationFileTable& table, std::vector<double>& lengths, bool& hasAudio,
                         CWaveFile* joined, DAudioProgressDialog& dialog, int16_t start, int16_t end) {
  PPTController* controller = CurrentController();
  hasAudio = false;
  // Nothing to read counts as success; hasAudio tells the caller that no sound was found.
  if (!controller || slideCount <= 0) return true;
  const int16_t step = ProgressStep(start, end, slideCount);
  // Grown but never shrunk; lengths are indexed by slide number, so entry 0 is not written.
  if (lengths.size() < size_t(slideCount + 1)) lengths.resize(size_t(slideCount + 1), 0.0);
  bool ok = true;
  for (long i = 1; i <= slideCount && ok; ++i) {
    double length = 0, soundMs = 0;
    const bool autoAdvance = settings.GetAutoAdvance(i);
    const std::u16string path = table.GetAt(int(i));
    if (!path.empty() && FileExists(path)) {
      hasAudio = true;
      auto sound = std::make_unique<CWaveFile>(path, true);
      // Formats matter only when joining, as the samples are appended to one sound; otherwise the
      // file is used as it is.
      if (joined && !joined->HasSameFormat(*sound)) {
        sound.reset();
        const std::u16string tmp = UniqueWorkFile(u"rsw.tmp");
        const std::u16string wav =
            tmp.size() > 4 ? tmp.substr(0, tmp.size() - 4) + u".wav" : std::u16string();
        if (!wav.empty() && ConvertWaveToFormat(path, wav, *joined) && MoveFileTo(wav, tmp, true)) {
          sound = std::make_unique<CWaveFile>(tmp, true);
        } else {
          DeleteFileForced(wav);
          DeleteFileForced(tmp);
          NarrationMessage(&dialog,
                           u"Unable to convert file: " + path + u"\nThe audio editor will now close.");
          ok = false;
        }
      }
      if (sound) soundMs = sound->GetDurationMs();
      const double advance = autoAdvance ? controller->GetSlideAdvanceTime(i, 10.0f) : length;
      // The longer one wins: an advance time of 8 s with a sound of 6500 ms gives 8 s. Without
      // auto-advance the first value is still 0, so the sound alone decides and the slide lasts
      // 6.5 s.
      length = std::max(advance * 1000, soundMs) * 0.001;
      if (joined && sound) ok = joined->AppendFrom(*sound, 0, -1) && ok;
    } else {
      length = autoAdvance ? controller->GetSlideAdvanceTime(i, 10.0f) : 10.0;
    }
    markers.AddMarker(int(i), kMarkerSlideStart, 0, 0);
    // A slide without any time of its own still needs room on the time line, so it gets 10
    // seconds.
    if (length == 0) length = 10.0;
    length = AddStepMarkers(*controller, i, autoAdvance, length, markers, joined);
    double lengthMs = length * 1000;
    if (joined) {
      // Rounded like the step markers, and before the comparison, so that the padding, the stored
      // length and the length marker agree.
      lengthMs = joined->RoundMs(lengthMs);
      // Fills the slide up to its length: 8000 ms with a sound of 6500 ms gets 1500 ms of silence,
      // so the next slide's sound begins where its time begins.
      if (lengthMs > soundMs && ok) ok = joined->InsertSilence(-1, lengthMs - soundMs);
    }
    lengths[size_t(i)] = lengthMs;
    markers.AddMarker(int(i), kMarkerSlideLength, lengthMs, autoAdvance);
    dialog.SetPos(start + int(i) * step);
  }
  if (ok) dialog.SetPos(end);
  return ok;
}

// Markers and records are matched purely by order: the first animation marker sets the first
// record's time, and so on. Surplus markers are ignored, and records without a marker keep the
// time they were read with.
void WriteSlideTimings(SlideTimingSettings& settings, long slide, CMarkerCollection& markers, double lengthMs,
                       bool direct) {
  PPTController* controller = CurrentController();
  if (!controller) return;
  std::vector<AnimationRecord> records = controller->ReadSlideAnimations(slide, false, 0).records;
  size_t j = 0;
  bool done = false;
  for (int i = 0; i < markers.GetCount(int(slide)) && !done; ++i) {
    const CMarker& m = markers.GetMarker(int(slide), i);
    switch (m.GetKind()) {
      case kMarkerAnimation:
        if (j < records.size()) records[j++].Time = float(m.GetDistance() * 0.001);
        break;
      case kMarkerSlideEnd:
      case kMarkerSlideLength: {
        // The end or length marker completes the slide: 8000 ms becomes an advance time of 8 s,
        // and the marker's flag becomes the auto-advance setting. Later markers are not looked at.
        const double t = m.GetDistance() * 0.001;
        controller->SetSlideTimings(slide, records);
        // Direct writes go to the presentation at once; otherwise the values are left with the
        // settings object.
        if (direct) {
          controller->SetSlideAutoAdvance(slide, m.GetFlag() != 0);
          controller->SetSlideAdvanceTime(slide, float(t));
        } else {
          settings.SetAutoAdvance(slide, m.GetFlag() != 0);
          settings.SetAdvanceTime(slide, float(t));
        }
        done = true;
        j = 0;
        break;
      }
      case kMarkerSlideStart:
        j = 0;
        break;
      default:
        break;
    }
  }
  // Without a closing marker the given length serves as the advance time, and auto-advance is left
  // untouched.
  if (!done) {
    controller->SetSlideTimings(slide, records);
    settings.SetAdvanceTime(slide, float(lengthMs * 0.001));
  }
}

// The bar is shared out: preparation up to 33, joining up to 67, the saved wave at 80 and the
// conversion at 100.
bool CreatePodcastMp3(const std::u16string& mp3Path) {
  PPTController controller;
  CurrentControllerScope scope(&controller);
  const long n = controller.GetSlideCount();
  NarrationFileTable table(u"");
  table.SetSize(int(n + 1));
  DAudioProgressDialog dialog(nullptr);
  dialog.SetMessage(u"Creating Podcast MP3...");
  dialog.SetRange(0, 100);
  dialog.Show(true);
  bool result = n > 0 && PrepareNarrationFiles(table, &dialog, 0, 33, true);
  std::u16string temp;
  if (result) {
    bool hasAudio = false;
    {
      SlideTimingSettings settings(&controller);
      CMarkerCollection markers(int(n + 1));
      std::vector<double> lengths(size_t(n + 1), 0.0);
      WConfiguration configuration;
      CWaveFile joined;
      result = joined.Create(u"", configuration.GetChannels(), configuration.GetBits(),
                             configuration.GetFrequency());
      if (result) {
        result =
            LoadSlideNarrations(settings, n, markers, table, lengths, hasAudio, &joined, dialog, 33, 67) &&
            hasAudio;
        if (result) {
          temp = UniqueWorkFile(u"temp.wav");
          result = !temp.empty() && joined.SaveRange(temp, 0, -1);
        }
      }
      dialog.SetPos(80);
    }
    if (result) result = ConvertWaveToMp3(temp, mp3Path, 0);
    // The temporary wave goes whether or not the conversion succeeded.
    if (!temp.empty()) DeleteFileForced(temp);
  }
  dialog.SetPos(100);
  dialog.Close();
  CClipFileRegistry::DestroyRegistry();  // every sound of the export is gone
  return result;
}

bool ConvertWaveToFormat(const std::u16string& in, const std::u16string& out, const CWaveFile& target) {
  CWaveFile input(in, true);
  if (input.Format().formatTag != target.Format().formatTag) return false;
  // A rate is passed only when it has to change: 44100 to 22050 passes 22050, equal rates pass 0.
  // The sample size goes in bytes, so 16 bits become 2.
  const unsigned rate =
      input.GetSampleRate() == target.GetSampleRate() ? 0u : unsigned(target.GetSampleRate());
  return ConvertWithSox(in, out, target.GetChannels(), target.GetBits() / 8, rate, 2);
}

int NarrationExport(int mode) {
  try {
    RunNarrationWindow(mode);
  } catch (...) {}
  // The result is 1 whatever happened in the run.
  return 1;
}

int ExportNarrationsAsMp3Call(const void* workFolder, const void* mp3Path, int isWide) {
  // The caller (a publish run) goes on in its own work folder afterwards:
  // its setting comes back, and the scratch folder that the preparation
  // chose for the narration goes with the export.
  WorkFolderScope callers;
  int result = 0;
  try {
    const std::u16string folder = ToWString(workFolder, isWide);
    const std::u16string mp3 = ToWString(mp3Path, isWide);
    SetWorkFolder(folder);
    // Made after the folder is set, so it compares against the folder the caller passed and not
    // the one in use before.
    WorkFolderScope given;
    try {
      result = CreatePodcastMp3(mp3) ? 1 : 0;
    } catch (...) {
      // Caught here so that a failed export still reaches the removal of its scratch folder.
      result = 0;
    }
    // Must run while the changed folder is still the current one, as the scope puts the passed
    // folder back on leaving. An unchanged folder is the caller's own and stays.
    if (given.Changed()) DeleteWorkFolder();
  } catch (...) {
    result = 0;
  }
  return result;
}
