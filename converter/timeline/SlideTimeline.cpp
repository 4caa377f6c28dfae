#include "converter/timeline/SlideTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/reader/Animation.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/reader/XPAnimation.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/timeline/EffectCatalogue.h"
#include "converter/timeline/FrameSequenceBuilder.h"
#include "converter/timeline/InstanceInfo.h"
#include "converter/timeline/MaskEffects.h"
#include "converter/timeline/SlideAnimation.h"
#include "converter/timeline/TimelineFrame.h"

namespace {

constexpr int64_t kPartFrames = int64_t(TimelinePart::kMaxFrames);
constexpr int32_t kEntrance = 1, kExit = 2, kMotionPath = 4;
constexpr int32_t kHideAtEnd = 1, kHideAtNext = 2;

std::string Printf(const char* format, int64_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, static_cast<long long>(value));
  return buffer;
}

// floor(seconds x 25 + 0.5), at least 1, at most the timeline's length.
int32_t FramesOf(double seconds) {
  if (!(seconds > 0)) return 1;
  const double f = std::floor(seconds * kTimelineFramesPerSecond + 0.5);
  return int32_t(std::clamp(f, 1.0, double(kMaxTimelineFrames)));
}

// The effect's duration in seconds, held to what the timeline can show.
double EffectSeconds(const XPAnimation& e) {
  return std::clamp(e.GetDuration() * 0.001, 0.0, double(kMaxTimelineFrames) / kTimelineFramesPerSecond);
}

class TimelineBuilder {
public:
  TimelineBuilder(Slide& slide, const Presentation& p, const TimelineInputs& in)
      : slide_(slide), p_(p), in_(in) {}

  void Run() {
    slide_.timeline.clear();
    slide_.timeline.push_back(MakeExportOwned(std::make_unique<TimelinePart>()));
    NamePieces();
    if (slide_.GetEffects().empty())
      EffectsFromBuilds();
    else
      BindEffects();
    StartVisibility();
    LogEffects();
    Part().frames.push_back(BuildPlacementFrame(slide_, p_));
    total_ = 1;
    frame_ = groupBase_ = LastIndex();
    for (auto& effect : slide_.GetEffects()) {
      const uint16_t previous = prevOrder_;  // read once: each instance opens its own group
      for (size_t i = 0; i < effect->GetInstanceCount(); ++i)
        if (InstanceInfo* info = effect->GetInstance(i)) Step(*effect, *info, previous);
    }
    const bool narrated = Narration();
    End(narrated);
    if (in_.clearFillColours) in_.clearFillColours();
  }

private:
  TimelinePart& Part() { return *slide_.timeline[part_]; }
  int64_t LastIndex() { return int64_t(Part().frames.size()) - 1; }
  int64_t Global(int64_t frame) const { return int64_t(part_) * kPartFrames + frame; }
  InstanceInfo* Find(const std::string& name) const { return FindInstance(slide_, name); }

  // Pieces that have no element file of their own show the file of the
  // entry before them; the entry and its pieces are told apart by an
  // "_i%03d" suffix. The new names are given after the walk, so that the
  // walk sees the map in its first order.
  void NamePieces() {
    std::vector<InstanceInfo*> order;
    for (auto& entry : slide_.instances) order.push_back(entry.second.get());
    std::vector<std::string> names;
    for (InstanceInfo* info : order) names.push_back(info->name);
    int64_t counter = 0;
    for (size_t i = 1; i < order.size(); ++i) {
      InstanceInfo& previous = *order[i - 1];
      InstanceInfo& current = *order[i];
      if (!current.elementFile.empty()) {
        counter = 0;
        continue;
      }
      current.elementFile = previous.elementFile;
      if (counter == 0) {
        names[i - 1] += "_i000";
        counter = 1;
      }
      names[i] += Printf("_i%03lld", counter++);
    }
    for (size_t i = 0; i < order.size(); ++i)
      if (names[i] != order[i]->name) RenameInstance(slide_, order[i], names[i]);
  }

  // A slide without effects of its own plays the old-style builds that the
  // lesson pass bound to its instances, by their orders: the records come
  // by shape id, and a build that came after one of a higher order would
  // join that one's click.
  void EffectsFromBuilds() {
    std::vector<const Animation*> builds;
    for (const Animation* build : in_.exportedBuilds)
      if (build) builds.push_back(build);
    std::stable_sort(builds.begin(), builds.end(),
                     [](const Animation* a, const Animation* b) { return a->order < b->order; });
    for (const Animation* build : builds) {
      auto effect = std::make_unique<XPAnimation>(*build);
      effect->SetDuration(GetEffectDurationMs(build->effect, build->direction));
      if (build->tagTimed) effect->SetStartType(XPAnimation::kWithPrevious);
      slide_.GetEffects().push_back(std::move(effect));
    }
  }

