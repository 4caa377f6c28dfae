/*
 * Turns slide animations from two stored forms into XPAnimation objects. The older form is a flat
 * record, read field by field into Animation and translated through a table of effect and
 * direction codes. The newer form is a tree of time nodes, which XPAnimationReader walks depth
 * first while current_ holds the effect being built. A variant of instance 9 starts an effect, the
 * atoms after it fill it in, and the next start or the end of the walk hands it to the caller's
 * list. Counters and flags reset at each start decide which atoms count, so the tree must be
 * visited in stored order.
 */
#include "converter/reader/Animation.h"

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <tuple>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/reader/GStream.h"
#include "converter/reader/Records.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/ByteOrder.h"

using platform::base::LeAt;
using platform::base::Utf16Le;

namespace {

// Assembles the four little-endian bytes as an integer and copies the bits into a float, so
// 0x3F800000 gives 1.0. The memcpy avoids the alignment and aliasing trouble of reading through a
// cast pointer.
float FloatAt(const std::vector<uint8_t>& b, size_t off) {
  uint32_t bits = LeAt(b, off, 4);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The format must consume exactly one double. With "%f" even the largest float, 39 digits before
// the point, fits the buffer, and snprintf would cut off anything longer.
std::string Format(const char* fmt, double a) {
  char buf[64];
  snprintf(buf, sizeof buf, fmt, a);
  return buf;
}

}  // namespace

// The reads follow the record's layout, so a field that is not kept must still be read to bring
// the stream to the next one.
Animation::Animation(GStream& s) {
  Guarded("Animation::Animation", [&] {
    s.ReadUInt32();  // dim colour
    flags = s.ReadUInt32();
    soundRef = s.ReadUInt32();
    delay = s.ReadUInt32();
    // Larger values become no delay. What remains fits a signed 32-bit integer, which the
    // XPAnimation constructor relies on when it casts the delay.
    if (delay > 0x7FFFFFFE) delay = 0;
    order = s.ReadUInt16();
    s.ReadUInt16();  // slide count
    buildType = s.ReadUInt8();
    effect = s.ReadUInt8();
    direction = s.ReadUInt8();
    afterEffect = s.ReadUInt8();
  });
}

// A null source leaves the members at their defaults. The bound instance is copied as a pointer,
// so both objects refer to the same one.
Animation::Animation(const Animation* o) {
  if (!o) return;
  flags = o->flags;
  soundRef = o->soundRef;
  delay = o->delay;
  order = o->order;
  buildType = o->buildType;
  effect = o->effect;
  direction = o->direction;
  afterEffect = o->afterEffect;
  tagTimed = o->tagTimed;
  boundInstance = o->boundInstance;
}

void XPAnimationReader::Walk(const formats::ppt::Node& root,
                             std::vector<std::unique_ptr<XPAnimation>>& effects) {
  WalkChildren(root, effects);
  // An effect is otherwise handed over only when the next one starts, so without this the last
  // effect of the tree would be lost.
  if (current_) effects.push_back(std::move(current_));
}

void XPAnimationReader::WalkChildren(const formats::ppt::Node& c,
                                     std::vector<std::unique_ptr<XPAnimation>>& effects) {
  ++depth_;
  for (const formats::ppt::Node& sub : c.kids) {
    if (sub.Unopened()) break;  // nested too deep: the rest is not read
    if (sub.container) {
      uint16_t type = sub.type, inst = sub.Instance();
      // Saved so that the sub-effect state ends with its container and siblings that follow are
      // again treated as part of the main effect.
      bool savedSub = subEffect_;
      // Counts begin conditions since the effect started. Atom takes a delay only while the count
      // is 1, so conditions of nested behaviours do not overwrite the effect's own delay.
      if (type == rt::kTimeConditionContainer && inst == 1) ++beginConditions_;
      if (type == rt::kTimeSubEffectContainer) {
        // Makes up for the time node inside the sub-effect, which would otherwise shift the count
        // that TimeNode uses to find the duration.
        --timeNodes_;
        if (current_) subEffect_ = true;
      }
      // An end condition within the effect changes how TimeModifier records an endless repeat: -2
      // in place of -1.
      if (type == rt::kTimeConditionContainer && inst == 2) untilEnd_ = false;
      WalkChildren(sub, effects);
      subEffect_ = savedSub;
    } else if (!Atom(sub, effects)) {
      // Only the rest of this container is skipped; the walk goes on with the parent's next child.
      break;
    }
  }
  --depth_;
}

// Returns false when the rest of the container is to be skipped.
bool XPAnimationReader::Atom(const formats::ppt::Node& a,
                             std::vector<std::unique_ptr<XPAnimation>>& effects) {
  const std::vector<uint8_t>& b = a.body;
  bool stop = false;
  switch (a.type) {
    case rt::kVisualShapeAtom:
      if (!current_) break;
      // The first target after the start of an effect is kept separately, at whatever depth it
      // occurs. The shape id and text index below are overwritten by each later target at or below
      // the starting depth, so the last one stands.
      if (firstTarget_) {
        current_->firstTarget = int32_t(LeAt(b, 8, 4));
        firstTarget_ = false;
      }
      if (depth_ >= startDepth_) {
        current_->SetShapeId(int32_t(LeAt(b, 8, 4)));
        current_->SetTextIndex(int32_t(LeAt(b, 16, 4)));
      }
      break;
    case rt::kTimeNodeAtom:
      TimeNode(b, stop);
      break;
    case rt::kTimeConditionAtom:
      if (current_ && beginConditions_ == 1) current_->SetDelay(int32_t(LeAt(b, 12, 4)));
      break;
    case rt::kTimeModifierAtom:
      TimeModifier(b);
      break;
    case rt::kTimeScaleBehaviorAtom:
      // Both factors are scaled by 0.01 and joined by a space: 150 and 50 give "1.500000
      // 0.500000".
      if (current_)
        current_->SetParameterText(Format("%f", FloatAt(b, 4) * 0.01) + Format(" %f", FloatAt(b, 8) * 0.01));
      break;
    case rt::kTimeRotationBehaviorAtom:
      if (current_ && current_->GetClass() == 3) current_->SetParameterText(Format("%f", FloatAt(b, 4)));
      break;
    case rt::kTimeColorBehaviorAtom:
      ColorBehavior(b);
      break;
    case rt::kTimeVariant:
      Variant(a.Instance(), b, effects);
      break;
    default:
      // Written only when level 3 is on and level 4 is off. The dump stops after 256 bytes to
      // bound the line, while the size shown is the full one.
      if (log_ && log_->IsLevelOn(3) && !log_->IsLevelOn(4)) {
        char buf[96];
        snprintf(buf, sizeof buf, "    Unhandled AtomType : 0x%08x Size : %u Data : ", a.HeaderWord(),
                 unsigned(a.body.size()));
        std::string text = buf;
        static const char kHex[] = "0123456789ABCDEF";
        for (size_t i = 0; i < b.size() && i < 256; ++i) text += {kHex[b[i] >> 4], kHex[b[i] & 15]};
        log_->Debug(text, 3);
      }
  }
  return !stop;
}

void XPAnimationReader::TimeNode(const std::vector<uint8_t>& b, bool& stop) {
  uint8_t fill = uint8_t(LeAt(b, 12, 1));
  // Other fill values leave the flag as it was. The flag is copied into an effect when it starts,
  // so it describes the time node read before the start, not one inside the effect.
  if (fill == 1) fill_ = true;
  if (fill == 3) fill_ = false;
  if (current_ && subEffect_ && LeAt(b, 8, 1) == 4) {
    stop = true;
    return;
  }
  ++timeNodes_;
  if (!current_) return;
  int32_t cls = current_->GetClass();
  // The duration comes from the second time node after the start, or from the first for classes 2,
  // 3 and 4 and for type 0x10B. The class must therefore have been read before the node.
  if (timeNodes_ == 2 ||
      (timeNodes_ == 1 && (current_->GetType() == 0x10B || cls == 2 || cls == 4 || cls == 3))) {
    current_->SetDuration(int32_t(LeAt(b, 24, 4)));
    // Pushes the counter far below 1, so that following nodes do not replace the duration. The
    // next effect sets it back to 0.
    timeNodes_ = -100;
  }
}

void XPAnimationReader::TimeModifier(const std::vector<uint8_t>& b) {
  if (!current_) return;
  float v = FloatAt(b, 4);
  if (v == 0.5f) current_->accelerate = true;
  if (v == 1.0f) {
    if (LeAt(b, 0, 4) != 0) current_->autoReverse = true;
  } else if (v == FLT_MAX) {
    // FLT_MAX stands for an endless repeat and is stored as a negative marker. Finite values are
    // cut to whole counts, so 2.9 gives 2 and 40000 gives 32767; infinities and NaN leave the
    // count alone.
    current_->repeatCount = untilEnd_ ? -1 : -2;
  } else if (std::isfinite(v)) {
    // A count outside the 16-bit field is held at its bounds.
    current_->repeatCount = int16_t(std::fmax(-32768.0f, std::fmin(32767.0f, std::trunc(v))));
  }
}

void XPAnimationReader::ColorBehavior(const std::vector<uint8_t>& b) {
  if (!current_) return;
  static const uint16_t kScheme[8][3] = {{255, 255, 255}, {0, 0, 0},     {172, 168, 153}, {0, 0, 0},
                                         {187, 224, 227}, {51, 51, 153}, {0, 153, 153},   {153, 204, 0}};
  // A colour given by scheme index is looked up in the fixed table above, and an index beyond 7
  // leaves the colour unchanged. Otherwise the components are the low 16 bits of three fields
  // spaced four bytes apart.
  if (LeAt(b, 36, 2) == 2) {
    uint32_t index = LeAt(b, 40, 1);
    if (index > 7) return;
    current_->red = kScheme[index][0];
    current_->green = kScheme[index][1];
    current_->blue = kScheme[index][2];
  } else {
    current_->red = uint16_t(LeAt(b, 40, 2));
    current_->green = uint16_t(LeAt(b, 44, 2));
    current_->blue = uint16_t(LeAt(b, 48, 2));
  }
}

// The first byte of the body is a type, and the UTF-16 text starts right after it. The same text
// is tried as a number, as a "#rrggbb" colour and as a motion path.
void XPAnimationReader::ValueString(const std::vector<uint8_t>& b) {
  std::u16string text = b.size() > 1 ? Utf16Le(b.data() + 1, b.size() - 1) : std::u16string();
  if (current_ && text.size() >= 2 && text[0] == u'o' && text[1] == u'p' && text.size() > 9) {
    const char16_t* cur = text.data() + 9;
    float v = 0;
    // A failed parse leaves v at 0, so the parameter is then "0.000000".
    ParsePathNumber(cur, text.data() + text.size(), v);
    current_->SetParameterText(Format("%f", v));
  }
  if (current_ && LeAt(b, 0, 1) == 3 && !text.empty() && text[0] == u'#' && text.size() >= 7) {
    current_->red = HexPairValue(text[1], text[2]);
    current_->green = HexPairValue(text[3], text[4]);
    current_->blue = HexPairValue(text[5], text[6]);
    // Once a colour has been found, later strings of the same effect are no longer tried as motion
    // paths.
    colorSet_ = true;
  }
  if (current_ && !colorSet_ && b.size() > 1)
    MotionPathParser(b.data() + 1, b.size() - 1, current_->motionPath);
}

void XPAnimationReader::Variant(uint16_t inst, const std::vector<uint8_t>& b,
                                std::vector<std::unique_ptr<XPAnimation>>& effects) {
  // The value follows a one-byte type, hence offset 1.
  int32_t v32 = int32_t(LeAt(b, 1, 4));
  switch (inst) {
    case 1:
      ValueString(b);
      break;
    case 3:
      if (current_ && LeAt(b, 1, 2) == 0) current_->rewind = true;
      if (current_ && LeAt(b, 1, 2) == 1) current_->rewind = false;
      break;
    case 4:
      if (current_ && v32 == 0x101) current_->SetParameterText("TYPE3");
      break;
    case 5:
      if (!current_) break;
      if (depth_ == 8 && v32 == 1) current_->SetAfterEffect(1);
      if (depth_ == 8 && v32 == 0x201) current_->SetAfterEffect(2);
      // Instance 4 may have set "TYPE3" earlier, and this turns it into "TYPE2"; without it the
      // result is "TYPE1". The outcome depends on instance 4 coming first.
      if (depth_ > 8 && current_->GetClass() == 3 && v32 == 1)
        current_->SetParameterText(current_->parameter == "TYPE3" ? "TYPE2" : "TYPE1");
      break;
    case 9:
      // Deeper variants of this instance do not start an effect. At a start the previous effect is
      // handed over before current_ is replaced, and every per-effect counter and flag is reset.
      if (depth_ > 7) break;
      if (current_) effects.push_back(std::move(current_));
      current_ = std::make_unique<XPAnimation>();
      current_->SetClass(0);
      current_->SetStartType(nextStartType_);
      current_->SetPresetId(v32);
      current_->fill = fill_;
      beginConditions_ = timeNodes_ = 0;
      startDepth_ = depth_;
      untilEnd_ = firstTarget_ = true;
      colorSet_ = subEffect_ = false;
      ++effectCount_;
      break;
    case 10:
      if (current_) current_->SetSubType(v32);
      break;
    case 11:
      if (current_) {
        current_->SetPresetClass(v32);
        current_->SetClass(v32);
      }
      break;
    case 20:
      // Kept for the effect that starts next, not the current one, and it stays in force for later
      // effects until another value arrives.
      nextStartType_ = v32;
      break;
    default:
      break;
  }
}

// "a1" gives 10 * 16 + 1 = 161. A character outside 0-9 and a-f counts as 0, so there is no
// failure result.
uint8_t XPAnimationReader::HexPairValue(char16_t high, char16_t low) {
  auto nibble = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return 0;
  };
  return uint8_t(nibble(high) * 16 + nibble(low));
}

