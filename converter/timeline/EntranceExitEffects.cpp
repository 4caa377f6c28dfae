// Entrance and exit presets drawn with one path or a few: fly, peek, fade,
// flash, stretch, spin, zoom, spiral and their kin. Each exit is its entrance
// with the exit flag set unless the preset says otherwise.
#include <cmath>
#include <numbers>

#include "converter/timeline/EffectPlacement.h"
#include "converter/timeline/TimelineFrame.h"

namespace effects {

namespace {

using K = MotionSequenceBuilder;

// Fly: from just outside the stage on the side the sub-type names.
std::pair<double, double> FlyStart(const Step& s) {
  switch (s.subType) {
    case 8:
      return {double(-s.xmax), 0};
    case 1:
      return {0, double(-s.ymax)};
    case 2:
      return {double(kStageWidth - s.xmin), 0};
    case 4:
      return {0, double(kStageHeight - s.ymin)};
    case 9:
      return {double(-s.xmax), double(-s.ymax)};
    case 3:
      return {double(kStageWidth - s.xmin), double(-s.ymax)};
    case 12:
      return {double(-s.xmax), double(kStageHeight - s.ymin)};
    default:
      return {double(kStageWidth - s.xmin), double(kStageHeight - s.ymin)};
  }
}

// Peek: from one instance size away on the side the sub-type names.
std::pair<double, double> PeekStart(const Step& s) {
  switch (s.subType) {
    case 2:
      return {double(s.w), 0};
    case 4:
      return {0, double(s.h)};
    case 8:
      return {double(-s.w), 0};
    default:
      return {0, double(-s.h)};
  }
}

void Flash(const Step& s, EffectSequences& out) {
  const FrameSequenceBuilder& c = s.colours;
  if (!s.exit) {
    switch (s.subType) {
      case 48:
        out.colours = c.VisibleWindow(s.d, 1);
        break;
      case 49:
        out.colours = c.VisibleWindow(s.d, 6);
        break;
      case 50:
        out.colours = c.VisibleWindow(s.d, 18);
        break;
      default:
        out.colours = c.VisibleThenHidden(s.d);
        break;
    }
    return;
  }
  switch (s.subType) {
    case 48:
      out.colours = c.VisibleWindow(s.d, 3);
      break;
    case 49:
      out.colours = c.VisibleWindow(s.d, 6);
      break;
    default:
      out.colours = c.VisibleWindow(s.d, uint32_t(std::trunc(s.d * 6.25)));
      break;
  }
}

// Stretch from one edge: the instance grows in x or y, held at the edge the
// sub-type names (or its centre).
void Stretch(const Step& s, EffectSequences& out) {
  const bool alongY = s.subType == 1 || s.subType == 4;
  const PathSegmentList path = alongY ? Lines({{1, 0}, {1, 1}}) : Lines({{0, 1}, {1, 1}});
  const MatrixSequence grow =
      s.exit ? s.Build(s.d - 0.04, K::kScale, path, 7) : s.Build(s.d, K::kScale, path, 3);
  switch (s.subType) {
    case 8:
      out.matrices = s.Pivot(grow, s.w / 2, 0);
      break;
    case 1:
      out.matrices = s.Pivot(grow, 0, s.h / 2);
      break;
    case 2:
      out.matrices = s.Pivot(grow, -s.w / 2, 0);
      break;
    case 4:
      out.matrices = s.Pivot(grow, 0, -s.h / 2);
      break;
    default:
      out.matrices = s.Own(grow);
      break;
  }
}

// Swivel: the scale swings through 0 to -1 and back twice; the exit stops
// at 0.
void Swivel(const Step& s, EffectSequences& out) {
  PathSegmentList path;
  if (s.subType == 10)
    path = s.exit ? Lines({{1, 1}, {0, 1}, {-1, 1}, {0, 1}, {1, 1}, {0, 1}})
                  : Lines({{1, 1}, {0, 1}, {-1, 1}, {0, 1}, {1, 1}, {0, 1}, {1, 1}});
  else if (s.subType == 5)
    path = s.exit ? Lines({{1, 1}, {1, 0}, {1, -1}, {1, 0}, {1, 1}, {1, 0}})
                  : Lines({{1, 1}, {1, 0}, {1, -1}, {1, 0}, {1, 1}, {1, 0}, {1, 1}});
  else
    return;  // no movement at all, not even the standing matrix
  out.matrices = s.Own(s.Build(s.d, K::kScale, path, 3));
}

void Zoom(const Step& s, EffectSequences& out) {
  auto scale = [&s](double from, double to, int flags = 3) {
    return s.Build(s.d, K::kScale, Lines({{from, from}, {to, to}}), flags);
  };
  switch (s.subType) {
    case 16:
      out.matrices = s.Own(s.exit ? scale(1, 3) : scale(0, 1));
      break;
    case 32:
      out.matrices = s.Own(s.exit ? scale(1, 0) : scale(4, 1));
      break;
    case 43:
    case 272:
      out.matrices = s.Own(s.exit ? scale(1, 1.6) : scale(0.6, 1));
      break;
    case 44:
    case 288:
      out.matrices = s.Own(s.exit ? scale(1, 0.6) : scale(1.6, 1));
      break;
    case 36:
    case 46:
      if (s.exit) {
        out.matrices = s.Stage(scale(1, 0));
      } else {
        const MatrixSequence from =
            s.Build(s.d, K::kTranslate, Lines({{double(kStageCentreX - s.xmax), 10000}, {0, 0}}), 3);
        out.matrices = s.OwnOffset(scale(5, 1), from);
      }
      break;
    case 20:
    case 45:
      if (s.exit) {
        const MatrixSequence away =
            s.Build(s.d, K::kTranslate, Lines({{0, 0}, {0, double(kStageHeight - s.h / 2)}}), 3);
        out.matrices = s.OwnOffset(scale(4, 1, 7), away);
      } else {
        out.matrices = s.Stage(scale(0, 1));
      }
      break;
    default:
      break;  // no movement: shown once, the step still lasts F frames
  }
}

// Spiral: the instance grows while it circles in from the stage's lower
// left to its place; the exit circles out the other way and shrinks.
void Spiral(const Step& s, EffectSequences& out) {
  const int64_t dy = kStageHeight - s.ymin;
  const double ratio = s.xmax != 0 ? double(dy) / double(s.xmax)
                                   : (dy > 0   ? INFINITY
                                      : dy < 0 ? -INFINITY
                                               : 0);
  double phi0 = std::numbers::pi - std::atan(ratio);
  if (dy < 0) phi0 = -phi0;
  if (s.exit) phi0 *= 2.4;
  const double r0 = std::sqrt(double(dy) * double(dy) + double(s.xmax) * double(s.xmax));
  MatrixSequence spiral;
  for (int64_t i = 1; i <= s.frames; ++i) {
    const double t = double(i) / double(s.frames);
    const double r = r0 * std::pow(1 - t, 1.15);
    const double a = 2 * std::numbers::pi * t + phi0;
    const double across = std::cos(a) * r, down = std::sin(a) * r * 0.8333333333333334;
    spiral.Append(s.exit ? Shift(std::trunc(down), std::trunc(std::cos(a) * r)) : Shift(across, down));
  }
  if (s.exit) spiral = spiral.Reversed();
  const PathSegmentList grow = s.exit ? Lines({{1, 1}, {0, 0}}) : Lines({{0, 0}, {1, 1}});
  out.matrices = s.OwnOffset(s.Build(s.d, K::kScale, grow, 3), spiral);
}

// Rotation and scale about the own centre together (the spin-ins), faded.
void TurnAndGrow(const Step& s, EffectSequences& out, double fromDegrees, double toDegrees,
                 double fromScale) {
  const int flags = s.preset == 31 && s.exit ? 7 : 3;
  const MatrixSequence turn = s.Build(s.d, K::kRotate, Lines({{fromDegrees, 0}, {toDegrees, 0}}), flags);
  const MatrixSequence grow = s.Build(s.d, K::kScale, Lines({{fromScale, fromScale}, {1, 1}}), flags);
  out.matrices = s.Own(MatrixSequence::Multiply(turn, grow));
  out.colours = s.Fade(s.d, uint8_t(s.exit && s.preset == 31 ? 7 : 3));
  if (s.exit && s.preset != 31) ReverseForExit(out, true);
}

// A short move or scale with a fade; the exit plays it backwards, some of
// them one frame shorter.
void Faded(const Step& s, EffectSequences& out, int kind, std::pair<double, double> from, bool shorterExit) {
  const PathSegmentList path = Lines({from, kind == K::kScale ? std::pair{1.0, 1.0} : std::pair{0.0, 0.0}});
  const MatrixSequence seq =
      s.exit ? s.Build(shorterExit ? s.d - 0.04 : s.d, kind, path, 7) : s.Build(s.d, kind, path, 3);
  out.matrices = kind == K::kScale ? s.Own(seq) : s.Offset(seq);
  out.colours = s.Fade(s.d, uint8_t(s.exit ? 7 : 3));
}

}  // namespace

bool BuildEntranceOrExit(const Step& s, EffectSequences& out) {
  switch (s.preset) {
    case 2:
    case 7:
      out.matrices = s.Offset(s.Build(s.d, K::kTranslate, Lines({FlyStart(s), {0, 0}}), s.exit ? 7 : 3));
      return true;
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 13:
    case 14:
    case 16:
    case 18:
    case 20:
    case 21:
    case 22:
      out.matrices.Assign(s.m);  // the mask does the drawing
      return true;
    case 10:
      out.matrices.Assign(s.m);
      out.colours = s.Fade(s.d, uint8_t(s.exit ? 7 : 3));
      return true;
    case 11:
      out.matrices.Assign(s.m);
      Flash(s, out);
      return true;
    case 12:
      out.matrices = s.Offset(s.Build(s.d, K::kTranslate, Lines({PeekStart(s), {0, 0}}), s.exit ? 4 : 3));
      return true;
    case 15:
      Spiral(s, out);
      return true;
    case 17:
      Stretch(s, out);
      return true;
    case 19:
      Swivel(s, out);
      return true;
    case 23:
      Zoom(s, out);
      return true;
    case 29:
      if (s.exit) {
        const double away = -1.2 * double(s.w);
        out.matrices = s.Offset(s.Build(s.d, K::kTranslate, Lines({{0, 0}, {away, 0}}), 3));
        out.colours = s.colours.Interpolate(s.d, IdentityCxform(), TransparentCxform(), 3);
      } else {
        out.matrices = s.Offset(s.Build(s.d, K::kTranslate, Lines({{-5000, 0}, {0, 0}}), 3));
        out.colours = s.colours.Interpolate(s.d, IdentityCxform(), IdentityCxform(), 3);
      }
      return true;
    case 31:
      TurnAndGrow(s, out, -90, 0, 0.2);
      return true;
    case 35:
      TurnAndGrow(s, out, 0, 720, 0);
      return true;
    case 49:
      TurnAndGrow(s, out, -270, 0, 0.2);
      return true;
    case 42:
      Faded(s, out, K::kTranslate, {0, 1000}, true);
      return true;
    case 47:
      Faded(s, out, K::kTranslate, {0, -1000}, true);
      return true;
    case 50:
      Faded(s, out, K::kScale, {4, 1}, false);
      return true;
    case 53:
      Faded(s, out, K::kScale, {0.2, 0.2}, true);
      return true;
    case 55:
      Faded(s, out, K::kScale, {0.7, 1}, false);
      return true;
    default:
      return false;
  }
}

}  // namespace effects
