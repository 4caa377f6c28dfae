// Emphasis presets: tints towards the effect's colour or colours derived
// from the shape's fill, transparency, flicker, grow and shrink, spin and
// teeter; and motion paths, which move the instance along the path the
// effect carries.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "converter/reader/XPAnimation.h"
#include "converter/shapes/ShapeStyles.h"
#include "converter/timeline/EffectCatalogue.h"
#include "converter/timeline/EffectPlacement.h"
#include "converter/timeline/TimelineFrame.h"

namespace effects {

namespace {

using K = MotionSequenceBuilder;

// Multipliers come first, then the added terms, each in the order red, green, blue, alpha.
SwfCxform Cx(int32_t mr, int32_t mg, int32_t mb, int32_t ma, int32_t ar, int32_t ag, int32_t ab, int32_t aa) {
  return SwfCxform(true, true, mr, mg, mb, ma, ar, ag, ab, aa);
}

// SWF multipliers are fixed point with 256 as one, so 255 scales each channel by about 0.996 and
// is not quite the identity.
const SwfCxform kNearIdentity = Cx(255, 255, 255, 255, 0, 0, 0, 0);

// The colour of the effect shown over black: multiply 0, add the colour.
SwfCxform Over(const Rgb& c) { return Cx(0, 0, 0, 255, c.r, c.g, c.b, 0); }

// The first number of the parameter text and the one after it; a text
// that holds no number gives the fallback.
double Number(const char*& text, double fallback) {
  // The caller's pointer moves only past a number that was accepted, so successive calls read
  // successive numbers: "1.5 2" gives 1.5, then 2. strtod skips leading white space but no other
  // separator. After a failure the pointer stays put, and the next call tries the same place
  // again.
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) return fallback;
  text = end;
  return v;
}

// Goes from a to b in the first half of the duration and from b to c in the second; b is shared,
// so the colour does not jump in the middle.
CxformSequence TwoHalves(const Step& s, const SwfCxform& a, const SwfCxform& b, const SwfCxform& c) {
  return s.colours.Interpolate(Seconds(0.5 * s.d), a, b, 3)
      .Concat(s.colours.Interpolate(Seconds(0.5 * s.d), b, c, 3));
}

CxformSequence Towards(const Step& s, double seconds, const SwfCxform& to) {
  return s.colours.Interpolate(Seconds(seconds), kNearIdentity, to, 3);
}

// The effect's parameter text picks the route to the colour c: straight from the shape's own look,
// or through a darkened, channel-rotated fill at half-time. Any other text starts at the tint
// itself and stays practically there, since its end differs only by multipliers of 1 in 256.
void ColourChange(const Step& s, const Rgb& c, EffectSequences& out) {
  const std::string& kind = s.effect->parameter;
  const SwfCxform tinted = Cx(0, 0, 0, 255, c.r, c.g, c.b, 0);
  if (kind == "TYPE1") {
    out.colours = Towards(s, s.d, Cx(1, 1, 1, 255, c.r, c.g, c.b, 0));
  } else if (kind == "TYPE2") {
    const Rgb p = DarkP(s.fillColour);
    out.colours =
        TwoHalves(s, Cx(255, 255, 255, 255, 0, 0, 0, 255), Cx(0, 0, 0, 255, p.r, p.g, p.b, 255), tinted);
  } else if (kind == "TYPE3") {
    const Rgb q = DarkQ(s.fillColour);
    out.colours = TwoHalves(s, kNearIdentity, Over(q), tinted);
  } else {
    out.colours = s.colours.Interpolate(s.d, tinted, Cx(1, 1, 1, 255, c.r, c.g, c.b, 0), 3);
  }
}

}  // namespace

Rgb FillRgb(std::optional<uint32_t> fill) {
  // A missing entry, or one that reads as a negative number, counts as the
  // scheme's first colour.
  uint32_t v = fill.value_or(0);
  if (v & 0x80000000u) v = 0;
  Rgb c;
  // Values 0 to 7 are scheme indices, so 8 is the smallest value read as a colour. Red sits in the
  // lowest byte: 0x00FF8040 gives red 64, green 128, blue 255.
  if (v < 8) {
    uint8_t r = 0, g = 0, b = 0;
    SchemeIndexToRGB(double(v), r, g, b);
    c = {r, g, b};
  } else {
    c = {int32_t(v & 0xFF), int32_t((v >> 8) & 0xFF), int32_t((v >> 16) & 0xFF)};
  }
  return c;
}

// Truncates after subtracting, so 255 becomes 216 (from 216.75) and 50 becomes 42 (from 42.5).
Rgb Darkened(const Rgb& f) {
  auto dark = [](int32_t x) { return int32_t(std::trunc(double(x) - 0.15 * double(x))); };
  return {dark(f.r), dark(f.g), dark(f.b)};
}