// Negative powers are the reciprocal of the positive one: 10 to the -2 is 1 / 100. The loop limit
// bounds the work for huge exponents.
double XPAnimationReader::PowerOfInteger(double x, int n) {
  double r = 1;
  long m = n < 0 ? -long(n) : n;
  for (long i = 0; i < m && i < 400; ++i) r *= x;
  return n < 0 ? 1 / r : r;
}

// Skips blanks and commas, then reads sign, digits, fraction and exponent: "-.5e1" gives -5. Only
// the low byte of each character is looked at. Without any digit it returns false, sets out to 0
// and leaves cur on the first character after the separators, so a command letter there is still
// seen by the caller.
bool XPAnimationReader::ParsePathNumber(const char16_t*& cur, const char16_t* end, float& out) {
  out = 0;
  auto low = [](char16_t c) { return char(c & 0xFF); };
  while (cur < end && (low(*cur) == ' ' || low(*cur) == ',')) ++cur;
  const char16_t* start = cur;
  bool neg = false;
  if (cur < end && low(*cur) == '-') {
    neg = true;
    ++cur;
  }
  double v = 0;
  int digits = 0;
  while (cur < end && low(*cur) >= '0' && low(*cur) <= '9') v = v * 10 + (low(*cur++) - '0'), ++digits;
  if (cur < end && low(*cur) == '.') {
    ++cur;
    for (double f = 0.1; cur < end && low(*cur) >= '0' && low(*cur) <= '9'; f /= 10)
      v += f * (low(*cur++) - '0'), ++digits;
  }
  if (digits == 0) {
    cur = start == cur ? cur : start;
    return false;
  }
  // The E is taken as an exponent only when a sign or digit follows; otherwise it stays unread.
  // Holding the exponent at 100 also keeps the integer from overflowing on long digit runs.
  if (cur < end && (low(*cur) == 'E' || low(*cur) == 'e') && cur + 1 < end &&
      (low(cur[1]) == '-' || low(cur[1]) == '+' || (low(cur[1]) >= '0' && low(cur[1]) <= '9'))) {
    ++cur;
    bool eneg = low(*cur) == '-';
    if (low(*cur) == '-' || low(*cur) == '+') ++cur;
    int e = 0;
    while (cur < end && low(*cur) >= '0' && low(*cur) <= '9') e = std::min(e * 10 + (low(*cur++) - '0'), 100);
    v *= PowerOfInteger(10, eneg ? -e : e);
  }
  out = float(neg ? -v : v);
  return true;
}

