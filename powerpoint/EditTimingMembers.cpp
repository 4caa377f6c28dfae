// AnimationSettings (with its PlaySettings) on shapes and TimeLine (with
// its sequences, effects and their timing) on slides. A change through one
// model is carried into the other: the shape's build settings and its first
// effect of the main sequence stay in step.
#include <algorithm>

#include "powerpoint/Animations.h"
#include "powerpoint/PowerPoint.h"
#include "powerpoint/Facade.h"

namespace platform::powerpoint {

using com::ComError;

namespace {

Variant Long(int32_t v) { return Variant::I4(v); }
// True travels as the integer -1, as Office's tri-state values do, and not as a Boolean variant.
Variant MsoBool(bool v) { return Variant::I4(v ? -1 : 0); }

// Marks the presentation as having unsaved changes. A slide that belongs to no presentation is
// passed over.
void Touch(Slide& slide) {
  if (auto p = slide.GetPresentation()) p->saved = false;
}

// Gives the earliest effect in main-sequence order, or null when the shape has none. An effect
// whose shape is gone locks to null and so matches no live shape. Interactive sequences are not
// searched.
std::shared_ptr<TimingEffect> FirstEffectFor(Slide& slide, const Shape* shape) {
  for (const auto& e : slide.timing.main)
    if (e->shape.lock().get() == shape) return e;
  return nullptr;
}

// The build settings of the shape as its first main-sequence effect says.
void BuildFromEffect(Shape& shape, const TimingEffect& e, int32_t order) {
  // Trigger 1 gives mode 1 with time 0, even if the effect holds a delay. Triggers 2 and 3 both
  // give mode 2 with the effect's delay, so trigger 3 with delay 1.5 becomes mode 2, time 1.5.
  BuildSettings& b = shape.build;
  b.animate = true;
  b.advanceMode = e.trigger == 1 ? 1 : 2;
  b.advanceTime = e.trigger == 1 ? 0 : e.delay;
  // An order of 0 means the caller has no position to report, and the stored order stays as it
  // was.
  if (order > 0) b.order = order;
  // The flag is only set here, never cleared: other preset classes leave it as it stands.
  if (e.presetClass == 5) b.playOnEntry = true;
  b.changed = true;
}

// The shape's first main-sequence effect as its build settings say; one is
// added or the shape's effects removed as Animate says.
void EffectFromBuild(Slide& slide, const std::shared_ptr<Shape>& shape, bool withEffect) {
  SlideTiming& t = slide.timing;
  auto& main = t.main;
  // Turning the animation off removes every main-sequence effect of the shape, not just the first.
  // Effects in interactive sequences stay.
  if (!shape->build.animate) {
    main.erase(
        std::remove_if(main.begin(), main.end(), [&](const auto& e) { return e->shape.lock() == shape; }),
        main.end());
  } else if (auto e = FirstEffectFor(slide, shape.get())) {
    // The existing effect is rewritten in place rather than replaced, so it keeps its position and
    // duration, and Effect and Timing objects already handed out still refer to it.
    std::shared_ptr<TimingEffect> from = EffectOf(shape);
    e->trigger = from->trigger, e->delay = from->delay;
    // Without withEffect only trigger and delay are carried over, so a change of the advance mode
    // or time does not overwrite an effect type chosen through the time line.
    if (withEffect)
      e->presetClass = from->presetClass, e->presetId = from->presetId, e->subType = from->subType;
  } else {
    main.push_back(EffectOf(shape));
  }
  t.changed = true;
}

// A property of the build settings: get, or put and carry into the timing.
template <class T, class Get, class Put>
void BuildMember(Facade& f, com::DISPID id, const std::u16string& name, std::weak_ptr<Shape> weak, Get get,
                 Put put, int timingFollows) {
  // The handler holds the shape weakly and locks it on each call, so a property object that
  // outlives its shape fails with an error. timingFollows is 0 when only the shape changes, 1 when
  // trigger and delay go to the first effect, and 2 when the effect type goes too.
  f.Member(id, name, [weak, get, put, timingFollows](CallKind kind, Args& args) -> Variant {
    std::shared_ptr<Shape> s = Lock(weak);
    if (kind != CallKind::PropertyPut) return get(s->build);
    // The put functions check their argument before they store it. A refused value throws here,
    // before the build settings, the timing or the saved flag are marked.
    put(s->build, args);
    s->build.changed = true;
    // A shape without a slide keeps the new build setting, but there is no timing to update.
    if (std::shared_ptr<Slide> slide = s->GetSlide()) {
      if (timingFollows) EffectFromBuild(*slide, s, timingFollows == 2);
      Touch(*slide);
    }
    return Variant();
  });
}

DispatchPtr PlaySettings(const std::weak_ptr<Shape>& weak) {
  auto f = std::make_shared<Facade>(u"PlaySettings");
  // Capturing by reference is sound because this lambda runs only inside PlaySettings. The
  // handlers it registers outlive the call, and they hold their own copies of the member pointer
  // and the weak shape.
  auto flag = [&](com::DISPID id, const std::u16string& name, bool BuildSettings::*field) {
    BuildMember<bool>(
        *f, id, name, weak, [field](const BuildSettings& b) { return MsoBool(b.*field); },
        [field](BuildSettings& b, Args& args) { b.*field = Facade::BoolArg(args, 0); }, 0);
  };
  flag(2004, u"HideWhileNotPlaying", &BuildSettings::hideWhileNotPlaying);
  flag(2005, u"LoopUntilStopped", &BuildSettings::loopUntilStopped);
  flag(2006, u"PlayOnEntry", &BuildSettings::playOnEntry);
  flag(2008, u"PauseAnimation", &BuildSettings::pauseAnimation);
  // A negative count is stored as 0 rather than refused.
  BuildMember<int32_t>(
      *f, 2009, u"StopAfterSlides", weak, [](const BuildSettings& b) { return Long(b.stopAfterSlides); },
      [](BuildSettings& b, Args& args) { b.stopAfterSlides = std::max(0, Facade::LongArg(args, 0)); }, 0);
  return f;
}

DispatchPtr AnimationSettings(const std::weak_ptr<Shape>& weak) {
  auto f = std::make_shared<Facade>(u"AnimationSettings");
  BuildMember<int32_t>(
      *f, 2007, u"AnimationOrder", weak, [](const BuildSettings& b) { return Long(b.order); },
      [](BuildSettings& b, Args& args) { b.order = std::max(0, Facade::LongArg(args, 0)); }, 0);
  BuildMember<int32_t>(
      *f, 2008, u"AdvanceMode", weak, [](const BuildSettings& b) { return Long(b.advanceMode); },
      [](BuildSettings& b, Args& args) {
        int32_t m = Facade::LongArg(args, 0);
        if (m != 1 && m != 2) throw ComError(com::E_INVALIDARG, u"The advance mode is 1 or 2");
        b.advanceMode = m;
      },
      1);
  BuildMember<double>(
      *f, 2009, u"AdvanceTime", weak,
      [](const BuildSettings& b) { return Variant::R4(float(b.advanceTime)); },
      [](BuildSettings& b, Args& args) {
        double t = Facade::DoubleArg(args, 0);
        // The test is written as a negated range so that NaN, which fails each comparison, is
        // refused as well.
        if (!(t >= 0 && t <= 2147483.0))
          throw ComError(com::E_INVALIDARG, u"The advance time is out of range");
        b.advanceTime = t;
      },
      1);
  BuildMember<int32_t>(
      *f, 2011, u"TextLevelEffect", weak, [](const BuildSettings& b) { return Long(b.textLevel); },
      [](BuildSettings& b, Args& args) {
        int32_t l = Facade::LongArg(args, 0);
        // Levels 0 to 5 and the single value 16 are accepted; 6 to 15 are refused.
        if (!(l >= 0 && l <= 5) && l != 16) throw ComError(com::E_INVALIDARG, u"No such text level");
        b.textLevel = l;
      },
      0);
  BuildMember<bool>(
      *f, 2013, u"Animate", weak, [](const BuildSettings& b) { return MsoBool(b.animate); },
      [](BuildSettings& b, Args& args) { b.animate = Facade::BoolArg(args, 0); }, 2);
  // The value packs effect + 1 into the high byte and direction + 1 into the low byte: effect 12
  // with direction 3 reads as 0x0D04, and putting 0x0D04 gives 12 and 3 back. The offset of one
  // keeps 0 free to mean a shape that is not animated.
  BuildMember<int32_t>(
      *f, 2012, u"EntryEffect", weak,
      [](const BuildSettings& b) { return Long(b.animate ? (b.effect + 1) << 8 | (b.direction + 1) : 0); },
      [](BuildSettings& b, Args& args) {
        int32_t v = Facade::LongArg(args, 0);
        // Zero resets effect and direction to 0 but leaves Animate alone; the shape's effects are
        // removed through Animate.
        if (v == 0) {
          b.effect = 0, b.direction = 0;
          return;
        }
        // Both bytes must be at least 1, because taking 1 from a zero byte would wrap to 255 in
        // uint8_t. 0x0200 is within the range yet fails on its low byte.
        if (v < 0x101 || v > 0xFFFF || (v & 0xFF) == 0) throw ComError(com::E_INVALIDARG, u"No such effect");
        b.effect = uint8_t((v >> 8) - 1), b.direction = uint8_t((v & 0xFF) - 1);
      },
      2);
  f->Member(2010, u"PlaySettings", [weak](CallKind, Args&) { return Variant::Object(PlaySettings(weak)); });
  return f;
}

// ---- TimeLine

struct Place {
  // A sequence is named by slide and number, not by pointer, so each call looks it up afresh and
  // no object keeps the slide alive.
  std::weak_ptr<Slide> slide;
  int32_t sequence;  // 0 the main sequence, n the n-th interactive one
};

// Interactive sequence n sits at index n - 1. The number is checked on each call because the list
// may have become shorter since the caller's object was made.
std::vector<std::shared_ptr<TimingEffect>>& Effects(Slide& slide, int32_t sequence) {
  if (sequence == 0) return slide.timing.main;
  if (size_t(sequence) > slide.timing.interactive.size())
    throw ComError(com::E_FAIL, u"The sequence was deleted");
  return slide.timing.interactive[size_t(sequence - 1)].effects;
}

DispatchPtr EffectObject(const Place& place, const std::shared_ptr<TimingEffect>& effect);

// The handlers share ownership of the effect, so its values can still be read after it has been
// taken out of its sequence.
DispatchPtr TimingObject(const Place& place, const std::shared_ptr<TimingEffect>& effect) {
  auto f = std::make_shared<Facade>(u"Timing");
  // Runs after each put. The shape's build settings follow only if the effect is in the main
  // sequence and is the shape's first one there. A later effect, or one already deleted, leaves
  // them alone.
  auto changed = [place, effect](bool syncBuild) {
    std::shared_ptr<Slide> s = Lock(place.slide);
    s->timing.changed = true;
    Touch(*s);
    std::shared_ptr<Shape> shape = effect->shape.lock();
    if (syncBuild && place.sequence == 0 && shape && FirstEffectFor(*s, shape.get()) == effect)
      BuildFromEffect(*shape, *effect, 0);
  };
  f->Member(2003, u"Duration", [effect, changed](CallKind kind, Args& args) {
    if (kind != CallKind::PropertyPut) return Variant::R4(float(effect->duration));
    double d = Facade::DoubleArg(args, 0);
    if (!(d >= 0.01 && d <= 59.0)) throw ComError(com::E_INVALIDARG, u"The duration is out of range");
    effect->duration = d;
    // No sync is asked for, since BuildFromEffect copies no duration.
    changed(0);
    return Variant();
  });
  f->Member(2004, u"TriggerType", [effect, changed](CallKind kind, Args& args) {
    if (kind != CallKind::PropertyPut) return Long(effect->trigger);
    int32_t t = Facade::LongArg(args, 0);
    if (t < 1 || t > 3) throw ComError(com::E_INVALIDARG, u"No such trigger");
    effect->trigger = t;
    changed(true);
    return Variant();
  });
  f->Member(2005, u"TriggerDelayTime", [effect, changed](CallKind kind, Args& args) {
    if (kind != CallKind::PropertyPut) return Variant::R4(float(effect->delay));
    double d = Facade::DoubleArg(args, 0);
    if (!(d >= 0 && d <= 2147483.0)) throw ComError(com::E_INVALIDARG, u"The delay is out of range");
    effect->delay = d;
    // While the trigger is 1 the effect keeps this delay, but the shape's advance time stays 0;
    // changing the trigger to 2 or 3 later brings the delay across.
    changed(true);
    return Variant();
  });
  return f;
}

DispatchPtr EffectObject(const Place& place, const std::shared_ptr<TimingEffect>& effect) {
  auto f = std::make_shared<Facade>(u"Effect");
  f->Member(2003, u"Shape", [effect](CallKind, Args&) { return Variant::Object(Lock(effect->shape)); });
  f->Member(2009, u"Timing",
            [place, effect](CallKind, Args&) { return Variant::Object(TimingObject(place, effect)); });
  f->Member(2010, u"EffectType", [place, effect](CallKind kind, Args& args) {
    if (kind != CallKind::PropertyPut) return Long(EffectTypeOf(*effect));
    int32_t t = Facade::LongArg(args, 0);
    if (t < 0 || t > 0xFF) throw ComError(com::E_INVALIDARG, u"No such effect type");
    SetEffectType(*effect, t);
    std::shared_ptr<Slide> s = Lock(place.slide);
    s->timing.changed = true;
    Touch(*s);
    return Variant();
  });
  f->Member(2007, u"Delete", [place, effect](CallKind, Args&) {
    std::shared_ptr<Slide> s = Lock(place.slide);
    // The effect is found by identity, not by index, so changes to the list meanwhile do no harm
    // and a second Delete on the same object fails.
    auto& list = Effects(*s, place.sequence);
    auto it = std::find(list.begin(), list.end(), effect);
    if (it == list.end()) throw ComError(com::E_FAIL, u"The effect was deleted");
    list.erase(it);
    std::shared_ptr<Shape> shape = effect->shape.lock();
    // This must come after the erase, so that the search no longer sees the deleted effect.
    // Animate goes off only when the shape has no main-sequence effect left.
    if (place.sequence == 0 && shape && !FirstEffectFor(*s, shape.get())) {
      shape->build.animate = false;
      shape->build.changed = true;
    }
    s->timing.changed = true;
    Touch(*s);
    return Variant();
  });
  return f;
}

DispatchPtr SequenceObject(const Place& place) {
  auto f = std::make_shared<Facade>(u"Sequence");
  f->Member(11, u"Count", [place](CallKind, Args&) {
    return Long(int32_t(Effects(*Lock(place.slide), place.sequence).size()));
  });
  f->Member(0, u"Item", [place](CallKind, Args& args) {
    auto& list = Effects(*Lock(place.slide), place.sequence);
    int32_t i = Facade::LongArg(args, 0);
    // Indexes start at 1. Testing i < 1 first keeps a negative value from turning into a huge
    // size_t. The object returned is tied to the effect itself, so it stays with it when the list
    // shifts.
    if (i < 1 || size_t(i) > list.size()) throw ComError(com::DISP_E_BADINDEX, u"The index is out of range");
    return Variant::Object(EffectObject(place, list[size_t(i - 1)]));
  });
  // AddEffect(Shape, effectId, level, trigger, index): index -1 or past
  // the end appends.
  f->Member(2003, u"AddEffect", [place](CallKind, Args& args) {
    std::shared_ptr<Slide> s = Lock(place.slide);
    auto shape = std::dynamic_pointer_cast<Shape>(Facade::ObjectArg(args, 0));
    // The shape must be on this very slide; one from another slide is refused, as is an argument
    // that is no shape.
    if (!shape || shape->GetSlide() != s)
      throw ComError(com::E_INVALIDARG, u"The shape is not on this slide");
    auto e = std::make_shared<TimingEffect>();
    e->shape = shape;
    // Effect type and trigger both default to 1 when left out. All arguments are read and checked
    // before the insert, so a refused call leaves the sequence unchanged.
    SetEffectType(*e, args.size() > 1 ? Facade::LongArg(args, 1) : 1);
    int32_t trigger = args.size() > 3 ? Facade::LongArg(args, 3) : 1;
    if (trigger < 1 || trigger > 3) throw ComError(com::E_INVALIDARG, u"No such trigger");
    e->trigger = trigger;
    auto& list = Effects(*s, place.sequence);
    int32_t index = args.size() > 4 ? Facade::LongArg(args, 4) : -1;
    // With three effects, index 2 gives position 1 and the new effect becomes the second; index 0,
    // -1 or 4 gives position 3, the end.
    size_t at = index < 1 || size_t(index) > list.size() ? list.size() : size_t(index - 1);
    list.insert(list.begin() + ptrdiff_t(at), e);
    // The test follows the insert because the position decides it: an effect placed behind an
    // older one of the same shape does not change the build settings. Otherwise the order becomes
    // the 1-based position, so position 0 gives order 1.
    if (place.sequence == 0 && FirstEffectFor(*s, shape.get()) == e)
      BuildFromEffect(*shape, *e, int32_t(at) + 1);
    s->timing.changed = true;
    Touch(*s);
    return Variant::Object(EffectObject(place, e));
  });
  f->Member(2005, u"FindFirstAnimationFor", [place](CallKind, Args& args) {
    std::shared_ptr<Slide> s = Lock(place.slide);
    auto shape = std::dynamic_pointer_cast<Shape>(Facade::ObjectArg(args, 0));
    // Gives an empty Variant, not an error, when the shape has no effect here or the argument is
    // not a shape.
    for (const auto& e : Effects(*s, place.sequence))
      if (shape && e->shape.lock() == shape) return Variant::Object(EffectObject(place, e));
    return Variant();
  });
  return f;
}

DispatchPtr TimeLineObject(const std::weak_ptr<Slide>& weak) {
  auto f = std::make_shared<Facade>(u"TimeLine");
  f->Member(2003, u"MainSequence", [weak](CallKind, Args&) {
    return Variant::Object(SequenceObject({weak, 0}));
  });
  f->Member(2004, u"InteractiveSequences", [weak](CallKind, Args&) {
    auto list = std::make_shared<Facade>(u"Sequences");
    list->Member(11, u"Count",
                 [weak](CallKind, Args&) { return Long(int32_t(Lock(weak)->timing.interactive.size())); });
    list->Member(0, u"Item", [weak](CallKind, Args& args) {
      int32_t i = Facade::LongArg(args, 0);
      if (i < 1 || size_t(i) > Lock(weak)->timing.interactive.size())
        throw ComError(com::DISP_E_BADINDEX, u"The index is out of range");
      // The 1-based index is passed on unchanged, as Place counts interactive sequences from 1 and
      // keeps 0 for the main one.
      return Variant::Object(SequenceObject({weak, i}));
    });
    // Add(triggerShape): a sequence its shape's click starts.
    list->Member(2003, u"Add", [weak](CallKind, Args& args) {
      std::shared_ptr<Slide> s = Lock(weak);
      auto shape = std::dynamic_pointer_cast<Shape>(Facade::ObjectArg(args, 0));
      if (!shape || shape->GetSlide() != s)
        throw ComError(com::E_INVALIDARG, u"The trigger is not on this slide");
      s->timing.interactive.push_back({shape, {}});
      s->timing.changed = true;
      Touch(*s);
      // The new sequence is last, so the size after the push is its number: added to two others it
      // becomes sequence 3, at index 2.
      return Variant::Object(SequenceObject({weak, int32_t(s->timing.interactive.size())}));
    });
    return Variant::Object(list);
  });
  return f;
}

}  // namespace

// The handler calls shared_from_this only when the property is read, because that call needs a
// shared_ptr to own the shape already. The settings object made from it holds the shape weakly.
void AddAnimationSettingsMember(Shape& shape, const MemberAdder& add) {
  Shape* self = &shape;
  add(2006, u"AnimationSettings", [self](CallKind, Args&) {
    return Variant::Object(AnimationSettings(std::static_pointer_cast<Shape>(self->shared_from_this())));
  });
}

// Works as for the shape: the owning pointer is taken when TimeLine is read, and the object
// returned does not keep the slide alive.
void AddTimeLineMember(Slide& slide, const MemberAdder& add) {
  Slide* self = &slide;
  add(2034, u"TimeLine", [self](CallKind, Args&) {
    return Variant::Object(TimeLineObject(std::static_pointer_cast<Slide>(self->shared_from_this())));
  });
}

}  // namespace platform::powerpoint
