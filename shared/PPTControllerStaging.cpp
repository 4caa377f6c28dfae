// The controller's members for the pre-conversion's working copy: the
// presentation worked on, saving a copy with its assets beside it, slide
// transitions, animation timings written back, the slide's narration sound
// and shape tags by the tag table.
//
// Members are called by name (see PPTControllerEdit.cpp).
#include <filesystem>
#include <optional>

#include "shared/FileUtil.h"
#include "shared/FolderTree.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/PptDispatch.h"
#include "shared/PresentationTagTable.h"

using namespace platform::com;

namespace {

using DispatchPtr = PPTController::DispatchPtr;

// InsertNarrationMedia passes these to AddEffect as the kind of effect and its trigger.
constexpr int32_t kMediaPlay = 83, kWithPrevious = 2;

DispatchPtr Obj(const DispatchPtr& object, const std::u16string& name, Args args = {}) {
  return Get(object, name, std::move(args)).ToObject();
}

// Office's own true is -1, not 1, so a C++ bool can't be passed on as it is.
Variant MsoBool(bool v) { return Variant::I4(v ? -1 : 0); }

// PowerPoint's alert setting (member 2011 of the application's options
// object, 2037) held at -1 or 0 while it lives, then given back.
class AlertsHeld {
public:
  AlertsHeld(PPTController& c, long alertValue) {
    try {
      options_ = c.GetApplicationObject2037();
      // The old value must be read before the new one is put, or the destructor would give back
      // the value set here.
      before_ = GetId(options_, 2011).ToLong();
      InvokeId(options_, 2011, CallKind::PropertyPut, {Variant::I4(alertValue != 0 ? -1 : 0)});
    } catch (const ComError&) {
      before_.reset();  // without the options object the save goes on as the settings stand
    }
  }
  ~AlertsHeld() {
    if (before_) InvokeId(options_, 2011, CallKind::PropertyPut, {Variant::I4(*before_)});
  }
  AlertsHeld(const AlertsHeld&) = delete;
  AlertsHeld& operator=(const AlertsHeld&) = delete;

private:
  DispatchPtr options_;
  // Holds a value only if the old setting was read as a number and the change went through;
  // otherwise the destructor leaves the setting alone.
  std::optional<int32_t> before_;
};

// The core's save events locked while it lives.
class SaveEventsLocked {
public:
  SaveEventsLocked() { LockSaveEvents(1); }
  // Runs also when the save raises, so the lock doesn't outlast a failed SaveCopyAs.
  ~SaveEventsLocked() { LockSaveEvents(0); }
  SaveEventsLocked(const SaveEventsLocked&) = delete;
  SaveEventsLocked& operator=(const SaveEventsLocked&) = delete;
};

// Whether two paths name one file: the same text, or the same file on disk
// (through another spelling or a link).
bool SameFile(const std::u16string& a, const std::u16string& b) {
  // The comparison by text comes first because it needs no file on disk.
  if (SamePath(a, b)) return true;
  std::error_code ec;
  // With an error code, equivalent does not throw; a path that can't be looked up, such as a copy
  // not yet written, counts as a different file.
  return std::filesystem::equivalent(NativePath(a), NativePath(b), ec) && !ec;
}

}  // namespace

PPTController::DispatchPtr PPTController::GetSlideMaster() { return Obj(GetPresentation(), u"SlideMaster"); }

PPTController::DispatchPtr PPTController::GetTitleMaster() { return Obj(GetPresentation(), u"TitleMaster"); }

// Nothing is caught here, so a failed opening reaches the caller as a ComError, unlike in the
// transition setters below.
PPTController::DispatchPtr PPTController::OpenPresentation(const std::u16string& path, bool readOnly,
                                                           bool untitled, bool withWindow) {
  return Call(GetPresentations(), u"Open",
              {Variant::Text(path), MsoBool(readOnly), MsoBool(untitled), MsoBool(withWindow)})
      .ToObject();
}

// A negative time is stored as 0. A failing call is swallowed, and the slide then keeps the time
// it had.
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

// The overloads that take a tag index turn it into the tag's name and pass it on, so access by
// index and by name meets the same tag.
void PPTController::DeleteShapeTag(const DispatchPtr& shape, int tagIndex) {
  DeleteObjectTagByName(shape, PresentationTagName(tagIndex));
}

void PPTController::SetShapeTag(const DispatchPtr& shape, int tagIndex, const std::u16string& value) {
  SetObjectTagByName(shape, PresentationTagName(tagIndex), value);
}

std::u16string PPTController::GetShapeTag(const DispatchPtr& shape, int tagIndex) {
  return GetShapeTag(shape, PresentationTagName(tagIndex));
}