  void BindEffects() {
    uint16_t counter = 0;
    for (auto& effect : slide_.GetEffects()) {
      XPAnimation& e = *effect;
      auto bind = [&](InstanceInfo* info) {
        e.AddInstance(info);
        e.SetOrder(++counter);
      };
      const std::string key = Printf("%010lld", e.GetShapeId());
      const std::string picture = Printf("p%09lld", e.GetShapeId());
      InstanceInfo* found = Find(key);
      const bool byKey = found != nullptr;
      if (!found) found = Find(picture);
      bool firstPiece = false;
      if (!found) {
        found = Find(picture + "_i000");
        firstPiece = found != nullptr;
      }
      if (!found) {
        if (e.GetInstanceCount() > 0) {
          e.SetOrder(++counter);
        } else if (Find(key + Printf("_%04lld", e.GetLevel()))) {
          if (InstanceInfo* back = Find(key + "_back")) bind(back);
          for (int64_t level = e.GetLevel(); InstanceInfo* piece = Find(key + Printf("_%04lld", level));
               ++level)
            bind(piece);
        }
        continue;
      }
      bind(found);
      if (byKey)
        if (InstanceInfo* pictureFrame = Find(picture)) bind(pictureFrame);
      if (firstPiece)
        for (int64_t i = 1; InstanceInfo* piece = Find(picture + Printf("_i%03lld", i)); ++i) bind(piece);
    }
  }

  // An entrance's instances wait hidden until it plays. An exit leaves the
  // start visibility alone: its instance shows until it leaves.
  void StartVisibility() {
    for (auto& e : slide_.GetEffects())
      for (size_t i = 0; i < e->GetInstanceCount(); ++i)
        if (InstanceInfo* info = e->GetInstance(i)) {
          info->animated = true;
          if (e->GetClass() == kEntrance) info->visibleAtStart = false;
        }
  }

  void LogEffects() {
    ConversionLog* log = p_.GetLog();
    if (!log || !log->IsLevelOn(2)) return;
    char line[512];
    for (auto& e : slide_.GetEffects()) {
      std::snprintf(line, sizeof line,
                    "XPAnim for shape %d associated with %d objects @ %d delay:", e->GetShapeId(),
                    int(e->GetInstanceCount()), e->GetDelay());
      log->Debug(line, 2);
      for (size_t i = 0; i < e->GetInstanceCount(); ++i)
        if (const InstanceInfo* info = e->GetInstance(i)) {
          std::snprintf(line, sizeof line, "shape filename: %s, visible: %d", info->elementFile.c_str(),
                        int(info->visibleAtStart));
          log->Debug(line, 2);
        }
    }
  }

  // Appends a frame to the current part, or opens the next part on a fresh
  // placement frame when this one is full. False once the timeline has its
  // largest length.
  bool Append() {
    if (total_ >= kMaxTimelineFrames) {
      WarnCut();
      return false;
    }
    if (Part().frames.size() >= TimelinePart::kMaxFrames) {
      slide_.timeline.push_back(MakeExportOwned(std::make_unique<TimelinePart>()));
      part_ = slide_.timeline.size() - 1;
      Part().frames.push_back(PlacementFrameNow());
      frame_ = groupBase_ = 0;
    } else {
      Part().frames.push_back(std::make_unique<TimelineFrame>());
    }
    ++total_;
    Use(LastIndex());
    return true;
  }

  // The placement frame that opens a later part shows each instance as the
  // effects so far have left it. The start visibility that the lesson file
  // and the presentation file read stays as it was.
  std::unique_ptr<TimelineFrame> PlacementFrameNow() {
    std::vector<std::pair<InstanceInfo*, bool>> saved;
    for (auto [info, shown] : shown_) {
      saved.emplace_back(info, info->visibleAtStart);
      info->visibleAtStart = shown;
    }
    auto frame = BuildPlacementFrame(slide_, p_);
    for (auto [info, flag] : saved) info->visibleAtStart = flag;
    return frame;
  }

  void Use(int64_t frame) {
    usedPart_ = part_;
    usedFrame_ = frame;
  }

