// The controller's members for narration: a slide's animation steps in the
// order a narration triggers them, the click times stored with the slide,
// the slide's narration file, media that PowerPoint plays by itself, and the
// running slide show.
//
// Members are called by name: the names are the same in every PowerPoint
// version and in the stand-in application, which numbers some of them its
// own way.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/PresentationTagTable.h"
#include "shared/StringUtil.h"

using namespace platform::com;

namespace {

using DispatchPtr = PPTController::DispatchPtr;

constexpr int kTimingTag = 12, kNarrationTag = 19, kBackgroundAudioTag = 8;
// IsAutoPlayMedia tests for the same number, so a medium restored with another value would no
// longer be recognised.
constexpr int32_t kMediaPlay = 83;

DispatchPtr Obj(const DispatchPtr& object, const std::u16string& name, Args args = {}) {
  return Get(object, name, std::move(args)).ToObject();
}

// A value that is no number reads as 0. Yes-or-no members are therefore compared with -1, the
// automation value for true, and an unreadable one counts as no.
long LongOf(const DispatchPtr& object, const std::u16string& name) {
  return Get(object, name).ToLong().value_or(0);
}

float FloatOf(const DispatchPtr& object, const std::u16string& name) {
  double v = Get(object, name).ToDouble().value_or(0);
  return std::isfinite(v) ? float(v) : 0.0f;
}

// The leading decimal number of a text as a wide-text-to-double conversion
// reads it, always with a point; 0 without one.
float LeadingFloat(const std::u16string& text) {
  std::string a;
  for (char16_t c : text) {
    if (c > 0x7F) break;
    a += char(c);
  }
  size_t at = a.find_first_not_of(" \t\r\n");
  if (at == std::string::npos) return 0;
  if (a[at] == '+') ++at;
  double v = 0;
  std::from_chars(a.data() + at, a.data() + a.size(), v);
  return std::isfinite(v) ? float(v) : 0.0f;
}

AnimationRecord Record(const DispatchPtr& shape, int32_t index, int32_t kind, float time, float duration,
                       bool fromPowerPoint) {
  AnimationRecord r;
  r.Shape = shape;
  r.SequenceIndex = index;
  // Each value is stored twice, and the saved copy starts equal to the current one.
  r.TriggerKind = r.SavedTriggerKind = kind;
  r.Time = r.SavedTime = time;
  r.Duration = r.SavedDuration = duration;
  r.FromPowerPoint = fromPowerPoint ? 1 : 0;
  return r;
}

// The three lists run in parallel: entry i of each belongs to the same step. The record is moved
// last because its shape and time are read first.
void Append(AnimationLists& lists, AnimationRecord r) {
  lists.shapes.push_back(r.Shape);
  lists.times.push_back(r.Time);
  lists.records.push_back(std::move(r));
}

// An empty line adds no build step: its text is nothing but the
// paragraph's end.
bool IsEmptyParagraph(const std::u16string& text) {
  return text.empty() || text == u"\r\n" || text == u"\r" || text == u"\n";
}

}  // namespace