// Triggers 2 and 3 both become mode 2, so the difference between them is lost in the older
// AnimationSettings; -1 becomes -2, and everything else becomes 1.
int32_t PPTController::MapTriggerToAdvanceMode(int32_t trigger) {
  if (trigger == 2 || trigger == 3) return 2;
  if (trigger == -1) return -2;
  return 1;
}

// With version10_ the effect is found by the record's SequenceIndex in the main sequence;
// otherwise the record's Shape carries the settings, and the index is not used. A failure ends the
// work quietly, and what was put before it stays.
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

// The index comes from the auto-play table if it has one for the slide, otherwise from a search of
// the slide. The result is 0 when neither gives a shape, and 1 once an index was found.
int PPTController::RemoveSlideNarrationShape(long slide) {
  long index = GetAutoPlayEntry(slide);
  bool fromTable = index > 0;
  if (!fromTable) index = FindAutoPlayMedia(slide);
  if (index <= 0) return 0;
  try {
    Call(GetSlideShape(slide, index), u"Delete");
  } catch (const ComError&) {}
  // Deleting a shape moves the later ones down, so the stored index would now point at another
  // shape.
  if (fromTable) autoPlay_[size_t(slide)] = 0;
  return 1;
}

void PPTController::InsertNarrationMedia(long slide, const std::u16string& file, long position) {
  try {
    DispatchPtr shapes = GetSlideShapes(slide);
    // Sizes are cut to whole points. On a slide of 720 by 540 the sound goes to left 688 and top
    // 572, with no width or height.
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
      // Goes through each interactive sequence of the slide, whichever shape its effects belong
      // to.
      for (long i = 1; i <= sequences; ++i) {
        DispatchPtr sequence = Call(interactive, u"Item", {Variant::I4(int32_t(i))}).ToObject();
        // Deleting shifts the rest down: the first effect is deleted until
        // none is left, and one that refuses is stepped over.
        long at = 1;
        // The count is read again on each round because it shrinks. With effects A, B and C where
        // B refuses, A goes, B moves to place 1 and is stepped over, C goes from place 2, and the
        // loop ends with a count of 1.
        while (at <= Get(sequence, u"Count").ToLong().value_or(0)) {
          try {
            Call(Call(sequence, u"Item", {Variant::I4(int32_t(at))}).ToObject(), u"Delete");
          } catch (const ComError&) {
            ++at;
          }
        }
      }
      // The last argument is the place in the main sequence. The trigger lets the sound start
      // together with the effect before it, without a click.
      Call(Obj(timeline, u"MainSequence"), u"AddEffect",
           {Variant::Object(shape), Variant::I4(kMediaPlay), Variant::I4(0), Variant::I4(kWithPrevious),
            Variant::I4(int32_t(position))});
    } else {
      // The older model takes no position: the sound becomes first in the animation order and
      // starts by time with no delay.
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
  // Reached also after a failure above, since the exception ends there. The index is looked up
  // afresh because shapes may have been added; slides outside the table are passed over.
  if (HasAutoPlayTable() && slide >= 0 && size_t(slide) < autoPlay_.size())
    autoPlay_[size_t(slide)] = FindAutoPlayMedia(slide);
}

// The old sound must go first, because the insertion rewrites the table entry by which the removal
// finds it.
int PPTController::PlaceSlideNarration(long slide, const std::u16string& file, long position) {
  RemoveSlideNarrationShape(slide);
  InsertNarrationMedia(slide, file, position);
  return 1;
}

void PPTController::SavePresentationCopy(const std::u16string& path, bool withNarration, long alertValue,
                                         bool extraArgument, bool classicFormat) {
  DispatchPtr presentation = GetPresentation();
  // An empty path means there is no file to protect, so the comparison is skipped. The check comes
  // before any setting is changed.
  std::u16string own = GetPresentationFullPath();
  // The copy never replaces the presentation's own file.
  if (!own.empty() && SameFile(path, own))
    throw ComError(E_INVALIDARG, u"The copy would replace the presentation's own file: " + path);
  std::u16string oldAssets = GetAssetsFolder();
  {
    // The block ends before the assets are moved, so by then the lock is released and the alert
    // setting given back, in that order. If the save raises, both still happen and no assets are
    // transferred.
    AlertsHeld alerts(*this, alertValue);
    Args args{Variant::Text(path), Variant::I4(classicFormat ? 1 : 11)};
    // Unless asked for, the third argument is left out of the call altogether.
    if (extraArgument) args.push_back(Variant::I4(0));
    SaveEventsLocked lock;
    Call(presentation, u"SaveCopyAs", std::move(args));
  }
  TransferAssets(AssetsFolderOfPath(path), oldAssets, withNarration);
}
