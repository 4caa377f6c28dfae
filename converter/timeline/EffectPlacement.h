// The working set of one effect step and the ways the catalogue's presets
// place a built sequence on their instance: moved by it (offset), scaled,
// skewed or turned about the instance's own centre, about the stage centre
// or about one of its edges, and the short paths they are built from.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

#include "converter/geometry/FrameSequences.h"
#include "converter/swf/SwfRecords.h"
#include "converter/timeline/EffectCatalogue.h"
#include "converter/timeline/FrameSequenceBuilder.h"

namespace effects {

// Stage size and centre in twips; every sequence runs at 25 frames a second.
inline constexpr int64_t kStageWidth = 16520, kStageHeight = 12400;
inline constexpr int64_t kStageCentreX = 8260, kStageCentreY = 6200;
inline constexpr double kFramesPerSecond = 25.0;
// An effect lasts at most as long as the frame counter of one sequence
// reaches: longer or unreadable durations are cut to this.
inline constexpr double kMaxSeconds = double(FrameSequenceBuilder::kMaxFrames) / kFramesPerSecond;

// Effect classes, the byte above the preset id in an effect's type.
inline constexpr int kEntrance = 1, kExit = 2, kEmphasis = 3, kMotion = 4;

// A translation by whole twips, each term kept within what a matrix holds.
SwfMatrix Shift(int64_t x, int64_t y);
SwfMatrix Shift(double x, double y);
// The duration a preset asks for, kept finite, at least 0 and at most kMaxSeconds.
double Seconds(double seconds);

// One bound instance of one effect, as the presets see it.
struct Step {
  explicit Step(const EffectStep& step);

  const XPAnimation* effect;
  SwfMatrix m;                     // where the instance stands
  int64_t xmin, xmax, ymin, ymax;  // its bounds under m
  int64_t w, h;                    // width and height
  int64_t cx, cy;                  // centre, halves truncated
  double d;                        // duration in seconds, guarded
  int64_t frames;                  // F: floor(d x 25 + 0.5), at least 1
  int cls, preset;                 // class and preset id from the type
  int32_t subType;
  bool exit;  // class 2
  std::optional<uint32_t> fillColour;

  MotionSequenceBuilder motion{kFramesPerSecond};
  FrameSequenceBuilder colours{kFramesPerSecond};

  // M, then s[i].
  MatrixSequence Offset(const MatrixSequence& s) const;
  // M, to-centre, s[i], from-centre: about the instance's own centre.
  MatrixSequence Own(const MatrixSequence& s) const;
  // M, to-centre, to-stage-centre, s[i], back: about the stage centre.
  MatrixSequence Stage(const MatrixSequence& s) const;
  // M, to-centre, T(px, py), s[i], T(-px, -py), from-centre.
  MatrixSequence Pivot(const MatrixSequence& s, int64_t px, int64_t py) const;
  // Own(own)[i] followed by the translation offset[i]. Where one sequence
  // runs longer, its remaining frames stand alone: the instance unmoved by
  // the shorter one (Own of nothing is M).
  MatrixSequence OwnOffset(const MatrixSequence& own, const MatrixSequence& offset) const;

  // A path of kind `kind` built over `seconds` (guarded).
  MatrixSequence Build(double seconds, int kind, const PathSegmentList& path, int flags) const;
  CxformSequence Fade(double seconds, uint8_t flags) const;  // T to I
  CxformSequence Constant(double seconds, const SwfCxform& c) const;
};

// Straight lines through the points, in order.
PathSegmentList Lines(std::initializer_list<std::pair<double, double>> points);
// One quadratic curve.
PathSegmentList Curve(std::pair<double, double> from, std::pair<double, double> control,
                      std::pair<double, double> to);
// a's segments followed by b's.
PathSegmentList Join(PathSegmentList a, PathSegmentList b);

// The matrix sequence reversed, and with `farAway` a scale of 32566 in x and
// y appended; the colour sequence reversed: an entrance played as an exit.
void ReverseForExit(EffectSequences& out, bool farAway);

// Repeated motion paths stop adding rounds at this many frames.
inline constexpr long kMaxRepeatedFrames = MotionSequenceBuilder::kMaxFrames;

// Colours of the emphasis presets, 0..255 each.
struct Rgb {
  int32_t r = 0, g = 0, b = 0;
};
// The fill colour of the shape-colour map: below 8 a scheme index, else
// red, green and blue from the low bytes. Missing counts as index 0.
Rgb FillRgb(std::optional<uint32_t> fill);
// Each channel of the fill less 15 %, truncated: r', g', b'.
Rgb Darkened(const Rgb& fill);
// The darkened fill as (b', r', g') and as (g', b', r').
Rgb DarkP(std::optional<uint32_t> fill);
Rgb DarkQ(std::optional<uint32_t> fill);
// A colour that stands out against the fill.
Rgb ContrastColour(const Rgb& fill);

// Families of presets; each fills `out` (matrices empty, colours one
// identity on entry) and returns false for a preset it does not own.
bool BuildEntranceOrExit(const Step& s, EffectSequences& out);
bool BuildMultiPhase(const Step& s, EffectSequences& out);
bool BuildEmphasis(const Step& s, EffectSequences& out);
void BuildMotionPath(const Step& s, EffectSequences& out);

}  // namespace effects
