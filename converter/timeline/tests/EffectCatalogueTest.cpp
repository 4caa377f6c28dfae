/*
 * Checks the matrices, colour transforms and frame counts that BuildEffectSequences makes for one
 * effect at a time. A test makes an effect with Effect, wraps it in a step with StepOf, runs it
 * through Build and compares chosen frames with numbers worked out from one fixed box. Sequences
 * that run from a first to a last position hold one entry more than the duration has frames, so
 * many expected sizes are floor(seconds x 25 + 0.5) + 1. The last test drops exact values and
 * feeds extreme input, checking upper bounds only.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "converter/reader/XPAnimation.h"
#include "converter/timeline/EffectCatalogue.h"
#include "converter/timeline/TimelineFrame.h"

namespace {

// The class numbers the effects are made with. The tests also pass 0 and 7, which are none of
// these four, to reach the answer for unknown types.
constexpr int kEntrance = 1, kExit = 2, kEmphasis = 3, kMotion = 4;

XPAnimation Effect(int cls, int preset, int32_t subType = 0) {
  XPAnimation e;
  e.SetClass(cls);
  e.SetPresetClass(cls);
  e.SetPresetId(preset);
  e.SetSubType(subType);
  return e;
}

// An instance spanning x 1000..3000 and y 2000..4000 placed at the origin.
EffectStep StepOf(const XPAnimation& e, double seconds, SwfMatrix m = SwfMatrix()) {
  EffectStep s;
  // The step keeps only the address of the effect, so a test that stores the step must hold the
  // effect in a variable that lives at least as long.
  s.effect = &e;
  s.matrix = m;
  // The box is 2000 wide and high with its centre at (2000, 3000). Its four edges are four
  // different numbers, so mixing up two of them shows in the results.
  s.xmin = 1000, s.xmax = 3000, s.ymin = 2000, s.ymax = 4000;
  s.seconds = seconds;
  return s;
}

EffectSequences Build(const EffectStep& step) {
  EffectSequences out;
  BuildEffectSequences(step, out);
  return out;
}

struct Pt {
  double x, y;
};

// Where the matrix puts the point.
Pt Apply(const SwfMatrix& m, Pt p) {
  // Scale and skew terms are 16.16 fixed point, so 65536 is 1.0, while the translation is added as
  // it stands. rotateSkew1 carries y into x and rotateSkew0 carries x into y; swapping them would
  // turn a spin the other way.
  return {p.x * m.scaleX / 65536.0 + p.y * m.rotateSkew1 / 65536.0 + m.translateX,
          p.x * m.rotateSkew0 / 65536.0 + p.y * m.scaleY / 65536.0 + m.translateY};
}

std::vector<int32_t> Alphas(const CxformSequence& s) {
  std::vector<int32_t> out;
  // Index 3 is the alpha multiplier: 256 leaves alpha as it is, 0 hides the instance.
  for (const SwfCxform& c : s) out.push_back(c.mult[3]);
  return out;
}

std::vector<int32_t> Adds(const SwfCxform& c) { return {c.add[0], c.add[1], c.add[2], c.add[3]}; }

// Compares where a point lands, not the raw terms, so a scale and the translation that makes up
// for it are checked together. The slack of 2 absorbs rounding.
void ExpectAt(const SwfMatrix& m, Pt from, Pt to, const char* what) {
  const Pt p = Apply(m, from);
  EXPECT_NEAR(p.x, to.x, 2) << what;
  EXPECT_NEAR(p.y, to.y, 2) << what;
}

TEST(EffectCatalogue, FlyStartsJustOutsideTheStage) {
  struct Case {
    int cls;
    int32_t subType;
    int32_t startX, startY;
  };
  // A place other than the origin shows that the offsets are added to the instance's own matrix
  // and do not replace it.
  const SwfMatrix m = SwfMatrix::Translation(500, 700);
  // The offsets follow from the box and the stage of 16520 x 12400. Sub-type 8 takes the right
  // edge from 3000 to 0, so -3000; sub-type 2 takes the left edge from 1000 to 16520, so 15520;
  // sub-type 12 joins -3000 with 12400 - 2000 = 10400.
  for (const Case& c :
       {Case{kEntrance, 8, -3000, 0}, Case{kEntrance, 1, 0, -4000}, Case{kEntrance, 2, 15520, 0},
        Case{kEntrance, 12, -3000, 10400}, Case{kExit, 6, 15520, 10400}, Case{kExit, 9, -3000, -4000}}) {
    const XPAnimation e = Effect(c.cls, 2, c.subType);
    const EffectSequences out = Build(StepOf(e, 0.5, m));
    ASSERT_EQ(out.matrices.Size(), 14u) << c.subType;  // floor(12.5 + 0.5) + 1
    // An entrance comes in to its place; an exit leaves from it.
    const SwfMatrix& outside = c.cls == kEntrance ? out.matrices[0] : out.matrices[13];
    const SwfMatrix& home = c.cls == kEntrance ? out.matrices[13] : out.matrices[0];
    EXPECT_EQ(outside.translateX, 500 + c.startX) << c.subType;
    EXPECT_EQ(outside.translateY, 700 + c.startY) << c.subType;
    EXPECT_EQ(home.translateX, 500);
    EXPECT_EQ(home.translateY, 700);
    EXPECT_EQ(out.colours.Size(), 1u);
  }
}

TEST(EffectCatalogue, FlashShowsAWindowCentredInTheDuration) {
  const XPAnimation once = Effect(kEntrance, 11, 49);
  const std::vector<int32_t> alphas = Alphas(Build(StepOf(once, 0.5)).colours);
  ASSERT_EQ(alphas.size(), 14u);
  // Both ends of the window are lit, so a window of 6 lights 7 frames, with 3 dark frames before
  // it and 4 after.
  for (size_t i = 0; i < alphas.size(); ++i)  // frames 4 to 10, counted from 1
    EXPECT_EQ(alphas[i], i + 1 >= 4 && i + 1 <= 10 ? 256 : 0) << i;

  // The exit's default window is trunc(d x 6.25) frames: 12 of 51 at 2 s.
  const XPAnimation out = Effect(kExit, 11, 7);
  const std::vector<int32_t> exitAlphas = Alphas(Build(StepOf(out, 2.0)).colours);
  ASSERT_EQ(exitAlphas.size(), 51u);
  EXPECT_EQ(std::count(exitAlphas.begin(), exitAlphas.end(), 256), 13);  // c .. c + v inclusive

  // Any other entrance sub-type: shown throughout, hidden after.
  const XPAnimation other = Effect(kEntrance, 11, 0);
  // 0.2 s gives floor(5 + 0.5) + 1 = 6 shown frames, and the hidden one is added as a seventh.
  const std::vector<int32_t> shown = Alphas(Build(StepOf(other, 0.2)).colours);
  EXPECT_EQ(shown, (std::vector<int32_t>{256, 256, 256, 256, 256, 256, 0}));
}

TEST(EffectCatalogue, DefaultsAndUnknownTypesStandStill) {
  struct Case {
    int cls, preset;
    int32_t lastAlpha;
  };
  const SwfMatrix m = SwfMatrix::Translation(40, 60);
  for (const Case& c : {Case{kEntrance, 1, 256}, Case{kEntrance, 44, 256}, Case{kEmphasis, 7, 256},
                        Case{7, 3, 256}, Case{0, 0, 256}, Case{kExit, 1, 0}}) {
    const XPAnimation e = Effect(c.cls, c.preset);
    const EffectSequences out = Build(StepOf(e, 0.4, m));
    ASSERT_EQ(out.matrices.Size(), 1u) << c.cls << "/" << c.preset;
    EXPECT_EQ(out.matrices[0].translateX, 40);
    EXPECT_EQ(out.matrices[0].translateY, 60);
    // One transform per frame of the effect: F = 10.
    ASSERT_EQ(out.colours.Size(), 10u) << c.cls << "/" << c.preset;
    // The exit too must still be visible on its first frame; its alpha is 0 only by the tenth.
    EXPECT_GT(out.colours[0].mult[3], 200);
    EXPECT_EQ(out.colours[9].mult[3], c.lastAlpha);
    // Zero means the preset sets no frame count of its own.
    EXPECT_EQ(out.frames, 0);
  }
  // No effect at all leaves the instance where it stands.
  EffectStep none;
  none.matrix = m;
  const EffectSequences out = Build(none);
  ASSERT_EQ(out.matrices.Size(), 1u);
  EXPECT_EQ(out.matrices[0].translateX, 40);
  ASSERT_EQ(out.colours.Size(), 1u);
  EXPECT_EQ(out.colours[0].mult[3], 256);
}

TEST(EffectCatalogue, ZoomBySubType) {
  // An unknown zoom draws nothing: one identity, no matrices.
  const XPAnimation unknown = Effect(kEntrance, 23, 999);
  const EffectSequences none = Build(StepOf(unknown, 0.5));
  // An empty matrix sequence is a valid result, so code that reads the last matrix must check the
  // size first.
  EXPECT_EQ(none.matrices.Size(), 0u);
  EXPECT_EQ(none.colours.Size(), 1u);

  // Growing from nothing about the own centre (2000, 3000).
  const XPAnimation in = Effect(kEntrance, 23, 16);
  // 0.48 s makes 12 steps, so index 6 is exactly half size: the corner lies 1000 from the centre
  // on each axis and lands at 2000 - 500 and 3000 - 500.
  const EffectSequences grow = Build(StepOf(in, 0.48));
  ASSERT_EQ(grow.matrices.Size(), 13u);
  ExpectAt(grow.matrices[0], {1000, 2000}, {2000, 3000}, "first frame: a point at the centre");
  ExpectAt(grow.matrices[6], {1000, 2000}, {1500, 2500}, "halfway: half the size");
  ExpectAt(grow.matrices[12], {1000, 2000}, {1000, 2000}, "last frame: full size in place");

  // Shrinking to the stage centre.
  const XPAnimation out = Effect(kExit, 23, 36);
  // The stage centre is 16520 / 2 = 8260 and 12400 / 2 = 6200. Two opposite corners landing there
  // show that the size has gone to zero as well.
  const EffectSequences shrink = Build(StepOf(out, 0.5));
  ASSERT_EQ(shrink.matrices.Size(), 14u);
  ExpectAt(shrink.matrices[13], {1000, 2000}, {8260, 6200}, "ends in the stage centre");
  ExpectAt(shrink.matrices[13], {3000, 4000}, {8260, 6200}, "as a point");
}

TEST(EffectCatalogue, StretchHoldsTheEdgeTheSubTypeNames) {
  struct Case {
    int32_t subType;
    Pt fixed;  // the point that stays put on the first frame
  };
  // Each fixed point is the middle of the held edge: 8 holds the left, 2 the right, 1 the top and
  // 4 the bottom, while 0 holds the centre of the box.
  for (const Case& c : {Case{8, {1000, 3000}}, Case{2, {3000, 3000}}, Case{1, {2000, 2000}},
                        Case{4, {2000, 4000}}, Case{0, {2000, 3000}}}) {
    const XPAnimation e = Effect(kEntrance, 17, c.subType);
    const EffectSequences out = Build(StepOf(e, 0.5));
    ASSERT_EQ(out.matrices.Size(), 14u);
    ExpectAt(out.matrices[0], c.fixed, c.fixed, "held edge");
    ExpectAt(out.matrices[13], {1000, 2000}, {1000, 2000}, "full size at the end");
  }
  // The exit is one frame shorter and ends flat.
  const XPAnimation e = Effect(kExit, 17, 0);
  const EffectSequences out = Build(StepOf(e, 0.5));
  ASSERT_EQ(out.matrices.Size(), 13u);
  EXPECT_EQ(out.matrices[12].scaleX, 0);
}

TEST(EffectCatalogue, SpinAndGrowTurnAboutTheOwnCentre) {
  XPAnimation spin = Effect(kEmphasis, 8);
  spin.SetParameterText("360.000000");
  // 0.96 s makes 24 steps of 15 degrees, so index 12 is the half turn: (1000, 2000) turns about
  // (2000, 3000) to (3000, 4000), and the translation then gives (3100, 4200).
  const EffectSequences turned = Build(StepOf(spin, 0.96, SwfMatrix::Translation(100, 200)));
  ASSERT_EQ(turned.matrices.Size(), 25u);
  ExpectAt(turned.matrices[12], {1000, 2000}, {3100, 4200}, "half a turn swaps the corners");
  ExpectAt(turned.matrices[12], {2000, 3000}, {2100, 3200}, "the centre stays");
  ExpectAt(turned.matrices[24], {1000, 2000}, {1100, 2200}, "a whole turn is home");

  XPAnimation grow = Effect(kEmphasis, 6);
  // The two numbers are the factors for width and height, in that order; 0.5 is 32768 in fixed
  // point.
  grow.SetParameterText("2.000000 0.500000");
  const EffectSequences grown = Build(StepOf(grow, 0.2));
  ASSERT_EQ(grown.matrices.Size(), 6u);
  EXPECT_EQ(grown.matrices[5].scaleX, 2 * 65536);
  EXPECT_EQ(grown.matrices[5].scaleY, 32768);
  ExpectAt(grown.matrices[5], {2000, 3000}, {2000, 3000}, "the centre stays");

  // A parameter without numbers changes nothing rather than anything.
  XPAnimation junk = Effect(kEmphasis, 6);
  // The standard number parsers accept "nan", so testing only whether a number was read would let
  // it into the matrix.
  junk.SetParameterText("nan x");
  const EffectSequences still = Build(StepOf(junk, 0.2));
  for (const SwfMatrix& m : still.matrices) ExpectAt(m, {1000, 2000}, {1000, 2000}, "unchanged");
}

TEST(EffectCatalogue, ColourChangeFromTheFillUsesDarkenedChannels) {
  // Fill (200, 100, 50): less 15 % gives (170, 85, 42).
  const uint32_t fill = 200 | (100 << 8) | (50 << 16);
  struct Case {
    const char* kind;
    std::vector<int32_t> middle;
  };
  // TYPE2 takes the darkened channels in the order blue, red, green and TYPE3 in the order green,
  // blue, red, so (170, 85, 42) becomes (42, 170, 85) or (85, 42, 170). The alpha terms differ
  // too, 255 against 0.
  for (const Case& c : {Case{"TYPE2", {42, 170, 85, 255}}, Case{"TYPE3", {85, 42, 170, 0}}}) {
    XPAnimation e = Effect(kEmphasis, 1);
    e.SetParameterText(c.kind);
    e.red = 10, e.green = 20, e.blue = 30;
    EffectStep step = StepOf(e, 1.0);
    step.fillColour = fill;
    const EffectSequences out = Build(step);
    // Each half lasts 0.5 s and counts its own end frame, which puts the middle colour at index 13
    // and the effect's own colour at index 27.
    ASSERT_EQ(out.colours.Size(), 28u) << c.kind;  // two halves of 14
    EXPECT_EQ(Adds(out.colours[13]), c.middle) << c.kind;
    EXPECT_EQ(Adds(out.colours[27]), (std::vector<int32_t>{10, 20, 30, 0})) << c.kind;
    // A zero multiplier drops the red of the shape itself, so the add term alone sets it.
    EXPECT_EQ(out.colours[27].mult[0], 0);
    ASSERT_EQ(out.matrices.Size(), 1u);
  }
  // Emphasis 21 starts from one identity and ends at P.
  XPAnimation e = Effect(kEmphasis, 21);
  EffectStep step = StepOf(e, 0.4);
  step.fillColour = fill;
  const EffectSequences out = Build(step);
  ASSERT_EQ(out.colours.Size(), 12u);
  EXPECT_EQ(Adds(out.colours[0]), (std::vector<int32_t>{0, 0, 0, 0}));
  // The same values as the TYPE2 middle, reached here without a parameter text.
  EXPECT_EQ(Adds(out.colours[11]), (std::vector<int32_t>{42, 170, 85, 255}));
}

TEST(EffectCatalogue, ContrastColourOfTheFill) {
  struct Case {
    std::optional<uint32_t> fill;
    std::vector<int32_t> x;
  };
  // Red sits in the low byte, so pure red is the number 255, while the 1 below is read as a scheme
  // index.
  auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return std::optional<uint32_t>(r | g << 8 | b << 16); };
  // The order of the channels decides the rule. For (10, 100, 50), lowest plus highest is 110, and
  // each channel is taken from that: 100, 10, 60. For (10, 50, 100), green becomes the lowest
  // value, 10, and not 60, so a single formula would break these cases.
  for (const Case& c : {
           Case{rgb(255, 0, 0), {0, 255, 255, 0}}, Case{rgb(0, 0, 255), {0, 255, 0, 0}},
           Case{rgb(120, 120, 120), {120, 120, 120, 0}},
           Case{rgb(10, 50, 100), {100, 10, 10, 0}},    // red lowest, blue above green
           Case{rgb(10, 100, 50), {100, 10, 60, 0}},    // red lowest, green above blue
           Case{rgb(200, 100, 50), {50, 50, 200, 0}},   // red highest, green above blue
           Case{rgb(200, 50, 100), {50, 200, 150, 0}},  // red highest, blue above green
           Case{std::nullopt, {255, 255, 255, 0}},      // no entry: scheme colour 0, white
           Case{1u, {0, 0, 0, 0}},                      // scheme colour 1, black
           Case{0x80000001u, {255, 255, 255, 0}},       // negative: as no entry
       }) {
    const XPAnimation e = Effect(kEmphasis, 23);
    EffectStep step = StepOf(e, 0.2);
    step.fillColour = c.fill;
    const EffectSequences out = Build(step);
    ASSERT_EQ(out.colours.Size(), 6u);
    EXPECT_EQ(Adds(out.colours[5]), c.x) << (c.fill ? *c.fill : 0xFFFFFFFFu);
  }
}

TEST(EffectCatalogue, MotionPathRepeatsReversesAndRewinds) {
  struct Case {
    bool autoReverse;
    int16_t repeat;
    bool rewind;
    std::vector<int32_t> xs;
  };
  // 0.2 s gives six positions 200 apart, both ends included. Runs are joined whole, so reversing
  // repeats the turning point: 800, 1000, 1000, 800.
  const std::vector<int32_t> fwd{0, 200, 400, 600, 800, 1000}, back{1000, 800, 600, 400, 200, 0};
  auto cat = [](std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // With auto-reverse one repeat is there and back, so a count of 2 gives 4 x 6 = 24 entries. A
  // count of 0 plays once, like -1. Rewind adds a single entry at the start of the path.
  for (const Case& c : {
           Case{false, 0, false, fwd}, Case{true, 2, false, cat({fwd, back, fwd, back})},
           Case{true, 2, true, cat({fwd, back, fwd, back})},  // reversing already comes home
           Case{false, 3, false, cat({fwd, fwd, fwd})}, Case{false, 1, true, cat({fwd, {0}})},
           Case{false, -1, false, fwd},  // indefinite: played once
       }) {
    XPAnimation e = Effect(kMotion, 0);
    MotionSegment line;
    line.x[1] = 1000;
    e.motionPath.push_back(line);
    e.autoReverse = c.autoReverse;
    e.repeatCount = c.repeat;
    e.rewind = c.rewind;
    const EffectSequences out = Build(StepOf(e, 0.2, SwfMatrix::Translation(100, 50)));
    std::vector<int32_t> xs;
    for (const SwfMatrix& m : out.matrices) {
      xs.push_back(m.translateX - 100);
      EXPECT_EQ(m.translateY, 50);
    }
    EXPECT_EQ(xs, c.xs) << c.autoReverse << " " << c.repeat << " " << c.rewind;
    EXPECT_EQ(out.colours.Size(), 1u);
  }
}

TEST(EffectCatalogue, MotionPathCurvesEndWhereThePathEnds) {
  XPAnimation e = Effect(kMotion, 0);
  MotionSegment curve;
  curve.kind = MotionSegment::Kind::Cubic;
  // Both inner control points have y 2000, so y is 6000 t (1 - t), at most 1500. Index 13 of 25
  // steps is t = 0.52, which gives about 1498.
  const double xs[4] = {0, 0, 4000, 4000}, ys[4] = {0, 2000, 2000, 0};
  std::copy(xs, xs + 4, curve.x);
  std::copy(ys, ys + 4, curve.y);
  e.motionPath.push_back(curve);
  const EffectSequences out = Build(StepOf(e, 1.0));
  ASSERT_EQ(out.matrices.Size(), 26u);
  EXPECT_EQ(out.matrices[25].translateX, 4000);
  EXPECT_EQ(out.matrices[25].translateY, 0);
  EXPECT_NEAR(out.matrices[13].translateY, 1500, 100);  // the top of the arc
}

TEST(EffectCatalogue, MultiPhaseBuildsOverItsOwnSpan) {
  // Preset 43 plays ten times the duration: 0.2 s and 0.8 s at 0.1 s.
  const XPAnimation in = Effect(kEntrance, 43);
  const EffectSequences curve = Build(StepOf(in, 0.1, SwfMatrix::Translation(7, 9)));
  ASSERT_EQ(curve.matrices.Size(), 6u + 21u);
  EXPECT_EQ(curve.matrices[0].translateY, 9 + 2 * 2000 - 10);
  EXPECT_EQ(curve.matrices[5].translateY, 9 + 2 * 2000);
  EXPECT_EQ(curve.matrices[26].translateX, 7);
  EXPECT_EQ(curve.matrices[26].translateY, 9);
  // Matrices split the whole second into 0.2 s and 0.8 s, colours into 0.1 s and 0.9 s, and each
  // phase counts its own end frame. That makes 27 matrices but 28 colours, so the two sequences
  // need not be equally long.
  ASSERT_EQ(curve.colours.Size(), 4u + 24u);  // fade in over 0.1 s, then shown
  EXPECT_EQ(Alphas(curve.colours).front(), 0);
  EXPECT_EQ(Alphas(curve.colours).back(), 256);

  // Its exit is the entrance backwards, then one far-away frame.
  const XPAnimation out = Effect(kExit, 43);
  const EffectSequences gone = Build(StepOf(out, 0.1, SwfMatrix::Translation(7, 9)));
  ASSERT_EQ(gone.matrices.Size(), 28u);
  // The exit's first frame is the entrance's last, with the instance in its place.
  for (size_t i = 0; i < 27; ++i) EXPECT_EQ(gone.matrices[i].translateY, curve.matrices[26 - i].translateY);
  EXPECT_EQ(gone.matrices[27].translateX, 0);
  EXPECT_EQ(gone.matrices[27].scaleX, SwfMatrix::kMaxTerm);
  EXPECT_EQ(Alphas(gone.colours).front(), 256);
  EXPECT_EQ(Alphas(gone.colours).back(), 0);

  // 37's exit reverses without the far-away frame.
  const XPAnimation drop = Effect(kExit, 37);
  const XPAnimation dropIn = Effect(kEntrance, 37);
  // Equal sizes show that nothing is appended; for preset 43 the exit is one entry longer, 28
  // against 27.
  EXPECT_EQ(Build(StepOf(drop, 1.0)).matrices.Size(), Build(StepOf(dropIn, 1.0)).matrices.Size());

  // Preset 25 fades in over its first 0.35 d, then stays shown.
  const XPAnimation swoop = Effect(kEntrance, 25);
  const std::vector<int32_t> a = Alphas(Build(StepOf(swoop, 1.0)).colours);
  ASSERT_EQ(a.size(), 10u + 17u);  // floor(8.75 + 0.5) + 1, floor(16.25 + 0.5) + 1
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[9], 256);
  // Index 9 ends the fade and the 17 held entries follow it, so 18 are fully shown.
  EXPECT_EQ(std::count(a.begin() + 9, a.end(), 256), 18);
}

TEST(EffectCatalogue, EntrancesEndWhereTheInstanceStands) {
  // Every moving entrance must leave the instance in its place, whatever
  // its path; the exits must start there.
  const SwfMatrix m = SwfMatrix::Translation(300, -200);
  struct Case {
    int preset;
    int32_t subType;
  };
  for (const Case& c :
       {Case{12, 2}, Case{15, 0}, Case{26, 0}, Case{29, 0}, Case{30, 0},  Case{31, 0},  Case{34, 0},
        Case{35, 0}, Case{39, 0}, Case{42, 0}, Case{48, 0}, Case{49, 0},  Case{50, 0},  Case{51, 0},
        Case{52, 0}, Case{53, 0}, Case{54, 0}, Case{58, 0}, Case{23, 36}, Case{23, 45}, Case{19, 10}}) {
    const XPAnimation in = Effect(kEntrance, c.preset, c.subType);
    const EffectSequences a = Build(StepOf(in, 0.6, m));
    // An effect that stands still would pass the place checks below, so movement is required
    // first.
    ASSERT_GT(a.matrices.Size(), 1u) << c.preset;
    // The translation takes the corner (1000, 2000) to (1300, 1800). Checking the opposite corner
    // as well catches a wrong final size, not just a wrong place.
    ExpectAt(a.matrices[a.matrices.Size() - 1], {1000, 2000}, {1300, 1800}, std::to_string(c.preset).c_str());
    ExpectAt(a.matrices[a.matrices.Size() - 1], {3000, 4000}, {3300, 3800}, std::to_string(c.preset).c_str());
  }
  for (const Case& c : {Case{15, 0}, Case{26, 0}, Case{28, 0}, Case{34, 0}, Case{42, 0}, Case{53, 0}}) {
    const XPAnimation out = Effect(kExit, c.preset, c.subType);
    const EffectSequences a = Build(StepOf(out, 0.6, m));
    ASSERT_GT(a.matrices.Size(), 1u) << c.preset;
    if (c.preset != 28)  // the credits scroll starts below the stage
      ExpectAt(a.matrices[0], {1000, 2000}, {1300, 1800}, std::to_string(c.preset).c_str());
  }
}

TEST(EffectCatalogue, BounceSetsItsOwnFrameCount) {
  const XPAnimation in = Effect(kEntrance, 26);
  const EffectSequences a = Build(StepOf(in, 0.5, SwfMatrix::Translation(10, 20)));
  // The sum is about 4.81 and is cut to 4, where the duration alone would give 13 frames.
  EXPECT_EQ(a.frames, 4);  // floor(0.5 / 0.29 x 2.5 + 0.5)
  // The point (0, 0) lands on the translation alone, so scale and skew have no part in this check.
  ExpectAt(a.matrices[0], {0, 0}, {10 - 3900, 20 - 5000}, "starts up and to the left");
  const XPAnimation out = Effect(kExit, 26);
  const EffectSequences b = Build(StepOf(out, 0.5, SwfMatrix::Translation(10, 20)));
  EXPECT_EQ(b.frames, 26);  // twice F
  ExpectAt(b.matrices[b.matrices.Size() - 1], {0, 0}, {10 + 3900, 20 + 5000 + 2000}, "drops out below");
}

TEST(EffectCatalogue, HostileStepsGiveBoundedSequences) {
  struct Bounds {
    int32_t xmin, xmax, ymin, ymax;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  const size_t limit = 16 * size_t(65536);
  // One box has no size, one spans the full 32-bit range, so its width does not fit in an int32_t,
  // and one has its edges swapped.
  for (const Bounds& b : {Bounds{500, 500, 700, 700}, Bounds{lo, hi, lo, hi}, Bounds{hi, lo, hi, lo}}) {
    // Comparisons with NaN are false, so a plain test for seconds below 0 does not catch it.
    for (double seconds : {nan, -1.0, 0.0, std::numeric_limits<double>::infinity()}) {
      for (int cls : {kEntrance, kExit, kEmphasis, kMotion}) {
        for (int preset = 0; preset < 60; ++preset) {
          for (int32_t sub : {0, 2, 5, 8, 10, 16, 20, 36, 49, 50}) {
            // Long effects only where they run once, to keep the sweep short.
            if (std::isinf(seconds) && (sub != 0 || preset % 7 != 0)) continue;
            XPAnimation e = Effect(cls, preset, sub);
            // 1e308 is finite but turns infinite once multiplied by 25 or 65536, so checking only
            // the parsed number is not enough.
            e.SetParameterText(preset % 2 ? "1e308 -1e308" : "TYPE2");
            // Repeats multiply the length of a run, so the largest 16-bit count tests the limit on
            // the joined sequence, not just on one run.
            e.repeatCount = 32767;
            // Motion effects with an even preset keep an empty path, which is an edge case of its
            // own.
            if (cls == kMotion && preset % 2) {
              MotionSegment s;
              s.x[1] = 1e300, s.y[1] = nan;
              e.motionPath.push_back(s);
            }
            EffectStep step;
            step.effect = &e;
            step.xmin = b.xmin, step.xmax = b.xmax, step.ymin = b.ymin, step.ymax = b.ymax;
            step.seconds = seconds;
            step.fillColour = 0xFFFFFFFFu;
            const EffectSequences out = Build(step);
            EXPECT_LE(out.matrices.Size(), limit) << cls << "/" << preset;
            EXPECT_LE(out.colours.Size(), limit) << cls << "/" << preset;
            // A preset may count twice the frames of its duration, as the bounce exit does, so
            // this bound is doubled.
            EXPECT_LE(out.frames, 2 * 65536);
          }
        }
      }
    }
  }
}

}  // namespace