// Appends to segments without clearing them. "M 0 0 L 0.5 0.25 Z" adds one line from (0, 0) to
// (8000, 3000). Characters that are not commands are passed over, and only the word "visible"
// gives false.
bool MotionPathParser(const uint8_t* bytes, size_t length, std::vector<MotionSegment>& segments) {
  std::u16string text = Utf16Le(bytes, length);
  while (!text.empty() && text.back() == 0) text.pop_back();
  if (platform::base::EqualsNoCase(text, u"visible")) return false;
  const char16_t* cur = text.data();
  const char16_t* end = cur + text.size();
  double px = 0, py = 0;
  bool move = false;
  // Scales a coordinate pair by 16000 across and 12000 down. A missing number counts as 0, and
  // relative points are added to the current position.
  auto point = [&](double& x, double& y, bool relative) {
    float fx = 0, fy = 0;
    XPAnimationReader::ParsePathNumber(cur, end, fx);
    XPAnimationReader::ParsePathNumber(cur, end, fy);
    x = fx * 16000.0 + (relative ? px : 0);
    y = fy * 12000.0 + (relative ? py : 0);
  };
  while (cur < end) {
    char c = char(*cur++ & 0xFF);
    if (c == 'M' || c == 'm' || c == 'L' || c == 'l') {
      if (c == 'M' || c == 'm') move = true;
      double x, y;
      point(x, y, c == 'l');
      if (!move) {
        MotionSegment s;
        s.kind = MotionSegment::Kind::Line;
        s.x[0] = px, s.y[0] = py, s.x[1] = x, s.y[1] = y;
        segments.push_back(s);
      }
      move = false;
      px = x, py = y;
    } else if (c == 'C' || c == 'c') {
      MotionSegment s;
      s.kind = MotionSegment::Kind::Cubic;
      s.x[0] = px, s.y[0] = py;
      // The current position changes only after the loop, so all three points of a relative curve
      // are measured from its start.
      for (int i = 1; i <= 3; ++i) point(s.x[i], s.y[i], c == 'c');
      segments.push_back(s);
      px = s.x[3], py = s.y[3];
    } else if (c == 'Z' || c == 'z') {
      // Ends the parse: no closing line is added and any text after it is ignored.
      return true;
    }
  }
  return true;
}