// The result is a reference to the controller's own lists. The next call, including one made
// through CountAnimations, clears and refills them, so a caller that needs the values longer must
// copy them.
AnimationLists& PPTController::ReadSlideAnimations(long slide, bool includeTimed, float narrationLength) {
  animations_.Clear();
  if (version10_) {
    try {
      DispatchPtr sequence = Obj(Obj(GetSlide(slide), u"TimeLine"), u"MainSequence");
      long n = LongOf(sequence, u"Count");
      for (long i = 1; i <= n; ++i) {
        DispatchPtr effect = Call(sequence, u"Item", {Variant::I4(int32_t(i))}).ToObject();
        if (!effect) continue;
        DispatchPtr shape = Obj(effect, u"Shape");
        DispatchPtr timing = Obj(effect, u"Timing");
        int32_t kind = int32_t(LongOf(timing, u"TriggerType"));
        // Kind 1 is taken in every case, kinds 2 to 4 only when timed steps are asked for.
        bool take = kind == 1 || (includeTimed && kind >= 2 && kind <= 4);
        if (!take) continue;
        float delay = FloatOf(timing, u"TriggerDelayTime"), duration = FloatOf(timing, u"Duration");
        // The index is the effect's place in the whole sequence, counted from 1, so it has gaps
        // where effects were skipped. The time is the effect's own delay, not a sum.
        Append(animations_, Record(shape, int32_t(i), kind, delay, duration, true));
      }
    } catch (const ComError&) {
      // What was read before the error stays.
    }
  } else {
    // The older model: shape by shape; an error reaches the caller.
    float t = 0;
    DispatchPtr shapes = GetSlideShapes(slide);
    long n = LongOf(shapes, u"Count");
    for (long i = 1; i <= n; ++i) {
      DispatchPtr shape = Call(shapes, u"Item", {Variant::I4(int32_t(i))}).ToObject();
      DispatchPtr settings = Obj(shape, u"AnimationSettings");
      if (LongOf(settings, u"Animate") != -1) continue;
      int32_t mode = int32_t(LongOf(settings, u"AdvanceMode"));
      if (mode != 1 && !(mode == 2 && includeTimed)) continue;
      auto step = [&] {
        // Here times add up from step to step: waits of 2 and 3 seconds give 2 and 5. The older
        // model has no sequence, so the index is 0.
        t += FloatOf(settings, u"AdvanceTime");
        Append(animations_, Record(shape, 0, MapAdvanceMode(mode), t, 0, mode == 1));
      };
      // A shape without a text frame (a picture, a sound) builds as one.
      bool hasText =
          LongOf(shape, u"HasTextFrame") == -1 && LongOf(Obj(shape, u"TextFrame"), u"HasText") == -1;
      // The -1 for a shape without text falls outside 1 to 5 and so makes a single step. A level
      // of 0 makes none, and 1 to 5 make a step for each paragraph indented no deeper than that
      // level.
      long level = hasText ? LongOf(settings, u"TextLevelEffect") : -1;
      if (level == 0) continue;
      if (level < 1 || level > 5) {
        step();
        continue;
      }
      DispatchPtr range = Obj(Obj(shape, u"TextFrame"), u"TextRange");
      // The large length asks for all paragraphs at once, just to count them.
      long count =
          LongOf(Call(range, u"Paragraphs", {Variant::I4(1), Variant::I4(1000000)}).ToObject(), u"Count");
      for (long j = 1; j <= count; ++j) {
        DispatchPtr p = Call(range, u"Paragraphs", {Variant::I4(int32_t(j)), Variant::I4(1)}).ToObject();
        // Each paragraph that passes adds the shape's wait again: three of them at 2 seconds come
        // at 2, 4 and 6 after the steps before.
        if (LongOf(p, u"IndentLevel") <= level && !IsEmptyParagraph(Get(p, u"Text").ToText().value_or(u"")))
          step();
      }
    }
  }
  if (animations_.shapes.empty()) return animations_;
  std::vector<float> stored = GetSlideTimings(slide);
  // Stored times are used all or not at all: a single one beyond the narration's length leaves
  // every step as it was read. A length of 0 skips this test.
  if (narrationLength > 0 && !TimesFitWithin(stored, narrationLength)) return animations_;
  size_t j = 0;
  // Stored times go to the click steps in order, and j moves on only when one is used. With kinds
  // 1, 3, 1 and stored times 1.5 and 4, the first and third steps get them. Surplus times are
  // dropped, and surplus click steps keep the time that was read.
  for (size_t i = 0; i < animations_.records.size() && j < stored.size(); ++i) {
    AnimationRecord& r = animations_.records[i];
    if (r.TriggerKind != 1) continue;
    r.Time = r.SavedTime = stored[j];
    r.FromPowerPoint = 0;
    r.SavedTriggerKind = r.TriggerKind;
    r.SavedDuration = r.Duration;
    // The separate list of times must change with the record, or the two would disagree for the
    // same step.
    animations_.times[i] = stored[j];
    ++j;
  }
  return animations_;
}

// Counts click steps only, and replaces the lists an earlier ReadSlideAnimations returned.
long PPTController::CountAnimations(long slide) {
  try {
    return long(ReadSlideAnimations(slide, false, 0).records.size());
  } catch (const ComError&) {
    return 0;
  }
}

// Writes the form GetSlideTimings reads, a bar before each time: 1.5 and 12 become "|1.50|12.00".
// Records of any kind are written, so the caller chooses which to pass. An empty list stores an
// empty text.
void PPTController::SetSlideTimings(long slide, std::vector<AnimationRecord> records) {
  std::u16string text;
  for (const AnimationRecord& r : records) {
    char b[64];
    // A time that is not finite is written as 0.00 and not left out, so that later times keep
    // their places.
    double v = std::isfinite(r.Time) ? double(r.Time) : 0.0;
    auto [end, ec] = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 2);
    if (ec != std::errc()) continue;
    text += u'|';
    text.append(b, end);
  }
  SetSlideTag(slide, kTimingTag, text);
}

