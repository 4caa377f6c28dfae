// Entrance and exit presets drawn in phases, one after the other, each over
// a share of the duration: swoops, curves, bounces, the credits scroll and
// the like. A phase moves the instance by a translation path; one that also
// scales, turns or skews it does so about the instance's own centre first.
#include <algorithm>
#include <cmath>
#include <utility>

#include "converter/timeline/EffectPlacement.h"
#include "converter/timeline/TimelineFrame.h"

namespace effects {

namespace {

using K = MotionSequenceBuilder;
using P = std::pair<double, double>;

// The phases of one preset, concatenated as they are added.
class Phases {
public:
  explicit Phases(const Step& s) : s_(s) {}

  // A phase that only moves.
  void Move(double seconds, const PathSegmentList& path) {
    Add(s_.Offset(s_.Build(seconds, K::kTranslate, path, 3)));
  }
  // A phase that scales, turns or skews (kind) along `change` while moving.
  void Change(double seconds, int kind, const PathSegmentList& change, const PathSegmentList& path) {
    Add(s_.OwnOffset(s_.Build(seconds, kind, change, 3), s_.Build(seconds, K::kTranslate, path, 3)));
  }
  // A phase that turns and scales together while moving.
  void TurnScale(double seconds, const PathSegmentList& turn, const PathSegmentList& scale,
                 const PathSegmentList& path) {
    const MatrixSequence both = MatrixSequence::Multiply(s_.Build(seconds, K::kRotate, turn, 3),
                                                         s_.Build(seconds, K::kScale, scale, 3));
    Add(s_.OwnOffset(both, s_.Build(seconds, K::kTranslate, path, 3)));
  }
  void Add(const MatrixSequence& phase) { all_ = MatrixSequence::Concat(all_, phase); }
  const MatrixSequence& All() const { return all_; }

private:
  const Step& s_;
  MatrixSequence all_;
};

double X(int64_t v) { return double(v); }

// Fade in over `in` of the span, then the identity for the rest.
CxformSequence FadeThenShown(const Step& s, double span, double in) {
  return s.Fade(in * span, 3)
      .Concat(s.colours.Interpolate(Seconds((1 - in) * span), IdentityCxform(), IdentityCxform(), 3));
}

// The bounce: a fixed trajectory relative to the final place, squashing on
// the two landings as it comes in.
MatrixSequence Bounce(const Step& s, double span, bool squash) {
  Phases p(s);
  p.Move(0.13 * span, Curve({-3900, -5000}, {-2000, -5700}, {-2100, -4000}));
  p.Move(0.05 * span, Lines({{-2100, -4000}, {-1900, -800}}));
  const PathSegmentList land1 = Lines({{-1900, -800}, {-1900, -200}, {-1900, -800}});
  if (squash)
    p.Change(0.05 * span, K::kScale, Lines({{1, 1}, {1, 0.7}, {1, 1}}), land1);
  else
    p.Move(0.05 * span, land1);
  p.Move(0.08 * span, Lines({{-1900, -800}, {-1700, -2200}}));
  p.Move(0.2 * span, Curve({-1700, -2200}, {-1500, -3200}, {-1300, -2200}));
  p.Move(0.08 * span, Lines({{-1300, -2200}, {-1100, -300}}));
  const PathSegmentList land2 = Lines({{-1100, -300}, {-1100, 0}, {-1100, -300}});
  if (squash)
    p.Change(0.05 * span, K::kScale, Lines({{1, 1}, {1, 0.85}, {1, 1}}), land2);
  else
    p.Move(0.05 * span, land2);
  p.Move(0.1 * span, Lines({{-1100, -300}, {-900, -1200}}));
  p.Move(0.1 * span, Curve({-900, -1200}, {-700, -1400}, {-500, -1200}));
  p.Move(0.08 * span, Lines({{-500, -1200}, {-180, -150}}));
  p.Move(0.1 * span, Curve({-180, -150}, {-90, -200}, {0, 0}));
  return p.All();
}

void BounceIn(const Step& s, EffectSequences& out) {
  if (!s.exit) {
    const double span = s.d * 3.4482758620689657;  // d / 0.29
    out.matrices = Bounce(s, span, true);
    out.frames = int32_t(std::max(1.0, std::min(std::floor(Seconds(span) * 2.5 + 0.5), kMaxSeconds * 25)));
    return;
  }
  // The exit runs the same trajectory from the instance's place down and
  // to the right, then drops out of sight.
  Step moved = s;
  moved.m = ConcatMatrix(Shift(int64_t(3900), int64_t(5000)), s.m);
  const double span = 10 * s.d;
  Phases p(moved);
  p.Add(Bounce(moved, span, false));
  p.Move(0.2 * span, Join(Lines({{0, 0}, {0, 0.1}}), Lines({{0, 0}, {0, X(s.h)}})));
  out.matrices = p.All();
  out.frames = int32_t(std::min<int64_t>(2 * s.frames, int64_t(kMaxSeconds * 25)));
}

// The credits scroll: from below the stage to above it.
void Credits(const Step& s, EffectSequences& out) {
  const PathSegmentList path = Lines({{0, X(17400 - s.ymax)}, {0, X(-1500 - s.h - s.ymin)}});
  out.matrices = s.Offset(s.Build(s.d, K::kTranslate, path, s.exit ? 7 : 3));
}

// The skewed slide in from the left, leaning into its stop; the exit leans
// back and slides out to the right.
void Lean(const Step& s, EffectSequences& out) {
  Phases p(s);
  if (!s.exit) {
    p.Change(0.7 * s.d, K::kSkew, Lines({{0, 0}, {0, 0}}), Lines({{X(-s.xmax), 0}, {0, 0}}));
    p.Change(0.15 * s.d, K::kSkew, Lines({{0, 0}, {0, -45}}), Lines({{0, 0}, {1000, 0}}));
    p.Change(0.15 * s.d, K::kSkew, Lines({{0, -45}, {0, 0}}), Lines({{1000, 0}, {0, 0}}));
    out.matrices = p.All();
    return;
  }
  p.Change(0.15 * s.d, K::kSkew, Lines({{0, 0}, {0, -45}}), Lines({{0, 0}, {1000, 0}}));
  const SwfMatrix leaning = ConcatMatrix(
      ConcatMatrix(ConcatMatrix(s.m, Shift(-s.cx, -s.cy)), SwfMatrix(false, 0, 0, true, 0, -45000, 0, 0)),
      Shift(s.cx, s.cy));
  const MatrixSequence away =
      s.Build(0.85 * s.d, K::kTranslate, Lines({{1000, 0}, {X(17320 - s.xmin), 0}}), 3);
  p.Add(MatrixSequence::PreMultiply(leaning, away));
  out.matrices = p.All();
}

void Phased(const Step& s, EffectSequences& out) {
  const double d = s.d;
  const int64_t w = s.w, h = s.h;
  Phases p(s);
  switch (s.preset) {
    case 25:
      p.TurnScale(0.4 * d, Lines({{45, 0}, {0, 0}}), Lines({{0.8, 0.9}, {0, 1}}),
                  Lines({{2.5 * X(w), X(-2 * h)}, {0, X(h)}}));
      p.Change(0.6 * d, K::kScale, Lines({{0, 1}, {1, 1}}), Lines({{0, X(h)}, {0, 0}}));
      out.colours = FadeThenShown(s, d, 0.35);
      break;
    case 30:
      p.Change(0.7 * d, K::kRotate, Lines({{45, 0}, {0, 0}}),
               Lines({{2.5 * X(w), X(-2 * h)}, {-400, X(h / 2)}}));
      p.Move(0.3 * d, Lines({{-400, X(h / 2)}, {0, 0}}));
      out.colours = FadeThenShown(s, d, 0.35);
      break;
    case 37:
      p.Move(0.65 * d, Lines({{0, X(h / 2 + kStageHeight)}, {0, X(h / 2)}}));
      p.Move(0.15 * d, Lines({{0, X(h / 2)}, {0, X(-h / 8)}}));
      p.Move(0.1 * d, Lines({{0, X(-h / 8)}, {0, X(-h / 4)}}));
      p.Move(0.1 * d, Lines({{0, X(-h / 4)}, {0, 0}}));
      out.colours = s.Fade(d, 3);
      break;
    case 39:
      p.Change(0.6 * d, K::kScale, Lines({{4.5, 0.05}, {5, 0.01}}), Lines({{-8260, 0}, {4130, 0}}));
      p.Change(0.4 * d, K::kScale, Lines({{4.5, 0.01}, {1, 1}}), Lines({{4130, 0}, {0, 0}}));
      break;
    case 43: {
      const double span = 10 * d;
      p.Move(0.2 * span, Lines({{0, X(2 * h - 10)}, {0, X(2 * h)}}));
      p.Move(0.8 * span, Join(Curve({0, X(2 * h)}, {X(w), X(2 * h)}, {X(w), X(h)}),
                              Curve({X(w), X(h)}, {X(w), 0}, {0, 0})));
      out.colours = FadeThenShown(s, span, 0.1);
      break;
    }
    case 48: {
      const double right = X(kStageWidth - s.xmax), third = X((kStageWidth - s.xmax) / 3);
      p.Change(0.6 * d, K::kRotate, Lines({{-90, 0}, {-89, 0}}),
               Lines({{X(-s.xmax - 21476), 0}, {right, 0}}));
      p.Change(0.3 * d, K::kRotate, Lines({{-90, 0}, {-89, 0}}), Lines({{right, 0}, {third, 0}}));
      p.Change(0.2 * d, K::kRotate, Lines({{-90, 0}, {0, 0}}), Lines({{third, 0}, {0, 0}}));
      out.colours = s.Fade(d, 3);
      break;
    }
    case 51: {
      const double span = 2.7 * d;
      const P centre{X(kStageCentreX - s.xmax), X(kStageCentreY - s.ymax)};
      p.Change(0.6 * span, K::kScale, Lines({{0.2, 0.2}, {2.5, 5}}),
               Lines({centre, {X(8270 - s.xmax), centre.second}}));
      p.Change(0.4 * span, K::kScale, Lines({{2.5, 4.5}, {1, 1}}), Lines({centre, {0, 0}}));
      out.colours = FadeThenShown(s, span, 0.35);
      break;
    }
    case 52:
      p.Change(d, K::kScale, Lines({{2, 1.5}, {1, 1}}),
               Curve({X(-s.xmax), X(18520 - s.ymax)}, {X(s.xmax + 5506), X((8266 - s.ymax) / 2)}, {0, 0}));
      out.colours = s.Fade(d, 3);
      break;
    case 54:
      p.Change(d, K::kScale, Lines({{0, 1}, {1, 1}}), Lines({{X(-w), 0}, {0, 0}}));
      out.colours = s.Fade(d, 3);
      break;
    case 58:
      p.Change(d, K::kScale, Lines({{3.5, 0.4}, {1, 1}}), Lines({{0, X(17400 - s.ymax)}, {0, 0}}));
      out.colours = s.Fade(d, 3);
      break;
    default:
      return;
  }
  out.matrices = p.All();
  if (s.exit) ReverseForExit(out, s.preset != 37);
}

}  // namespace

bool BuildMultiPhase(const Step& s, EffectSequences& out) {
  switch (s.preset) {
    case 25:
    case 30:
    case 37:
    case 39:
    case 43:
    case 48:
    case 51:
    case 52:
    case 54:
    case 58:
      Phased(s, out);
      return true;
    case 26:
      BounceIn(s, out);
      return true;
    case 28:
      Credits(s, out);
      return true;
    case 34:
      Lean(s, out);
      return true;
    default:
      return false;
  }
}

}  // namespace effects