  void WarnCut() {
    if (cut_) return;
    cut_ = true;
    ConversionLog* log = p_.GetLog();
    if (!log) return;
    const std::string text = "The timeline of slide " + std::to_string(slide_.GetId()) + " is cut at " +
                             std::to_string(kMaxTimelineFrames) + " frames";
    log->AddWarning("Slide", text);
    log->Debug(text, 0);
  }

  // Where the step starts: in the group of the effects before it, or in a
  // group of its own after its gap (and after a click when it starts on one).
  void Group(const XPAnimation& e, uint16_t previous) {
    const uint16_t order = e.GetOrder();
    if (order <= previous) {
      frame_ = groupBase_;
      return;
    }
    const int64_t delayFrames = int64_t(e.GetDelay()) * 25 / 1000;
    bool keep = false;
    int64_t gap = 0;
    if (e.GetStartType() == XPAnimation::kWithPrevious) {
      const int64_t target = std::max<int64_t>(groupRef_ + delayFrames, 0);
      if (frame_ >= target) {
        frame_ = target;
        keep = true;
      } else {
        gap = target - frame_;
      }
    } else {
      groupRef_ = frame_;
      gap = std::max<int64_t>(delayFrames - appended_, 0);
    }
    for (int64_t i = 0; i < gap; ++i)
      if (!Append()) break;
    if (e.GetStartType() == XPAnimation::kOnClick) {
      if (!(usedPart_ == part_ && usedFrame_ == 0)) Append();
      slide_.timeline[usedPart_]->frames[size_t(usedFrame_)]->stop = true;
    }
    groupBase_ = LastIndex();
    prevOrder_ = order;
    if (!keep) frame_ = groupBase_;
  }

  void Step(const XPAnimation& e, InstanceInfo& info, uint16_t previous) {
    if (!info.currentMatrix || !info.startMatrix) {  // an instance the placement frame did not see
      const SwfMatrix m = InstancePlacementMatrix(info);
      if (!info.startMatrix) info.startMatrix = std::make_unique<SwfMatrix>(m);
      if (!info.currentMatrix) info.currentMatrix = std::make_unique<SwfMatrix>(m);
    }
    Group(e, previous);

    EffectStep step;
    step.effect = &e;
    step.matrix = e.GetClass() == kMotionPath ? *info.startMatrix : *info.currentMatrix;
    const SwfRect r = TransformRect(info.bounds, step.matrix);
    step.xmin = r.xmin, step.xmax = r.xmax, step.ymin = r.ymin, step.ymax = r.ymax;
    step.seconds = EffectSeconds(e);
    if (in_.fillColour) step.fillColour = in_.fillColour(uint32_t(e.GetShapeId()));
    EffectSequences seq;
    seq.colours.Assign(IdentityCxform());
    BuildEffectSequences(step, seq);

    // The bounce counts its frames its own way; its mask lasts as long.
    const int32_t frames =
        seq.frames > 0 ? int32_t(std::min<int64_t>(seq.frames, kMaxTimelineFrames)) : EffectFrameCount(e);
    std::unique_ptr<MaskEffect> mask;
    const MaskChoice choice = MaskForEffect(e.GetType(), e.GetSubType());
    if (!choice.name.empty()) {
      mask = std::make_unique<MaskEffect>();
      mask->objectNumber = info.number;
      mask->SetName(choice.name);
      mask->durationFrames = frames;
    }
    if (e.GetClass() == kExit || e.GetAfterEffect() == kHideAtEnd) HideOnLastFrame(seq, frames);
    Lay(info, seq, frames, std::move(mask));

    appended_ = frame_ - groupBase_;
    hide_ = e.GetAfterEffect() == kHideAtNext ? &info : nullptr;
  }

  // The instance turns transparent on the effect's last frame.
  static void HideOnLastFrame(EffectSequences& seq, int32_t frames) {
    const size_t n = std::max(seq.matrices.Size(), size_t(frames));
    const SwfCxform last = seq.colours.Size() ? seq.colours[seq.colours.Size() - 1] : IdentityCxform();
    while (seq.colours.Size() + 1 < n) seq.colours.Append(last);
    seq.colours.Append(TransparentCxform());
  }