std::vector<float> PPTController::GetSlideTimings(long slide) {
  storedTimes_.clear();
  std::u16string v = GetSlideTag(slide, kTimingTag);
  if (v.size() > 1 && v[0] == u'|') {
    // The bars are counted before the loop because v shrinks in it. For "|1.50|12.00" the first
    // round finds the next bar at 5, takes "1.50" and leaves "|12.00"; the second finds none and
    // reads to the end. Each round drops one leading bar, so v is not empty when a round begins.
    int n = CountChar(v, u'|');
    for (int i = 0; i < n; ++i) {
      size_t k = v.find(u'|', 1);
      if (k == std::u16string::npos) k = v.size();
      storedTimes_.push_back(LeadingFloat(v.substr(1, k - 1)));
      v = v.substr(k);
    }
  }
  return storedTimes_;
}

// A time equal to the limit still fits, and so does an empty list.
bool PPTController::TimesFitWithin(const std::vector<float>& times, float limit) {
  return std::none_of(times.begin(), times.end(), [limit](float t) { return t > limit; });
}

int PPTController::CountChar(const std::u16string& text, char16_t c) {
  return int(std::count(text.begin(), text.end(), c));
}

// Turns the older model's modes into the trigger kinds of the newer one, so that the click test in
// ReadSlideAnimations works for both.
int32_t PPTController::MapAdvanceMode(int32_t mode) {
  switch (mode) {
    case 1:
      return 1;
    case 2:
      return 3;
    case -2:
      return -1;
    default:
      return 0;
  }
}

int PPTController::SetSlideNarration(long slide, const std::u16string& source) {
  return CopyIntoAssets(slide, source, false);
}

int PPTController::ClearSlideNarration(long slide, bool deleteFile) {
  std::u16string name = GetSlideTag(slide, kNarrationTag);
  if (!name.empty() && deleteFile) {
    bool shared = false;
    long count = GetSlideCount();
    // Another slide may name the same file, in other letter case too; the file is then kept and
    // only this slide's tag goes.
    for (long i = 1; i <= count && !shared; ++i)
      shared = i != slide && EqualsNoCase(GetSlideTag(i, kNarrationTag), name);
    if (!shared) {
      std::u16string path = ResolveAssetPath(name, u"");
      // An empty path means the tag's name does not resolve to a file in the assets folder, and
      // nothing is deleted.
      if (!path.empty()) DeleteFileForced(path);
    }
  }
  try {
    DeleteSlideTag(slide, kNarrationTag);
  } catch (const ComError&) {}
  return 1;
}

std::u16string PPTController::GetSlideNotesText(long slide) {
  DispatchPtr shapes;
  long count = 0;
  try {
    shapes = Obj(Obj(GetSlide(slide), u"NotesPage"), u"Shapes");
    count = LongOf(shapes, u"Count");
  } catch (const ComError&) {
    return u"";
  }
  for (long i = 1; i <= count; ++i) {
    // A shape that throws is passed over, and the first one that has text gives the result.
    try {
      DispatchPtr frame = Obj(Call(shapes, u"Item", {Variant::I4(int32_t(i))}).ToObject(), u"TextFrame");
      if (LongOf(frame, u"HasText") != -1) continue;
      return Get(Obj(frame, u"TextRange"), u"Text").ToText().value_or(u"");
    } catch (const ComError&) {}
  }
  return u"";
}

// ---- Media that plays by itself

long PPTController::FindAutoPlayMedia(long slide) {
  // Shapes count from 1, so 0 is free to mean none. It is also the answer when an error breaks off
  // the search.
  try {
    long count = GetShapeCount(slide);
    for (long i = 1; i <= count; ++i)
      if (IsAutoPlayMedia(GetSlideShape(slide, i))) return i;
  } catch (const ComError&) {}
  return 0;
}

// A slide outside the table, or any slide before a scan, gives 0, the same as a slide without such
// a medium.
long PPTController::GetAutoPlayEntry(long slide) const {
  return slide >= 0 && size_t(slide) < autoPlay_.size() ? autoPlay_[size_t(slide)] : 0;
}

void PPTController::ScanAutoPlayMedia() {
  // A table left from an earlier scan is restored first, so that no medium
  // stays switched off for good.
  RestoreAllAutoPlayMedia();
  long count = GetSlideCount();
  // The extra entry lets slide numbers, which start at 1, index the table directly; entry 0 stays
  // unused.
  autoPlay_.assign(size_t(count) + 1, 0);
  for (long s = 1; s <= count; ++s) {
    // The search must come before the switching off, since a medium already off no longer passes
    // IsAutoPlayMedia.
    autoPlay_[size_t(s)] = FindAutoPlayMedia(s);
    DisableAutoPlayMedia(s);
  }
}

