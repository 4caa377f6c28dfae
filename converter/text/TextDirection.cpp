/*
 * Turns a shape's rotation, text flow, font direction and flips into a text rectangle, an angle
 * and a placing matrix. ComputeTextDirection adds the three turns in whole degrees and picks the
 * rectangle from that sum; only then do the flips change the angle. MakeTextMatrix takes a
 * rectangle and angle such as the matrixRect and matrixAngle it leaves.
 */
#include "converter/text/TextDirection.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "converter/base/WException.h"

namespace {

// (v + 0x8000) >> 16 as a signed 16-bit value: 16.16 degrees rounded.
int32_t RoundDegrees(int64_t v) { return int16_t(int32_t((v + 0x8000) >> 16)); }

int32_t Fixed(int64_t degrees) { return int32_t(degrees * 65536); }

// The two tests differ only on the diagonals: 45 and 225 count as a quarter turn here but not for
// vertical flow, 135 and 315 the other way round.
bool QuarterTurnH(int32_t m) { return (m >= 45 && m < 135) || (m >= 225 && m < 315); }
bool QuarterTurnV(int32_t m) { return (m > 45 && m <= 135) || (m > 225 && m <= 315); }

void Rect(TextDirection& out, double l, double t, double r, double b) {
  out.x1 = l * SlideScale, out.y1 = t * SlideScale, out.x2 = r * SlideScale, out.y2 = b * SlideScale;
}

// The flips of a group child or of a shape drawn into the slide movie.
int32_t FlipInPlace(const TextDirectionInput& in, int64_t n, int32_t T) {
  const int32_t C = in.direction;
  const bool V = in.vertical, FH = in.flipH, FV = in.flipV, G = in.groupChild;
  if (FH) {
    if (C == 0 && !V) {
      T = -T;
    } else if (C == 0) {
      // With both flips the half turn is left to the flipV step below, which adds it itself.
      if (!FV) n += 180;
      T = -Fixed(n);
    } else if (!V) {
      if (C == 90 || C == 270 || (G && C == 180 && FV)) {
        n += 180;
        T = -Fixed(n);
      } else {
        T = -T;
      }
    } else if (C == 180) {
      n += 180;
      T = -Fixed(n);
    } else {
      T = -T;
    }
  }
  // Runs after flipH and mostly replaces T from n, which may already hold an extra 180. At C 0
  // without vertical flow, n 30 gives -30 for flipH, -210 for flipV and 210 for both.
  if (FV) {
    if (C == 0 && !V)
      T = FH ? Fixed(n + 180) : -Fixed(n + 180);
    else if (C == 0)
      T = FH ? Fixed(n + 180) : -Fixed(n);
    else if (V)
      T = FH ? Fixed(n + 180) : -Fixed(n + 180);
    else if (G && C == 180 && !FH)
      T = -Fixed(n + 180);
    else
      T = -T;
  }
  return T;
}

}  // namespace

int32_t FontDirectionDegrees(uint32_t property) { return property <= 3 ? int32_t(property) * 90 : 0; }

TextDirection ComputeTextDirection(const TextDirectionInput& in) {
  TextDirection out;
  const int32_t C = in.direction;
  const bool V = in.vertical;
  const int64_t A = int64_t(RoundDegrees(in.rotation)) + (V ? 90 : 0) + C;
  int32_t T = Fixed(A);
  int64_t n = A;
  while (n < 0) n += 360;
  if (in.groupChild)
    while (n > 360) n -= 360;

  const ShapeRect& a = in.anchor;
  const double l = a.left, t = a.top, r = a.right, b = a.bottom;
  if (in.groupChild) {
    // Exchanges width and height about a fixed centre: 100 wide by 40 high at the origin gives d
    // -30, so x runs 30 to 70 and y -30 to 70.
    const double d = ((b - t) - (r - l)) * 0.5;
    const bool exchange = (!V && (C == 90 || C == 270)) || (V && (C == 0 || C == 180));
    exchange ? Rect(out, l - d, t + d, r + d, b - d) : Rect(out, l, t, r, b);
  } else {
    const int32_t m = int32_t(n % 360);
    const bool transpose = V ? QuarterTurnV(m) : QuarterTurnH(m);
    // Swapping the axes moves the centre as well, unlike the group case; the quarter-turn branch
    // of MakeTextMatrix starts from that transposed centre.
    transpose ? Rect(out, t, l, b, r) : Rect(out, l, t, r, b);
  }

  if (in.groupChild || in.slideMovie) {
    T = FlipInPlace(in, n, T);
  } else {
    if (in.flipH) T = -T;
    if (in.flipV) T = in.flipH ? Fixed(RoundDegrees(T) + 180) : -Fixed(RoundDegrees(T) + 180);
  }
  out.angle = T;

  const int32_t turn = C + (V ? 90 : 0);
  out.swapMovieSize = !in.slideMovie && (turn == 90 || turn == 270);
  if (in.slideMovie) {
    out.matrixRect = SwfRect(ToTwips(a.left), ToTwips(a.top), ToTwips(a.right), ToTwips(a.bottom));
    out.matrixAngle = T;
  } else {
    // The shape's own rotation stays out of an element movie's matrix.
    out.matrixAngle = Fixed(turn + (in.flipV ? 180 : 0));
    const auto x1 = int32_t(out.x1), y1 = int32_t(out.y1), x2 = int32_t(out.x2), y2 = int32_t(out.y2);
    out.matrixRect = (turn == 90 || turn == 270) ? SwfRect(y1, x1, y2, x2) : SwfRect(x1, y1, x2, y2);
  }
  return out;
}

SwfMatrix MakeTextMatrix(const SwfRect& rect, int32_t angle, bool groupChild) {
  const double theta = angle / 65536.0 * 0.017453292519943295;
  const float c = float(std::cos(theta)), s = float(std::sin(theta));
  const auto cx = int32_t((int64_t(rect.xmin) + rect.xmax) * 0.5);
  const auto cy = int32_t((int64_t(rect.ymin) + rect.ymax) * 0.5);
  // The quarter ranges mirror about zero, so the sign can be dropped: -90 is tested as 90.
  const int32_t e = std::abs(int32_t((int64_t(angle) + 0x8000) >> 16) % 360);
  const auto fcx = float(cx), fcy = float(cy);
  int32_t tx, ty;
  if (QuarterTurnH(e) && !groupChild) {
    // At 90 degrees with centre (100, 40) this gives tx 200 and ty 0, which takes (40, 100) to
    // (100, 40).
    tx = -int32_t(c * fcy - s * fcx - fcx);
    ty = -int32_t(c * fcx + s * fcy - fcy);
  } else {
    tx = -int32_t(c * fcx - s * fcy - fcx);
    ty = -int32_t(s * fcx + c * fcy - fcy);
  }
  const auto scale = int32_t(c * 65536), skew = int32_t(s * 65536);
  return SwfMatrix(true, scale, scale, true, skew, -skew, tx, ty);
}

std::unique_ptr<SwfMatrix> CreateTextMatrix(const Shape& shape, const SwfRect& rect, int32_t angle) {
  return Guarded("Shape::CreateTextMatrix",
                 [&] { return std::make_unique<SwfMatrix>(MakeTextMatrix(rect, angle, shape.IsInGroup())); });
}
