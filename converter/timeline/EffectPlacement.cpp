/*
 * Prepares the values that the effect presets share and fits raw sequences onto the instance they
 * move. Step reads the effect, bounds and duration once; Build, Fade and Constant then make
 * sequences that know nothing of the instance, and Offset, Own, Stage or Pivot combine the matrix
 * ones with its starting matrix. Pivot does the work for Own and Stage, which differ only in the
 * point they pass it. Durations go through Seconds and translations through Term, so odd input is
 * bounded before it reaches a builder or a matrix.
 */
#include "converter/timeline/EffectPlacement.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "converter/reader/XPAnimation.h"
#include "converter/timeline/TimelineFrame.h"

namespace effects {

namespace {

// The clamp comes before the cast because converting an out-of-range double to int32_t is
// undefined; NaN would pass through the clamp, so it is caught first.
int32_t Term(double v) {
  if (std::isnan(v)) return 0;
  return int32_t(std::clamp(std::trunc(v), -double(SwfMatrix::kMaxTerm), double(SwfMatrix::kMaxTerm)));
}

Point2D At(std::pair<double, double> p) { return Point2D(p.first, p.second); }

}  // namespace

SwfMatrix Shift(int64_t x, int64_t y) { return Shift(double(x), double(y)); }
SwfMatrix Shift(double x, double y) { return SwfMatrix::Translation(Term(x), Term(y)); }

double Seconds(double seconds) {
  if (!(seconds > 0)) return 0;  // also a duration that is not a number
  return std::min(seconds, kMaxSeconds);
}

// The initialisers build on earlier members (w and cx on the bounds, frames on d, exit on cls), so
// the declaration order in Step matters. A duration of 0.5 s gives floor(12.5 + 0.5) = 13 frames.
// Without an effect, class, preset and sub-type are 0.
Step::Step(const EffectStep& step)
    : effect(step.effect),
      m(step.matrix),
      xmin(step.xmin),
      xmax(step.xmax),
      ymin(step.ymin),
      ymax(step.ymax),
      w(xmax - xmin),
      h(ymax - ymin),
      cx((xmin + xmax) / 2),
      cy((ymin + ymax) / 2),
      d(Seconds(step.seconds)),
      frames(std::max<int64_t>(1, int64_t(std::floor(d * kFramesPerSecond + 0.5)))),
      cls(step.effect ? (step.effect->GetType() >> 8) & 0xFF : 0),
      preset(step.effect ? step.effect->GetPresetId() : 0),
      subType(step.effect ? step.effect->GetSubType() : 0),
      exit(cls == kExit),
      fillColour(step.fillColour) {}

MatrixSequence Step::Offset(const MatrixSequence& s) const { return MatrixSequence::PreMultiply(m, s); }

MatrixSequence Step::Own(const MatrixSequence& s) const { return Pivot(s, 0, 0); }

MatrixSequence Step::Stage(const MatrixSequence& s) const {
  return Pivot(s, cx - kStageCentreX, cy - kStageCentreY);
}

// Puts the instance's centre at (px, py) from the origin, applies s[i] there and undoes the move.
// For Stage with cx = 10260, px is 2000; a scale of 0.5 brings the centre to 1000, and the way
// back (-2000 + 10260) leaves it at 9260, half as far from the stage centre.
MatrixSequence Step::Pivot(const MatrixSequence& s, int64_t px, int64_t py) const {
  const SwfMatrix before = ConcatMatrix(ConcatMatrix(m, Shift(-cx, -cy)), Shift(px, py));
  const SwfMatrix after = ConcatMatrix(Shift(-px, -py), Shift(cx, cy));
  return MatrixSequence::PostMultiply(MatrixSequence::PreMultiply(before, s), after);
}

MatrixSequence Step::OwnOffset(const MatrixSequence& own, const MatrixSequence& offset) const {
  const MatrixSequence placed = Own(own);
  MatrixSequence out;
  const size_t n = std::max(placed.Size(), offset.Size());
  for (size_t i = 0; i < n; ++i) {
    const SwfMatrix& first = i < placed.Size() ? placed[i] : m;
    out.Append(i < offset.Size() ? ConcatMatrix(first, offset[i]) : first);
  }
  return out;
}

MatrixSequence Step::Build(double seconds, int kind, const PathSegmentList& path, int flags) const {
  return motion.BuildSequence(Seconds(seconds), kind, path, flags);
}

CxformSequence Step::Fade(double seconds, uint8_t flags) const {
  return colours.Interpolate(Seconds(seconds), TransparentCxform(), IdentityCxform(), flags);
}

CxformSequence Step::Constant(double seconds, const SwfCxform& c) const {
  return colours.Interpolate(Seconds(seconds), c, c, 3);
}

PathSegmentList Lines(std::initializer_list<std::pair<double, double>> points) {
  PathSegmentList out;
  // Points into the initializer list, whose array outlives the loop. The first point only sets it,
  // so n points give n - 1 segments and a single point gives none.
  const std::pair<double, double>* previous = nullptr;
  for (const auto& p : points) {
    if (previous) out.push_back(std::make_unique<LineSegment>(At(*previous), At(p), PathSegment::kStroked));
    previous = &p;
  }
  return out;
}

PathSegmentList Curve(std::pair<double, double> from, std::pair<double, double> control,
                      std::pair<double, double> to) {
  PathSegmentList out;
  out.push_back(std::make_unique<QuadraticBezier>(At(from), At(control), At(to), PathSegment::kStroked));
  return out;
}

PathSegmentList Join(PathSegmentList a, PathSegmentList b) {
  for (auto& s : b) a.push_back(std::move(s));
  return a;
}

// The far-away frame is appended after the reversal so that it comes last; the colours get no
// matching frame.
void ReverseForExit(EffectSequences& out, bool farAway) {
  out.matrices = out.matrices.Reversed();
  // Far beyond the stage: the writer clamps the term.
  if (farAway) out.matrices.Append(SwfMatrix::Scale(32566.0f, 32566.0f));
  out.colours = FrameSequenceBuilder::Reverse(out.colours);
}

}  // namespace effects