// A fill of (200, 100, 50) darkens to (170, 85, 42) and comes out here as (42, 170, 85); DarkQ
// rotates the other way and gives (85, 42, 170).
Rgb DarkP(std::optional<uint32_t> fill) {
  const Rgb k = Darkened(FillRgb(fill));
  return {k.b, k.r, k.g};
}

Rgb DarkQ(std::optional<uint32_t> fill) {
  const Rgb k = Darkened(FillRgb(fill));
  return {k.g, k.b, k.r};
}

Rgb ContrastColour(const Rgb& f) {
  const int32_t r = f.r, g = f.g, b = f.b;
  const int32_t v = std::max({r, g, b});
  // The gap between the largest channel and the middle one, or 0 when blue is the largest. The
  // branches below add it to a smaller channel, which keeps results within 0..255 for input in
  // that range.
  const int32_t d = v - std::max(b, std::min(r, g));
  if (r < g && r < b) return b > g ? Rgb{b, r + d, r} : Rgb{g, r, r + d};
  // Red strictly largest: (200, 50, 100) has d = 200 - 100 = 100 and gives (50, 200, 150).
  if (r > g && r > b) {
    if (g < b) return {g, r, g + d};
    if (g == b) return {b, r, g + d};
    return {b, b, r};
  }
  // Reached when red is the middle channel or ties with another: pure green (0, 255, 0) has d =
  // 255 and gives (255, 0, 255).
  return {d + std::min(g, b), b, g};
}

// Cases that break change colours only and share the single matrix assigned after the switch;
// cases that return true have built their own matrices, which that assignment would overwrite. An
// unknown preset returns false with `out` untouched, so the caller can fall back. The effect must
// not be null.
bool BuildEmphasis(const Step& s, EffectSequences& out) {
  const XPAnimation& e = *s.effect;
  const Rgb c{std::min<int32_t>(e.red, 255), std::min<int32_t>(e.green, 255), std::min<int32_t>(e.blue, 255)};
  const SwfCxform tinted = Over(c);
  const char* text = e.parameter.c_str();
  switch (s.preset) {
    case 1:
      ColourChange(s, c, out);
      break;
    case 6: {
      // The x factor is read before the y factor, as both calls advance the same pointer; a
      // missing factor leaves its axis at 1.
      const double sx = Number(text, 1), sy = Number(text, 1);
      out.matrices = s.Own(s.Build(s.d, K::kScale, Lines({{1, 1}, {sx, sy}}), 3));
      return true;
    }
    case 8: {
      // Rotation paths carry the angle in x and leave y at 0.
      const double a = Number(text, 0);
      out.matrices = s.Own(s.Build(s.d, K::kRotate, Lines({{0, 0}, {a, 0}}), 3));
      return true;
    }
    case 9: {
      // The alpha multiplier stays within what a transform's term holds.
      const double p = Number(text, 1);
      // An opacity of 0.5 gives 127.5, truncated to 127. Clamping comes before the cast so that a
      // huge parameter cannot overflow the integer.
      const int32_t alpha = int32_t(std::clamp(std::trunc(p * 255), -32768.0, 32767.0));
      out.colours = s.Constant(s.d, Cx(255, 255, 255, alpha, 0, 0, 0, 0));
      break;
    }
    case 14:
      out.colours = s.Constant(0.25 * s.d, kNearIdentity).Concat(Towards(s, 0.25 * s.d, tinted));
      // The first half squashes the height to nothing and stretches it to 1.6 while the width
      // grows to 1.2; the second half all but holds that size.
      out.matrices =
          MatrixSequence::Concat(s.Own(s.Build(0.5 * s.d, K::kScale, Lines({{1, 1}, {1, 0}, {1.2, 1.6}}), 3)),
                                 s.Own(s.Build(0.5 * s.d, K::kScale, Lines({{1.2, 1.6}, {1.2, 1.601}}), 3)));
      return true;
    case 19:
      out.colours = Towards(s, s.d, tinted);
      break;
    case 21: {
      const Rgb p = DarkP(s.fillColour);
      // The colours already hold one identity frame on entry, and Concat keeps it ahead of the
      // tint; the next preset relies on the same frame.
      out.colours = out.colours.Concat(s.colours.Interpolate(s.d, Cx(255, 255, 255, 255, 0, 0, 0, 255),
                                                             Cx(0, 0, 0, 255, p.r, p.g, p.b, 255), 3));
      break;
    }
    case 22:
      out.colours = out.colours.Concat(Towards(s, s.d, Over(DarkQ(s.fillColour))));
      break;
    case 23:
      out.colours = Towards(s, s.d, Over(ContrastColour(FillRgb(s.fillColour))));
      break;
    case 24:
      out.colours = Towards(s, s.d, Cx(0, 0, 0, 255, 0, 0, 0, 255));
      break;
    case 25:
      // Reaches a light grey in the first fifth of the duration, then holds a darker one for the
      // other four fifths.
      out.colours = s.colours
                        .Interpolate(Seconds(0.2 * s.d), Cx(255, 255, 255, 255, 0, 0, 0, 255),
                                     Cx(0, 0, 0, 255, 205, 205, 205, 255), 3)
                        .Concat(s.Constant(0.8 * s.d, Cx(1, 1, 1, 255, 155, 155, 155, 255)));
      break;
    case 26:
      // Alpha falls to 0 at half-time and returns, while the scale swells to 1.2 and shrinks back.
      out.colours = TwoHalves(s, kNearIdentity, Cx(255, 255, 255, 0, 0, 0, 0, 0), kNearIdentity);
      out.matrices = s.Own(s.Build(s.d, K::kScale, Lines({{1, 1}, {1.2, 1.2}, {1, 1}}), 3));
      return true;
    case 27:
      out.colours = TwoHalves(s, kNearIdentity, tinted, kNearIdentity);
      break;
    case 30:
      // The alpha multiplier ends at 0 with nothing added, so the instance turns white and
      // vanishes together.
      out.colours = Towards(s, s.d, Cx(0, 0, 0, 0, 255, 255, 255, 0));
      break;
    case 32: {
      // The preset runs ten times the given duration, 0.1 s becoming 1 s; tint and rotation both
      // use this span to stay in step.
      const double span = 10 * s.d;
      out.colours = Towards(s, span, tinted);
      out.matrices =
          s.Own(s.Build(span, K::kRotate, Lines({{0, 0}, {-3, 0}, {3, 0}, {-3, 0}, {3, 0}, {0, 0}}), 3));
      return true;
    }
    case 33: {
      // Only the growing half is built. Its reversal supplies the shrinking half, so both have the
      // same number of frames and meet at the full height of 1.8; the tint is mirrored likewise.
      const MatrixSequence grow = s.Own(s.Build(0.5 * s.d, K::kScale, Lines({{1, 1}, {1, 1.8}}), 3));
      out.matrices = MatrixSequence::Concat(grow, grow.Reversed());
      const CxformSequence tint = Towards(s, 0.5 * s.d, tinted);
      out.colours = tint.Concat(FrameSequenceBuilder::Reverse(tint));
      return true;
    }
    case 35:
      // One blink: invisible for the first half, shown for the second.
      out.colours = s.Constant(0.5 * s.d, Cx(255, 255, 255, 0, 0, 0, 0, 0))
                        .Concat(s.Constant(0.5 * s.d, kNearIdentity));
      break;
    default:
      return false;
  }
  out.matrices.Assign(s.m);  // a colour change alone: the instance stays put
  return true;
}