namespace {

// The medium's switch: the effect type of its first effect (newer model)
// or its play-on-entry setting (older model).
void SwitchAutoPlay(PPTController& c, long slide, long shapeIndex, bool on, bool newModel) {
  try {
    DispatchPtr shape = c.GetSlideShape(slide, shapeIndex);
    if (newModel) {
      DispatchPtr sequence = Obj(Obj(c.GetSlide(slide), u"TimeLine"), u"MainSequence");
      DispatchPtr effect = Call(sequence, u"FindFirstAnimationFor", {Variant::Object(shape)}).ToObject();
      if (!effect) return;
      if (!on) {
        Put(effect, u"EffectType", Variant::I4(0));
      } else if (LongOf(effect, u"EffectType") == 0) {
        Put(effect, u"EffectType", Variant::I4(kMediaPlay));
      }
    } else {
      Put(Obj(Obj(shape, u"AnimationSettings"), u"PlaySettings"), u"PlayOnEntry", Variant::I4(on ? -1 : 0));
    }
  } catch (const ComError&) {}
}

// Whether the older model's medium plays on entry now.
bool PlaysOnEntry(PPTController& c, long slide, long shapeIndex) {
  try {
    DispatchPtr play = Obj(Obj(c.GetSlideShape(slide, shapeIndex), u"AnimationSettings"), u"PlaySettings");
    return LongOf(play, u"PlayOnEntry") == -1;
  } catch (const ComError&) {
    return false;
  }
}

}  // namespace

void PPTController::DisableAutoPlayMedia(long slide) {
  long entry = GetAutoPlayEntry(slide);
  if (entry <= 0) return;
  // A medium that does not play on entry has nothing to switch off, and a
  // restore must not switch it on.
  if (!version10_ && !PlaysOnEntry(*this, slide, entry)) {
    // Clearing the entry is what keeps RestoreAutoPlayMedia away from this slide later.
    autoPlay_[size_t(slide)] = 0;
    return;
  }
  SwitchAutoPlay(*this, slide, entry, false, version10_);
}

void PPTController::RestoreAutoPlayMedia(long slide) {
  if (long entry = GetAutoPlayEntry(slide); entry > 0) SwitchAutoPlay(*this, slide, entry, true, version10_);
}

// Entries are slide and shape numbers, so they fit only while slides and shapes keep the order
// they had at the scan. Clearing the table at the end makes a second call do nothing.
void PPTController::RestoreAllAutoPlayMedia() {
  if (autoPlay_.empty()) return;
  long count = long(autoPlay_.size()) - 1;
  for (long s = 1; s <= count; ++s) RestoreAutoPlayMedia(s);
  autoPlay_.clear();
}

// ---- The slide show

PPTController::DispatchPtr PPTController::GetSlideShowWindow() {
  try {
    return Obj(GetPresentation(), u"SlideShowWindow");
  } catch (const ComError&) {
    return nullptr;
  }
}

PPTController::DispatchPtr PPTController::GetSlideShowSettings() {
  try {
    return Obj(GetPresentation(), u"SlideShowSettings");
  } catch (const ComError&) {
    return nullptr;
  }
}

long PPTController::GetShowPosition() {
  try {
    long position = LongOf(Obj(GetSlideShowWindow(), u"View"), u"CurrentShowPosition");
    // A position beyond the last slide is given as the last slide.
    return std::min(position, GetSlideCount());
  } catch (const ComError&) {
    return -1;
  }
}

void PPTController::GotoShowSlide(long slide, int reset) {
  if (slide < 1 || slide > GetSlideCount()) return;
  long before = GetShowPosition();
  try {
    Call(Obj(GetSlideShowWindow(), u"View"), u"GotoSlide", {Variant::I4(int32_t(slide)), Variant::I4(reset)});
  } catch (const ComError&) {
    return;
  }
  // The step count starts again when the show lands on another slide, or when the same slide was
  // asked to reset.
  if (GetShowPosition() != before || reset == -1) showStep_ = 1;
}

void PPTController::ShowNext() {
  long before = GetShowPosition();
  try {
    Call(Obj(GetSlideShowWindow(), u"View"), u"Next");
  } catch (const ComError&) {
    return;
  }
  // The step is counted only after the call succeeded. If the show moved to another slide, the
  // count goes back to 1: steps run 1, 2, 3 on one slide, then 1 on the next.
  ++showStep_;
  if (GetShowPosition() != before) showStep_ = 1;
}

void PPTController::ShowPrevious() {
  long before = GetShowPosition();
  try {
    Call(Obj(GetSlideShowWindow(), u"View"), u"Previous");
  } catch (const ComError&) {
    return;
  }
  --showStep_;
  // Going back to an earlier slide also sets the step to 1, not to that slide's last step.
  if (GetShowPosition() != before) showStep_ = 1;
}