  void Lay(InstanceInfo& info, const EffectSequences& seq, int32_t frames, std::unique_ptr<MaskEffect> mask) {
    size_t mi = 0, ci = 0;
    std::optional<SwfMatrix> lastMatrix;
    for (int64_t k = 0; mi < seq.matrices.Size() || ci < seq.colours.Size() || k < frames; ++k) {
      if (frame_ + 1 >= int64_t(Part().frames.size())) {
        if (!Append()) break;
        frame_ = LastIndex();
      } else {
        ++frame_;
      }
      Use(frame_);
      TimelineFrame& frame = *Part().frames[size_t(frame_)];
      if (k == 0) {
        if (hide_) {
          frame.placements.push_back(
              std::make_unique<SwfPlaceObject2>(false, false, false, true, uint16_t(hide_->depth), 0,
                                                std::nullopt, TransparentCxform(), 0, std::nullopt, 0));
          hide_->visibleAtStart = false;
          shown_[hide_] = false;
        }
        if (mask) frame.masks.push_back(std::move(mask));
        if (info.child && info.child->kind == InteractiveObjectInfo::kFlashOrAnimatedPicture)
          frame.objects.push_back(info.child);
      }
      std::optional<SwfCxform> cxform;
      if (ci < seq.colours.Size()) {
        const SwfCxform& c = seq.colours[ci++];
        cxform = info.cxform ? ConcatCxform(*info.cxform, c) : c;
      } else if (info.cxform) {
        cxform = *info.cxform;
      }
      std::optional<SwfMatrix> matrix;
      if (mi < seq.matrices.Size()) matrix = lastMatrix = seq.matrices[mi++];
      if (cxform) shown_[&info] = !(cxform->hasMult && cxform->mult[3] == 0);
      if (matrix || cxform)
        frame.placements.push_back(std::make_unique<SwfPlaceObject2>(
            false, false, false, true, uint16_t(info.depth), 0, matrix, cxform, 0, std::nullopt, 0));
    }
    if (lastMatrix) info.currentMatrix = std::make_unique<SwfMatrix>(*lastMatrix);
  }

  // The slide lasts at least as long as its narration: every narration part
  // but the last is one part of the timeline long.
  bool Narration() {
    const uint32_t parts = slide_.narrationParts;
    const std::string& base = slide_.narrationName;
    if (parts == 0 || base.empty()) return false;
    const std::string file =
        parts > 1 ? base + Printf("_%03lld", int64_t(parts) - 1) + ".swf" : base + ".swf";
    uint16_t count = 0;
    if (file.find_first_of("/\\") == std::string::npos) {  // a bare name, read inside the export folder
      const std::string folder = p_.GetExportFolderA();
      count = ReadSwfFrameCount(folder.empty() ? file : folder + "/" + file);
    }
    const int64_t limit = (int64_t(parts) - 1) * kPartFrames + std::max<int64_t>(count, 1) - 1;
    if (Global(frame_) >= limit) return false;
    while (Global(LastIndex()) < limit)
      if (!Append()) break;
    return true;
  }

  // A transition that moves on after a time runs the slide to that time and
  // needs no stop; otherwise the player waits on the last frame.
  void End(bool narrated) {
    const int64_t p = narrated ? LastIndex() : frame_;
    const SlideTransition* t = slide_.GetTransition();
    if (t && (t->transitionType & SlideTransition::kAdvanceAfterTime)) {
      const int64_t target = int64_t(t->time) * 25 / 1000 - 1;
      for (int64_t n = target - Global(p); n > 0; --n)
        if (!Append()) break;
      return;
    }
    Part().frames.back()->stop = true;
  }

  Slide& slide_;
  const Presentation& p_;
  const TimelineInputs& in_;
  size_t part_ = 0;
  int64_t frame_ = 0, groupBase_ = 0, groupRef_ = 0, appended_ = 0;
  uint16_t prevOrder_ = 0;
  InstanceInfo* hide_ = nullptr;
  size_t usedPart_ = 0;
  int64_t usedFrame_ = 0;
  int64_t total_ = 0;
  bool cut_ = false;
  // Whether each instance an effect placed shows after its last placement.
  std::unordered_map<InstanceInfo*, bool> shown_;
};

}  // namespace

int32_t EffectFrameCount(const XPAnimation& effect) { return FramesOf(EffectSeconds(effect)); }

std::string SlideMovieName(int32_t slideId, size_t part, size_t partCount) {
  char name[64];
  if (partCount == 1)
    std::snprintf(name, sizeof name, "slide_%08d.swf", slideId);
  else
    std::snprintf(name, sizeof name, "slide_%08d_%03zu.swf", slideId, part);
  return name;
}

void GenerateTimeline(Slide& slide, const Presentation& presentation, const TimelineInputs& inputs) {
  TimelineBuilder(slide, presentation, inputs).Run();
}