// The order matters: the path is placed on the instance, the way back is added, the whole is
// repeated, and the rewind frame comes last. Colours stay as they were on entry.
void BuildMotionPath(const Step& s, EffectSequences& out) {
  const XPAnimation& e = *s.effect;
  // A coordinate that is not finite becomes 0 on its own axis; the other axis keeps its value.
  auto at = [](double x, double y) { return Point2D(std::isfinite(x) ? x : 0, std::isfinite(y) ? y : 0); };
  PathSegmentList path;
  for (const MotionSegment& m : e.motionPath) {
    if (m.kind == MotionSegment::Kind::Cubic)
      path.push_back(std::make_unique<CubicBezier>(at(m.x[0], m.y[0]), at(m.x[1], m.y[1]), at(m.x[2], m.y[2]),
                                                   at(m.x[3], m.y[3]), PathSegment::kStroked));
    else
      path.push_back(
          std::make_unique<LineSegment>(at(m.x[0], m.y[0]), at(m.x[1], m.y[1]), PathSegment::kStroked));
  }
  MatrixSequence seq = s.Offset(s.Build(s.d, K::kTranslate, path, 3));
  // Done before the repeats, so each repeated round goes out and back.
  if (e.autoReverse) seq = MatrixSequence::Concat(seq, seq.Reversed());
  // Repeats add whole rounds while the sequence stays within one effect's
  // frame limit; an indefinite count (-1, -2) plays once.
  const MatrixSequence round = seq;
  // The sequence already holds the first round, so a count of 3 adds two more, and 0 or 1 adds
  // none.
  for (int i = 1; i < e.repeatCount && round.Size() > 0; ++i) {
    // Tested before a round is added, so no round is cut short: with a limit of 1000 and rounds of
    // 400 frames, two fit and the third is dropped.
    if (seq.Size() + round.Size() > size_t(kMaxRepeatedFrames)) break;
    for (const SwfMatrix& m : round) seq.Append(m);
  }
  // Ends on the first frame again; after an auto-reverse the sequence is already back there.
  if (e.rewind && !e.autoReverse && seq.Size() > 0) seq.Append(seq[0]);
  out.matrices = seq;
}

}  // namespace effects
