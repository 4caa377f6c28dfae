// The controller's members for the pre-conversion's working copy: the
// presentation worked on, saving a copy with its assets beside it, slide
// transitions, animation timings written back, the slide's narration sound
// and shape tags by the tag table.
//
// Members are called by name (see PPTControllerEdit.cpp).
#include <filesystem>

#include "shared/FileUtil.h"
#include "shared/FolderTree.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/PptDispatch.h"
#include "shared/PresentationTagTable.h"

using namespace platform::com;

namespace {

using DispatchPtr = PPTController::DispatchPtr;

constexpr int32_t kMediaPlay = 83, kWithPrevious = 2;
constexpr int kNarrationTag = 19;

DispatchPtr Obj(const DispatchPtr& object, const std::u16string& name, Args args = {}) {
  return Get(object, name, std::move(args)).ToObject();
}

Variant MsoBool(bool v) { return Variant::I4(v ? -1 : 0); }

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = char16_t(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = char16_t(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

bool IsSymlink(const std::u16string& path) {
  std::error_code ec;
  return std::filesystem::is_symlink(NativePath(path), ec);
}

// Copies one asset file; a link is never followed, neither as the source
// nor as the target.
void CopyAssetFile(const std::u16string& source, const std::u16string& target) {
  if (!FileExists(source) || IsSymlink(source) || IsSymlink(target)) return;
  CopyFileTo(source, target, false);
}

// PowerPoint's alerts held at one setting while it lives, then given back.
class AlertsHeld {
public:
  AlertsHeld(const DispatchPtr& application, long alertValue) : application_(application) {
    try {
      before_ = Get(application_, u"DisplayAlerts");
      // ppAlertsAll 2 when alerts are wanted, ppAlertsNone 1 otherwise.
      Put(application_, u"DisplayAlerts", Variant::I4(alertValue != 0 ? 2 : 1));
    } catch (const ComError&) {
      before_ = Variant();
    }
  }
  ~AlertsHeld() {
    if (before_.IsEmpty()) return;
    try {
      Put(application_, u"DisplayAlerts", before_);
    } catch (const ComError&) {}
  }
  AlertsHeld(const AlertsHeld&) = delete;
  AlertsHeld& operator=(const AlertsHeld&) = delete;

private:
  DispatchPtr application_;
  Variant before_;
};

// The core's save events locked while it lives.
class SaveEventsLocked {
public:
  SaveEventsLocked() { LockSaveEvents(1); }
  ~SaveEventsLocked() { LockSaveEvents(0); }
  SaveEventsLocked(const SaveEventsLocked&) = delete;
  SaveEventsLocked& operator=(const SaveEventsLocked&) = delete;
};

// Whether two paths name one file: the same text, or the same file on disk
// (through another spelling or a link).
bool SameFile(const std::u16string& a, const std::u16string& b) {
  if (SamePath(a, b)) return true;
  std::error_code ec;
  return std::filesystem::equivalent(NativePath(a), NativePath(b), ec) && !ec;
}

}  // namespace

PPTController::DispatchPtr PPTController::GetSlideMaster() { return Obj(GetPresentation(), u"SlideMaster"); }

PPTController::DispatchPtr PPTController::GetTitleMaster() { return Obj(GetPresentation(), u"TitleMaster"); }

PPTController::DispatchPtr PPTController::OpenPresentation(const std::u16string& path, bool readOnly,
                                                           bool untitled, bool withWindow) {
  return Call(GetPresentations(), u"Open",
              {Variant::Text(path), MsoBool(readOnly), MsoBool(untitled), MsoBool(withWindow)})
      .ToObject();
}

void PPTController::SetTransitionAdvanceTime(long slide, float seconds) {
  try {
    Put(Obj(GetSlide(slide), u"SlideShowTransition"), u"AdvanceTime",
        Variant::R4(seconds < 0 ? 0.0f : seconds));
  } catch (const ComError&) {}
}

void PPTController::SetTransitionAdvanceOnTime(long slide, bool onTime) {
  try {
    Put(Obj(GetSlide(slide), u"SlideShowTransition"), u"AdvanceOnTime", MsoBool(onTime));
  } catch (const ComError&) {}
}

void PPTController::DeleteObjectTagByName(const DispatchPtr& object, const std::u16string& name) {
  Call(GetObjectTags(object), u"Delete", {Variant::Text(name)});
}

void PPTController::DeleteShapeTag(const DispatchPtr& shape, int tagIndex) {
  DeleteObjectTagByName(shape, PresentationTagName(tagIndex));
}

void PPTController::SetShapeTag(const DispatchPtr& shape, int tagIndex, const std::u16string& value) {
  SetObjectTagByName(shape, PresentationTagName(tagIndex), value);
}

std::u16string PPTController::GetShapeTag(const DispatchPtr& shape, int tagIndex) {
  return GetShapeTag(shape, PresentationTagName(tagIndex));
}

int32_t PPTController::MapTriggerToAdvanceMode(int32_t trigger) {
  if (trigger == 2 || trigger == 3) return 2;
  if (trigger == -1) return -2;
  return 1;
}

void PPTController::SetAnimationTiming(long slide, AnimationRecord record) {
  try {
    if (version10_) {
      DispatchPtr sequence = Obj(Obj(GetSlide(slide), u"TimeLine"), u"MainSequence");
      DispatchPtr effect = Call(sequence, u"Item", {Variant::I4(record.SequenceIndex)}).ToObject();
      DispatchPtr timing = Obj(effect, u"Timing");
      Put(timing, u"TriggerType", Variant::I4(record.TriggerKind));
      Put(timing, u"TriggerDelayTime", Variant::R4(record.Time));
    } else {
      DispatchPtr settings = Obj(record.Shape, u"AnimationSettings");
      Put(settings, u"AdvanceMode", Variant::I4(MapTriggerToAdvanceMode(record.TriggerKind)));
      Put(settings, u"AdvanceTime", Variant::R4(record.Time));
    }
  } catch (const ComError&) {}
}

int PPTController::RemoveSlideNarrationShape(long slide) {
  long index = GetAutoPlayEntry(slide);
  bool fromTable = index > 0;
  if (!fromTable) index = FindAutoPlayMedia(slide);
  if (index <= 0) return 0;
  try {
    Call(GetSlideShape(slide, index), u"Delete");
  } catch (const ComError&) {}
  if (fromTable) autoPlay_[size_t(slide)] = 0;
  return 1;
}

void PPTController::InsertNarrationMedia(long slide, const std::u16string& file, long position) {
  try {
    DispatchPtr shapes = GetSlideShapes(slide);
    long w = long(GetSlideWidth()), h = long(GetSlideHeight());
    // The sound's icon lies outside the slide, below its lower right corner.
    DispatchPtr shape = Call(shapes, u"AddMediaObject",
                             {Variant::Text(file), Variant::R4(float(w - 32)), Variant::R4(float(h + 32)),
                              Variant::R4(0), Variant::R4(0)})
                            .ToObject();
    if (version10_) {
      DispatchPtr timeline = Obj(GetSlide(slide), u"TimeLine");
      DispatchPtr interactive = Obj(timeline, u"InteractiveSequences");
      long sequences = Get(interactive, u"Count").ToLong().value_or(0);
      for (long i = 1; i <= sequences; ++i) {
        DispatchPtr sequence = Call(interactive, u"Item", {Variant::I4(int32_t(i))}).ToObject();
        // Deleting shifts the rest down: the first effect is deleted until
        // none is left, and one that refuses is stepped over.
        long at = 1;
        while (at <= Get(sequence, u"Count").ToLong().value_or(0)) {
          try {
            Call(Call(sequence, u"Item", {Variant::I4(int32_t(at))}).ToObject(), u"Delete");
          } catch (const ComError&) {
            ++at;
          }
        }
      }
      Call(Obj(timeline, u"MainSequence"), u"AddEffect",
           {Variant::Object(shape), Variant::I4(kMediaPlay), Variant::I4(0), Variant::I4(kWithPrevious),
            Variant::I4(int32_t(position))});
    } else {
      DispatchPtr settings = Obj(shape, u"AnimationSettings");
      Put(settings, u"Animate", Variant::I4(-1));
      Put(settings, u"AdvanceMode", Variant::I4(2));
      Put(settings, u"AdvanceTime", Variant::R4(0));
      Put(settings, u"AnimationOrder", Variant::I4(1));
      DispatchPtr play = Obj(settings, u"PlaySettings");
      Put(play, u"LoopUntilStopped", Variant::I4(0));
      Put(play, u"PauseAnimation", Variant::I4(0));
      Put(play, u"StopAfterSlides", Variant::I4(0));
      Put(play, u"HideWhileNotPlaying", Variant::I4(-1));
    }
  } catch (const ComError&) {}
  if (HasAutoPlayTable() && slide >= 0 && size_t(slide) < autoPlay_.size())
    autoPlay_[size_t(slide)] = FindAutoPlayMedia(slide);
}

int PPTController::PlaceSlideNarration(long slide, const std::u16string& file, long position) {
  RemoveSlideNarrationShape(slide);
  InsertNarrationMedia(slide, file, position);
  return 1;
}

std::u16string PPTController::AssetsFolderOfCopy(const std::u16string& path) {
  // Only the file name's extension is replaced: a folder whose name holds
  // ".ppt" stays as it is.
  std::u16string drive, folder, name, ext;
  SplitPath(path, &drive, &folder, &name, &ext);
  if (!EqualNoCase(ext, u".ppt") && !EqualNoCase(ext, u".pptx")) name += ext;
  return drive + folder + name + u"_assets";
}

void PPTController::SavePresentationCopy(const std::u16string& path, bool withNarration, long alertValue,
                                         bool extraArgument, bool classicFormat) {
  DispatchPtr presentation = GetPresentation();
  std::u16string own = GetPresentationFullPath();
  // The copy never replaces the presentation's own file.
  if (!own.empty() && SameFile(path, own))
    throw ComError(E_INVALIDARG, u"The copy would replace the presentation's own file: " + path);
  std::u16string oldAssets = GetAssetsFolder();
  {
    AlertsHeld alerts(application_, alertValue);
    Args args{Variant::Text(path), Variant::I4(classicFormat ? 1 : 11)};
    if (extraArgument) args.push_back(Variant::I4(0));
    SaveEventsLocked lock;
    Call(presentation, u"SaveCopyAs", std::move(args));
  }
  TransferAssets(AssetsFolderOfCopy(path), oldAssets, withNarration);
}

void PPTController::TransferAssets(const std::u16string& newFolder, const std::u16string& oldFolder,
                                   bool withNarration) {
  if (SamePath(newFolder, oldFolder)) return;
  if (withNarration) RelinkAssets(newFolder, oldFolder);
  CopyInteractionAssets(newFolder, oldFolder);
}

void PPTController::RelinkAssets(const std::u16string& newFolder, const std::u16string& oldFolder) {
  if (EqualNoCase(newFolder, oldFolder)) return;
  auto carry = [&](const std::u16string& source, const std::u16string& target) {
    if (source.empty() || target.empty() || !FileExists(source)) return;
    if (!FolderExists(newFolder)) CreateFolder(newFolder, true);
    CopyAssetFile(source, target);
  };
  long count = GetSlideCount();
  for (long s = 1; s <= count; ++s)
    if (!GetSlideTag(s, kNarrationTag).empty())
      carry(GetSlideNarration(s, oldFolder), GetSlideNarration(s, newFolder));
  carry(GetBackgroundAudioPath(oldFolder), GetBackgroundAudioPath(newFolder));
}

void PPTController::CopyInteractionAssets(const std::u16string& newFolder, const std::u16string& oldFolder) {
  std::u16string newInteractions = CombinePath(newFolder, u"xoassets");
  std::u16string oldInteractions = CombinePath(oldFolder, u"xoassets");
  if (!EqualNoCase(newInteractions, oldInteractions)) {
    std::vector<std::u16string> files = ListInteractionAssets(oldInteractions);
    if (!files.empty() && !FolderExists(newFolder)) CreateFolder(newFolder, true);
    for (const std::u16string& file : files) {
      if (!FolderExists(newInteractions)) CreateFolder(newInteractions, true);
      CopyAssetFile(file, CombinePath(newInteractions, GetPathFileName(file)));
    }
  }
  CopyOnDemandAssets(newFolder, oldFolder);
}

std::vector<std::u16string> PPTController::ListInteractionAssets(const std::u16string& folder) {
  std::u16string from = folder;
  if (from.empty()) {
    try {
      from = CombinePath(GetAssetsFolder(), u"xoassets");
    } catch (const ComError&) {
      return {};
    }
  }
  return FindFiles(from, u"", false, 0);
}