namespace {

// Old effect 12 ("fly", "crawl", "zoom" and their kin) by direction 0..28.
constexpr std::pair<int32_t, int32_t> kOldEffect12[] = {
    {258, 8},  {258, 1},  {258, 2},  {258, 4}, {258, 9}, {258, 3}, {258, 12}, {258, 6},  {268, 8},  {268, 4},
    {268, 2},  {268, 1},  {263, 8},  {263, 1}, {263, 2}, {263, 4}, {279, 16}, {279, 43}, {279, 32}, {279, 44},
    {279, 45}, {279, 46}, {273, 47}, {273, 8}, {273, 1}, {273, 2}, {273, 4},  {275, 10}, {271, 0}};

}  // namespace

// Gives the type and subtype for an old effect code. Most effects choose the subtype by direction:
// effect 9 with direction 5 gives {274, 3}, and with direction 0 the fallback {274, 6}.
std::pair<int32_t, int32_t> XPAnimation::OldEffectMapping(uint8_t effect, uint8_t direction) {
  auto either = [direction](int32_t type, int32_t zero, int32_t other) {
    return std::pair<int32_t, int32_t>{type, direction == 0 ? zero : other};
  };
  auto pick = [direction](int32_t type, std::initializer_list<std::pair<uint8_t, int32_t>> rows,
                          int32_t otherwise) {
    for (auto [d, sub] : rows)
      if (d == direction) return std::pair<int32_t, int32_t>{type, sub};
    return std::pair<int32_t, int32_t>{type, otherwise};
  };
  switch (effect) {
    case 0:
      return {257, 0};
    case 2:
      return either(259, 5, 10);
    case 3:
      return either(261, 10, 5);
    case 5:
      return {265, 0};
    case 8:
      return either(270, 10, 5);
    case 9:
      return pick(274, {{4, 9}, {5, 3}, {6, 12}}, 6);
    case 10:
      return pick(278, {{0, 2}, {1, 4}, {2, 8}}, 1);
    case 11:
      return either(260, 32, 16);
    case 12:
      // The direction comes straight from the stored byte, so values past the end of the table
      // must be caught before indexing.
      return direction < std::size(kOldEffect12) ? kOldEffect12[direction]
                                                 : std::pair<int32_t, int32_t>{258, 0};
    case 13:
      return pick(272, {{0, 42}, {1, 26}, {2, 37}}, 21);
    case 14:
      return pick(267, {{0, 48}, {1, 49}}, 50);
    default:  // 1, 4, 6, 7 and every value above 14
      return {258, 0};
  }
}

XPAnimation::XPAnimation(const Animation& old) {
  startType_ = (old.flags & 0x4) ? kAfterPrevious : kOnClick;
  std::tie(type_, subType_) = OldEffectMapping(old.effect, old.direction);
  shape_ = old.GetId();
  textLevel_ = old.buildType;
  delay_ = int32_t(old.delay);
  // The two codings differ: old 2 stays 2, old 3 becomes 1, and the rest mean no after-effect.
  afterEffect_ = old.afterEffect == 2 ? 2 : old.afterEffect == 3 ? 1 : 0;
  order_ = old.order;
  AddInstance(old.boundInstance);
}

// Null and already listed instances are ignored, so callers can pass an unset binding or repeat a
// call. Duplicates are found by address, and the order of first addition is kept.
void XPAnimation::AddInstance(InstanceInfo* instance) {
  if (!instance || std::find(instances_.begin(), instances_.end(), instance) != instances_.end()) return;
  instances_.push_back(instance);
}
