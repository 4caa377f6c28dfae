// The animations of slides and shapes as the object model keeps them: the
// build settings of a shape (the older model: AnimationSettings and its
// PlaySettings, saved as the shape's AnimationInfoAtom) and the timing of a
// slide (the newer model: TimeLine with its main and interactive sequences,
// saved as the slide's timing records). A slide whose file holds no timing
// records gets one built from its shapes' build settings, so both models
// show the same effects.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/com/Dispatch.h"

namespace formats::ppt {
struct Node;
}

namespace platform::powerpoint {

// The records of the .ppt file, as the save code reads, edits and writes
// them: the record library of formats/ppt.
namespace records = formats::ppt;

class Presentation;
class Shape;
class Slide;

struct BuildSettings {
  bool animate = false;
  // The effect and its direction as the file numbers them (0 cut, 12 fly,
  // ...); EntryEffect reports them as ((effect + 1) << 8) | (direction + 1).
  uint8_t effect = 0, direction = 0;
  int32_t advanceMode = 1;  // 1 on click, 2 after the time
  double advanceTime = 0;   // seconds
  int32_t order = 0;
  // 0 the shape as one, 1..5 by paragraphs down to that level, 16 all.
  int32_t textLevel = 0;
  int32_t afterEffect = 0;  // the file's after-effect byte
  bool playOnEntry = false, hideWhileNotPlaying = false, pauseAnimation = false, loopUntilStopped = false;
  int32_t stopAfterSlides = 0;
  uint32_t dimColor = 0, soundRef = 0;
  bool changed = false;  // set through the model since the file was read
};

// One effect of a sequence.
struct TimingEffect {
  std::weak_ptr<Shape> shape;
  int32_t presetClass = 1;  // 1 entrance, 2 exit, 3 emphasis, 4 motion path, 5 media
  int32_t presetId = 1, subType = 0;
  int32_t trigger = 1;               // 1 on page click, 2 with previous, 3 after previous
  double delay = 0, duration = 0.5;  // seconds
  // An effect read from the file keeps its own record and the values it was
  // read with: while its preset, length and shape stay as read it is
  // written back as the file held it, with only its trigger and delay set,
  // so that what the model does not hold (paths, colours, repeats, text
  // ranges) is not lost.
  std::shared_ptr<const records::Node> fileRecord;
  int32_t fileClass = 0, filePreset = 0, fileSubType = 0, fileTrigger = 0, fileShape = 0;
  double fileDelay = 0, fileDuration = 0;
};

struct InteractiveSequence {
  std::weak_ptr<Shape> trigger;  // the shape whose click starts it
  std::vector<std::shared_ptr<TimingEffect>> effects;
};

struct SlideTiming {
  std::vector<std::shared_ptr<TimingEffect>> main;
  std::vector<InteractiveSequence> interactive;
  bool fromFile = false;  // the file held timing records for the slide
  bool changed = false;   // changed through the model since the file was read
};

// The office effect number (EffectType) of an effect and back: 1..53 the
// entrance presets, 83..85 play, pause and stop of media; others keep the
// preset id.
int32_t EffectTypeOf(const TimingEffect& e);
void SetEffectType(TimingEffect& e, int32_t effectType);

// Puts the animations of the slide into its slide record (a whole slide
// container as the file holds it): the build settings into each shape's
// client data and the timing records into the slide's binary tag. Only what
// was changed is written; true when the record changed.
bool WriteSlideAnimations(std::vector<uint8_t>& slideRecord, Slide& slide);

// The effect the build settings of a shape stand for.
std::shared_ptr<TimingEffect> EffectOf(const std::shared_ptr<Shape>& shape);

// The dispatch members of the two models: AnimationSettings on a shape and
// TimeLine on a slide. add registers one member of the object.
using MemberAdder = std::function<void(com::DISPID, const std::u16string&, com::DispatchObject::Handler)>;
void AddAnimationSettingsMember(Shape& shape, const MemberAdder& add);
void AddTimeLineMember(Slide& slide, const MemberAdder& add);

// After a save into the presentation's own file: what the animations hold
// is in the file now, and the next save writes only what changes after it.
void MarkAnimationsSaved(Presentation& presentation);

// The timing records of a slide (one timing root node container), as a
// reader of the file finds them in the slide's "___PPT10" binary tag.
std::vector<uint8_t> TimingRecords(const SlideTiming& timing);

}  // namespace platform::powerpoint
