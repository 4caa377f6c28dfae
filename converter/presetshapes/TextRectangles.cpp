// The text rectangles of the preset shapes: how far the text keeps from each
// side of a shape's draw rectangle, by shape type, adjust values, text flow,
// rotation and flips.
//
// Each type has a row of four amounts computed on the upright, unflipped
// box, and an orientation class that says how the insets (incoming values
// plus amounts) are rearranged for the text flow, rotation and flips. A few
// types have results that are not a rearrangement; those are written out in
// full below.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "converter/base/WException.h"
#include "converter/presetshapes/PresetProperties.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Shape.h"

using namespace preset;

namespace {

constexpr uint16_t kTextFlowProperty = 136;

// Left, top, right, bottom.
struct Insets {
  double l = 0, t = 0, r = 0, b = 0;
};

// Cuts towards zero. Rows truncate some amounts and not others, so moving a Trunc can shift a
// result by a unit.
double Trunc(double v) { return std::trunc(v); }
// A quotient whose divisor is 0 adds nothing rather than an infinity.
double Div(double n, double d) { return d == 0 ? 0.0 : n / d; }
// a / 21600 of the smaller side by absolute value (W when |W| < |H|).
double OfSmaller(double W, double H, double factor) { return factor * (std::fabs(W) < std::fabs(H) ? W : H); }

struct Adjust {
  double a1 = 0, a2 = 0, a3 = 0;
};

// The four amounts of a type's row on a box of W x H (W and H exchanged by
// the caller for a transposed cell). `in` holds the incoming insets, which
// two rows mix in. Nothing for a type without a row.
std::optional<Insets> RowAmounts(uint32_t type, double W, double H, const Adjust& a, const Insets& in,
                                 const Shape& shape) {
  const double a1 = a.a1, a2 = a.a2, a3 = a.a3;
  auto same = [](double k) { return Insets{k, k, k, k}; };
  switch (type) {
    case 2:
      // A third of a1's share of the smaller side: a 2160 x 2160 box with the default 2700 gives
      // 90 on each side.
      return same((W > H ? H : W) * a1 / 64800);
    case 3:
    case 23:
    case 57:
    case 96:
      return Insets{W * (3218.0 / 21600), H * (3300.0 / 21600), W * (3218.0 / 21600), H * (3300.0 / 21600)};
    case 4:
      return Insets{W / 4, H / 4, W / 4, H / 4};
    case 5:
      // Left and right together take half the width and shift with a1: W 800 gives 200 and 200 for
      // a1 10800, 100 and 300 for 5400.
      return Insets{W * a1 / 43200, H / 2, Trunc(Trunc(W * (21600 - a1) / 21600) / 2), Trunc(H / 4)};
    case 6:
      return Insets{W * (1862.0 / 21600), Trunc(H * (12660.0 / 21600)), Trunc(W * (9125.0 / 21600)),
                    H * (1890.0 / 21600)};
    case 7: {
      // v starts from n and grows with a1: H 21600 and a1 5400 give n 1837 and v 5400. The formula
      // changes at a1 10800, where both halves give 8963, so there is no jump.
      double n = Trunc(H * (1837.0 / 21600));
      double v = W / 2 > W * a1 / 21600 ? n - Trunc((H / 2 - 2 * n) * (-2 * a1 / 21600))
                                        : Trunc(H / 2 - n + Trunc((a1 - 10800) * n / 10800));
      // a1 of 21600 gives exactly half the height; this takes v just below it.
      if (v == H / 2) v -= H * (100.0 / 21600);
      double h = Div(0.9 * v * W, H);
      // The new side insets are made from both incoming ones.
      return Insets{h - 0.2 * in.r, 0.9 * v, h - 0.3 * in.l, 0.9 * v};
    }
    case 8: {
      double e = Trunc(H * (1890.0 / 21600));
      // a1 of 0 leaves v at e. H 21600 with a1 5400 gives 1890 + 2655 = 4545.
      double v = e - Trunc(a1 * (e + Trunc(H / 6) - H / 2) / 10800);
      return Insets{Div(v * W, H), v, Div(v * W, H), v};
    }
    case 9: {
      // H cancels out: the amount is 3/8 of W * a1 / 10800, so W 800 with the default 5400 gives
      // 150.
      double l = Div((3 * H / 8) * (W * a1 / 10800), H);
      return Insets{l, H / 8, l, H / 8};
    }
    case 10:
      return same(OfSmaller(W, H, a1 / 43200));
    case 11:
    case 84:
      return same(OfSmaller(W, H, a1 / 21600));
    case 15:
    case 55:
      // Half of the part to the right of a1: W 800 with a1 16200 leaves 200 there, and 100 becomes
      // the inset.
      return Insets{0, 0, Trunc(W - Trunc(W * a1 / 21600 + W * Trunc((21600 - a1) / 2) / 21600)), 0};
    case 16: {
      double k = OfSmaller(W, H, a1 / 21600);
      return Insets{0, k, k, 0};
    }
    case 21:
      return same(OfSmaller(W, H, 0.7071067811865476 * a1 / 21600));
    case 22:
      return Insets{0, H * a1 / 21600, 0, H * a1 / 43200};
    case 53:
      return Insets{W * a1 / 21600, Trunc(H * a2 / 21600), W * a1 / 21600, 0};
    case 54:
    case 108:
      // a2 is measured from the top, so the bottom amount is what remains of H below it: a2 18900
      // leaves an eighth.
      return Insets{W * a1 / 21600, 0, W * a1 / 21600, Trunc(H - H * a2 / 21600)};
    case 56:
      return Insets{W * (4243.0 / 21600) * 1.1, H * (5110.0 / 21600) * 1.1, W * (4243.0 / 21600) * 1.1, 0};
    case 62:
      return Insets{W * (840.0 / 21600) * 0.8, H * (820.0 / 21600), W * (840.0 / 21600) * 0.8,
                    H * (820.0 / 21600)};
    case 63:
      return Insets{W * (2960.0 / 21600), H * (3260.0 / 21600), W * (2960.0 / 21600), H * (3260.0 / 21600)};
    case 65:
      return Insets{0, 0, 0, H * (21000 - a1) * 0.85 / 21600};
    case 69: {
      // Similar triangles: the head is W * a1 / 21600 long at half the height, and the text edge
      // at H * a2 / 21600 cuts it in proportion. A 21600 x 21600 box with the defaults gives 2000.
      double l = Div((H * a2 / 21600) * (W * a1 / 21600), H / 2);
      return Insets{l, H * a2 * 0.9 / 21600, l, H * a2 * 0.9 / 21600};
    }
    case 71:
      return Insets{W * (4635.0 / 21600), H * (6340.0 / 21600), Trunc(W * (4950.0 / 21600)),
                    Trunc(H * (7725.0 / 21600))};
    case 72:
      return Insets{W / 4, H * (6415.0 / 21600), Trunc(W * (7020.0 / 21600)), Trunc(H * (5740.0 / 21600))};
    case 73:
      return Insets{W * (8800.0 / 21600), H * (7445.0 / 21600), W * (8800.0 / 21600), H * (7445.0 / 21600)};
    case 74:
      return Insets{W * (5086.0 / 21600), H * (2325.0 / 21600), W * (5086.0 / 21600),
                    Trunc(H * (8025.0 / 21600))};
    case 76:
    case 182: {
      // The same proportion with the head running from a1 to the middle: the defaults on a 21600 x
      // 21600 box give 2150 * 4340 / 4300 = 2170. a1 of 10800 makes the divisor 0 and the amount
      // with it.
      double l = Div((H / 2 - H * a2 / 21600) * Trunc(W * a3 / 21600), Trunc(H / 2 - H * a1 / 21600));
      return Insets{l, H * a2 / 21600, l, H * a2 / 21600};
    }
    case 77:
      return Insets{W * a1 / 21600, 0, 0, 0};
    case 78:
      return Insets{0, 0, W - W * a1 / 21600, 0};
    case 79:
      return Insets{0, H * a1 / 21600, 0, 0};
    case 80:
      return Insets{0, 0, 0, H - H * a1 / 21600};
    case 81:
      return Insets{W * a1 / 21600, 0, W * a1 / 21600, 0};
    case 82:
      return Insets{0, H * a1 / 21600, 0, H * a1 / 21600};
    case 83:
      return Insets{W * a1 / 21600, H * a1 / 21600, W * a1 / 21600, H * a1 / 21600};
    case 89: {
      // With the defaults on a 21600 x 21600 box p is 6175 and q 3100, which gives 3585 for left,
      // 12350 for top, and 3100 for right and bottom.
      double p = Trunc(H / 2 - H * a1 / 43200), q = Trunc(H - H * a2 / 21600);
      return Insets{Trunc(Div((p - q) * Trunc(W * a3 / 21600), p)), H * a1 / 21600 + q, W - W * a2 / 21600,
                    q};
    }
    case 90:
      return Insets{0, 0.9 * H * (a1 - 2 * a2 + 43200) / 21600, W - W * a2 / 21600, 0};
    case 91: {
      double m = Trunc(W - W * a1 / 21600);
      double e = H * (6096.0 / 21600);
      // m is 0 at a1 21600, which sends the right amount to the second formula. A negative r
      // becomes 0 in the result, so that it can't eat into the incoming inset.
      double r = Div(e, m) != 0 ? Trunc(Div((e - H * a2 / 21600) * m, e))
                                : Trunc(W - W * a1 / 21600 - 1.5 * W * a2 / 21600);
      return Insets{W * (12423.0 / 21600), H * a2 / 21600, r >= 0 ? 1.05 * r : 0,
                    Trunc(H * a2 / 21600 + H * (9406.0 / 21600))};
    }
    case 93:
    case 94: {
      // a2 beyond 10800 would give a negative amount, which is held at 0. The defaults on a 21600
      // x 21600 box give 2700.
      double r = std::max(0.0, Trunc(Div((H / 2 - H * a2 / 21600) * Trunc(W - W * a1 / 21600), H / 2)));
      return Insets{W * ((type == 93 ? 3410.0 : 2760.0) / 21600), H * a2 / 21600, r, H * a2 / 21600};
    }
    case 95: {
      // The geometry bounds default to a 21600 x 21600 space; a shape may carry its own, so points
      // are scaled by gw and gh below, and an extent of 0 gives 0 through Div.
      uint32_t g[4] = {0, 0, 21600, 21600};
      shape.GetProperty(kGeoLeftProperty, g[0]);
      shape.GetProperty(kGeoTopProperty, g[1]);
      shape.GetProperty(kGeoRightProperty, g[2]);
      shape.GetProperty(kGeoBottomProperty, g[3]);
      double gw = double(int32_t(g[2])) - int32_t(g[0]), gh = double(int32_t(g[3])) - int32_t(g[1]);
      double angle = a1 / 65536 * (3.141592653589793 * double(1.0f / 180.0f));
      double cx = Trunc(std::cos(angle) * 10800 + 10800);
      // sy is the height of the arc's end on the outer radius 10800, sy2 on the inner radius a2,
      // both in the geometry space with y downwards.
      double sy = Trunc(std::sin(angle) * 10800 + 10800);
      double sy2 = Trunc(a2 * std::sin(angle) + 10800);
      double mcx = Trunc(Div(cx * W, gw)), msy = Trunc(Div(sy * H, gh)), msy2 = Trunc(Div(sy2 * H, gh));
      // The text stops at the lower of the two ends. With the default 180 degrees both are about
      // halfway down, so the bottom amount is about half of H.
      Insets out{0, 0, 0, msy2 >= msy ? H - msy2 : H - msy};
      // The sides are drawn in only when the inner end lies above the middle, each by the outer
      // end's distance to the nearer side.
      if (!(H / 2 <= msy2)) out.l = out.r = std::fabs(W - mcx) >= mcx ? mcx : W - mcx;
      return out;
    }
    case 97:
    case 98:
      return same(a1 / 21600 * (W <= H ? W : H));
    case 99:
      return Insets{W * (3177.0 / 21600), H * (2663.0 / 21600), W * (3177.0 / 21600), H * (2663.0 / 21600)};
    case 101:
      // The incoming left is taken off here, so after the sum in Compute the right inset is in.r -
      // in.l + W * 15500 / 21600.
      return Insets{0, H * (8380.0 / 21600), W * (15500.0 / 21600) - in.l, 0};
    case 102:
    case 103: {
      // The defaults give c = (12960 - 19440 + 21600) / 4 = 3780, so with H 21600 the top takes
      // 3780 and the bottom 5940.
      double c = Trunc((a1 - a2 + 21600) / 4);
      return Insets{W * (2908.0 / 21600), H * c / 21600, W * (2908.0 / 21600),
                    Trunc(H + H * c / 21600 - H * a2 / 21600)};
    }
    case 104:
    case 105: {
      double c = Trunc((a1 - a2 + 21600) / 4);
      return Insets{W * c / 21600, H * (2900.0 / 21600), Trunc(W + W * c / 21600 - W * a2 / 21600),
                    H * (2900.0 / 21600)};
    }
    case 106:
      return Insets{W * (3260.0 / 21600), H * (3260.0 / 21600), W * (3260.0 / 21600), H * (3260.0 / 21600)};
    case 110:
      return Insets{W * (5500.0 / 21600), H * (5500.0 / 21600), W * (5500.0 / 21600), H * (5500.0 / 21600)};
    case 111:
      return Insets{W * (4336.0 / 21600), 0, W * (4336.0 / 21600), 0};
    case 112:
      return Insets{W / 8, 0, W / 8, 0};
    case 113:
      return Insets{W * (4330.0 / 21600), H * (4330.0 / 21600), 0, 0};
    case 114:
      return Insets{0, 0, 0, Trunc(H * (4600.0 / 21600))};
    case 115:
      return Insets{0, H * (3690.0 / 21600), Trunc(W * (3111.0 / 21600)), H * (3690.0 / 21600)};
    case 116:
      return Insets{W * (1050.0 / 21600), H * (3150.0 / 21600), W * (1050.0 / 21600), H * (3150.0 / 21600)};
    case 117:
      return Insets{W * (4400.0 / 21600), 0, W * (4400.0 / 21600), 0};
    case 118:
    case 121:
      return Insets{0, H / 5, 0, 0};
    case 119:
      return Insets{W / 5, 0, W / 5, 0};
    case 120:
      return Insets{W * (3191.0 / 21600), H * (3270.0 / 21600), W * (3191.0 / 21600), H * (3270.0 / 21600)};
    case 122:
      return Insets{0, H * (4400.0 / 21600), 0, Trunc(H * (4500.0 / 21600))};
    case 123:
    case 124:
    case 131:
      return Insets{W * (3190.0 / 21600), H * (3190.0 / 21600), W * (3190.0 / 21600), H * (3190.0 / 21600)};
    case 125:
      return Insets{W / 4, H * (5480.0 / 21600), W / 4, H * (5480.0 / 21600)};
    case 126:
      return Insets{W / 4, H / 4, W / 4, H / 4};
    case 127:
      return Insets{W / 4, H / 2, W / 4, 0};
    case 128:
      return Insets{W / 4, 0, W / 4, H / 2};
    case 130:
      return Insets{W * (3640.0 / 21600), 0, W * (3640.0 / 21600), 0};
    case 132:
      return Insets{0, H * (6790.0 / 21600), 0, Trunc(H * (3400.0 / 21600))};
    case 133:
      return Insets{Trunc(W * (3400.0 / 21600)), 0, W * (6790.0 / 21600), 0};
    case 134:
      return Insets{W * (3620.0 / 21600), 0, W * (3620.0 / 21600), 0};
    case 135:
      return Insets{0, H * (3200.0 / 21600), W * (3240.0 / 21600), H * (3200.0 / 21600)};
    case 176:
      return Insets{W * (820.0 / 21600), H * (645.0 / 21600), W * (820.0 / 21600), H * (645.0 / 21600)};
    case 177:
      return Insets{0, 0, 0, H * 0.21};
    case 183:
      return Insets{W * a1 * 1.2 / 21600, H / 3, W * a1 * 1.2 / 21600, H / 3};
    case 184: {
      // s is the gap between the box and an ellipse at the distance u. W 600, H 100 and a1 10800
      // give u 500, q 0.306 and s 22.4. A negative a1 makes q negative, and max keeps that out of
      // the square root.
      double u = Trunc(W - W * a1 / 64800);
      double q = 1 - Div(u * u, Trunc(W * W));
      double s = H / 2 - (H / 2) * std::sqrt(std::max(0.0, q));
      return Insets{W * a1 / 64800, s, Trunc(W - W * a1 / 21600), s};
    }
    case 185:
    case 186:
      return same(W * a1 / 86400);
    default:
      // The caller then leaves the incoming insets as they are.
      return std::nullopt;
  }
}

// Adjust defaults of the rows that read adjust values.
Adjust Defaults(uint32_t type) {
  // A row or a class function that reads an adjust value needs its type here; otherwise the value
  // is 0 when the shape has none of its own.
  switch (type) {
    case 2:
    case 84:
    case 97:
    case 98:
      return {2700, 0, 0};
    case 5:
    case 184:
      return {10800, 0, 0};
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 16:
    case 21:
    case 22:
    case 83:
    case 183:
      return {5400, 0, 0};
    case 13:
    case 66:
    case 93:
    case 94:
      return {16200, 5400, 0};
    case 15:
    case 55:
      return {16200, 0, 0};
    case 53:
      return {5400, 2700, 0};
    case 54:
      return {5400, 18900, 0};
    case 108:
      return {5400, 16200, 0};
    case 65:
      return {19185, 0, 0};
    case 67:
      return {16200, 5400, 0};
    case 68:
      return {5400, 5400, 0};
    case 69:
      return {4000, 5400, 0};
    case 70:
      return {5400, 4000, 0};
    case 76:
    case 182:
      return {6500, 8650, 4340};
    case 77:
      return {9000, 0, 0};
    case 78:
      return {14400, 0, 0};
    case 79:
      return {7200, 0, 0};
    case 80:
      return {13000, 0, 0};
    case 81:
    case 82:
      return {6300, 0, 0};
    case 85:
    case 86:
    case 87:
    case 88:
    case 185:
    case 186:
      return {1500, 0, 0};
    case 89:
    case 90:
      return {9250, 18500, 7200};
    case 91:
      return {12423, 2900, 0};
    case 95:
      return {180.0 * 65536, 5400, 0};
    case 102:
    case 103:
    case 104:
    case 105:
      return {12960, 19440, 0};
    default:
      return {};
  }
}

// One cell of an orientation class: mirror first, amounts on the
// transposed box, then quarter turns.
struct Cell {
  // The steps have a fixed order, whatever the order of the letters in the cell text: "tm1" means
  // transposed amounts, then the mirror, then one turn.
  bool mirror = false, transpose = false;
  int turns = 0;
};

Cell ParseCell(std::string_view s) {
  Cell c;
  for (char ch : s) {
    if (ch == 'm') c.mirror = true;
    if (ch == 't') c.transpose = true;
    if (ch >= '0' && ch <= '3') c.turns = ch - '0';
  }
  return c;
}

// A cell written "x/y" (y for exactly one flip) or "x|y" (y with the
// vertical flip) picks its half by the flips.
Cell PickCell(std::string_view s, bool fh, bool fv) {
  // Both flips together count as none for "/", since only a difference between them picks the
  // second half; "|" looks at fv alone.
  if (auto p = s.find('/'); p != std::string_view::npos)
    return ParseCell(fh != fv ? s.substr(p + 1) : s.substr(0, p));
  if (auto p = s.find('|'); p != std::string_view::npos)
    return ParseCell(fv ? s.substr(p + 1) : s.substr(0, p));
  return ParseCell(s);
}

// Indexed by quarter turns of the shape, 0 to 3; the second row is for vertical text. SetMargins
// keeps the index in range.
struct OrientationClass {
  std::array<const char*, 4> horizontal, vertical;
};

// The classes whose cells are all plain rearrangements.
std::optional<OrientationClass> ClassOf(uint32_t type) {
  using C = OrientationClass;
  // In this class the insets stay where they are under every rotation and text flow, and flips are
  // ignored.
  static const C A{{"0", "0", "0", "0"}, {"0", "0", "0", "0"}};
  static const C B{{"0", "0", "0", "0"}, {"t1", "t1", "t1", "t1"}};
  // An example of reading a row: vertical text at 0 degrees without a flip is t1, the amounts of
  // the H x W box turned once; with one flip it is tm1, mirrored before the turn.
  static const C Cc{{"0/m0", "1/m1", "2/m2", "3/m3"}, {"t1/tm1", "t2/tm2", "t3/tm3", "t0/tm0"}};
  static const C D{{"0", "1", "2", "3"}, {"t1", "t2", "t3", "t0"}};
  static const C E{{"0", "0", "0", "0"}, {"0", "0", "0", "0"}};  // vertical: written out
  static const C G{{"0/m0", "0/m0", "0/m0", "0/m0"}, {"m1/1", "m1/1", "m1/1", "m1/1"}};
  static const C H{{"0/m0", "1/m1", "2/m2", "3/m3"}, {"0", "0", "0", "0"}};  // vertical: written out
  static const C I{{"0|m0", "1|m1", "m2|2", "0|m0"}, {"t1|tm1", "t2|tm2", "tm3|t3", "t1|tm1"}};
  static const C J{{"0", "t0", "m2", "t0"}, {"t1", "1", "tm3", "1"}};
  static const C K{{"0", "1", "m2", "3"}, {"t1", "t2", "tm3", "t0"}};
  // t0 takes the amounts from the transposed box without any turn, so they change with the
  // rotation while left stays left.
  static const C L{{"0", "t0", "0", "t0"}, {"0", "t0", "0", "t0"}};
  static const C M{{"0", "t1", "0", "t3"}, {"0", "t1", "0", "t3"}};
  static const C N{{"0", "1", "0", "3"}, {"t1", "t2", "t1", "t0"}};  // 180 with both flips: see Compute
  static const C P{{"0", "t0", "m2", "t3"}, {"t1", "1", "tm3", "0"}};
  static const C Q{{"0", "t0", "0", "t0"}, {"t1", "1", "t1", "1"}};
  static const C R{{"0", "0", "m2", "0"}, {"0", "0", "m2", "0"}};
  static const C S{{"0/m0", "0/m0", "m0/0", "0/m0"}, {"1/m1", "1/m1", "m1/1", "1/m1"}};
  static const C T{{"0", "0", "m2", "0"}, {"1", "1", "m3", "1"}};
  static const C U{{"0", "0", "m2", "0"}, {"t1", "t1", "tm3", "t1"}};
  static const C V{{"0", "0", "0", "0"}, {"tm1", "tm1", "tm1", "tm1"}};
  static const C X{{"0/m0", "0/m0", "2/m2", "0/m0"}, {"m2/2", "m2/2", "m0/0", "m2/2"}};
  static const C Y{{"0/m0", "0/m0", "2/m2", "0/m0"}, {"0", "0", "0", "0"}};  // vertical: written out
  static const C Z{{"0/m0", "0/m0", "2/m2", "3/m3"}, {"0", "0", "0", "0"}};  // vertical: written out
  static const C AA{{"0/m0", "0/m0", "2/m2", "3/m3"}, {"t1/tm3", "t1/tm3", "t3/tm1", "t0/tm2"}};
  static const C AB{{"0/m0", "t1/tm1", "2/m2", "t3/tm3"}, {"1/m1", "t2/tm2", "3/m3", "t0/tm0"}};
  static const C AC{{"0|m0", "0|m0", "2|m2", "0|m0"}, {"1|m1", "1|m1", "3|m3", "1|m1"}};
  static const C AD{{"0|m0", "0|m0", "2|m2", "0|m0"}, {"0|m0", "0|m0", "2|m2", "0|m0"}};
  static const C AE{{"0", "0", "0", "0"}, {"m1", "m1", "m1", "m1"}};
  static const C AF{{"0/m0", "2/m2", "2/m2", "2/m2"}, {"m2/0", "m0/2", "m0/2", "m0/2"}};
  static const C AG{{"0", "0", "0", "0"}, {"m2", "m2", "m2", "m2"}};
  static const C AH{{"0/m0", "2/m2", "2/m2", "2/m2"}, {"t1/tm1", "t3/tm3", "t3/tm3", "t3/tm3"}};
  static const C AI{{"0", "2", "2", "2"}, {"t1", "t3", "t3", "t3"}};
  static const C AJ{{"0", "0", "2", "0"}, {"t1", "t1", "t3", "t1"}};
  static const C AK{{"0/m0", "0/m0", "2/m2", "0/m0"}, {"t1/tm1", "t1/tm1", "t3/tm3", "t1/tm1"}};
  static const C AL{{"0/m0", "1/m1", "0/m0", "3/m3"}, {"t1/tm1", "t2/tm2", "t1/tm1", "t0/tm0"}};
  // The types that Compute always writes out in full are absent. A type with no class makes
  // Compute return nothing, even if it has a row.
  switch (type) {
    case 2:
    case 4:
    case 10:
    case 11:
    case 21:
    case 84:
    case 99:
    case 106:
    case 110:
    case 176:
    case 183:
      return A;
    case 3:
    case 7:
    case 8:
    case 23:
    case 57:
    case 73:
    case 96:
    case 116:
    case 117:
    case 119:
    case 120:
    case 185:
    case 186:
      return B;
    case 5:
      return Cc;
    case 6:
      return D;
    case 9:
      return E;
    case 15:
    case 55:
      return G;
    case 16:
      return H;
    case 22:
      return I;
    case 53:
    case 54:
    case 108:
      return J;
    case 56:
    case 74:
      return K;
    case 62:
      return L;
    case 63:
      return M;
    case 65:
      return N;
    case 69:
      return P;
    case 71:
    case 72:
      return Q;
    case 76:
    case 182:
      return R;
    case 77:
    case 78:
      return S;
    case 79:
    case 95:
    case 97:
    case 98:
      return T;
    case 80:
      return U;
    case 81:
    case 82:
    case 83:
      return V;
    case 89:
      return X;
    case 90:
      return Y;
    case 91:
    case 94:
      return Z;
    case 93:
      return AA;
    case 101:
      return AB;
    case 102:
    case 103:
      return AC;
    case 104:
    case 105:
      return AD;
    case 111:
    case 112:
      return AE;
    case 113:
      return AF;
    case 114:
      return AG;
    case 115:
      return AH;
    case 118:
    case 121:
    case 122:
      return AI;
    case 123:
    case 124:
    case 125:
    case 126:
    case 127:
    case 128:
    case 130:
    case 131:
    case 132:
    case 134:
    case 177:
      return AJ;
    case 133:
    case 135:
      return AK;
    case 184:
      return AL;
    default:
      return std::nullopt;
  }
}

// A turn moves top to left, right to top, bottom to right and left to bottom: {1, 2, 3, 4} becomes
// {2, 3, 4, 1}, and {2, 1, 4, 3} when mirrored first. Mirroring after an odd number of turns would
// exchange the other pair.
Insets Rearrange(Insets v, const Cell& c) {
  if (c.mirror) std::swap(v.l, v.r);
  for (int i = 0; i < c.turns; ++i) v = Insets{v.t, v.r, v.b, v.l};
  return v;
}

Insets Swapped(Insets v) { return Insets{v.r, v.t, v.l, v.b}; }

// W and H are finite and not 0, as SetMargins returns before filling in the rest otherwise.
struct Context {
  double W, H;
  Adjust a;
  Insets in;
  bool vertical, fh, fv, oneFlip;
  int rot;  // 0..3 quarter turns
};

// Arrow (13) and LeftArrow (66): results written out in full.
Insets ClassF(uint32_t type, const Context& c) {
  // s keeps the text within the shaft; A lets it run into the head as far as the slope allows. The
  // defaults on a 21600 x 21600 box give s 5400 and A 2700. s2 and A2 serve the quarter-turned
  // cells.
  const double W = c.W, H = c.H, a1 = c.a.a1, a2 = c.a.a2;
  const auto [l, t, r, b] = c.in;
  double s = H * a2 / 21600, A = Div((H / 2 - H * a2 / 21600) * (W - W * a1 / 21600), H / 2);
  double s2 = W * a2 / 21600, A2 = Div((H / 2 - W * a2 / 21600) * (H - H * a1 / 21600), W / 2);
  bool arrow = type == 13;
  Insets out;
  // Vertical text at 0 shares the horizontal 90 cell. Vertical text at other angles has its own
  // switch below, so the other cells of this one serve horizontal text.
  int cell = c.vertical ? (c.rot + 1) % 4 : c.rot;  // vertical 0 is horizontal 90
  bool verticalOnly = c.vertical && c.rot != 0;
  if (!verticalOnly) {
    switch (cell) {
      case 0:
        out = arrow ? Insets{l, t + s, r + A, b + s} : Insets{l + A, t + s, r, b + s};
        break;
      case 1:
        out = arrow ? Insets{t + s2, r + A2, b + s2, l} : Insets{t + s2, r, b + s2, l + A2};
        break;
      case 2:
        out = arrow ? Insets{r + A, t + s, l, b + s} : Insets{r, t + s, l + A, b + s};
        break;
      default:
        out = arrow ? Insets{t + s2, l, b + s2, r + A2} : Insets{t + s2, l + A2, b + s2, r};
        break;
    }
  } else {
    switch (c.rot) {
      case 1:
        out = arrow ? Insets{r + A, b + s, l, t + s} : Insets{r, b + s, l + A, t + s};
        break;
      case 2:
        out = arrow ? Insets{b + s2, r + A2, t + s2, l} : Insets{b + s2, r, t + s2, l + A2};
        break;
      default:
        out = arrow ? Insets{l, b + s, r + A, t + s} : Insets{l + A, b + s, r, t + s};
        break;
    }
  }
  // One flip exchanges left and right in every case; at horizontal 180 the result equals that of 0
  // without a flip.
  if (c.oneFlip) {
    if (!c.vertical && c.rot == 2)
      out = arrow ? Insets{l, t + s, r + A, b + s} : Insets{l + A, t + s, r, b + s};
    else
      out = Swapped(out);
  }
  return out;
}

// Cube (16) with vertical text.
Insets ClassHVertical(const Context& c) {
  const auto [l, t, r, b] = c.in;
  // The side is the other one than in the row's k.
  double k = c.a.a1 / 21600 * (std::fabs(c.W) < std::fabs(c.H) ? c.H : c.W);
  // k stays with the incoming top and right. From one rotation to the next the four values move on
  // by one turn, as in Rearrange; the flipped table starts from {t + k, l, b, r + k}.
  if (!c.oneFlip) {
    switch (c.rot) {
      case 0:
        return {t + k, r + k, b, l};
      case 1:
        return {r + k, b, l, t + k};
      case 2:
        return {b, l, t + k, r + k};
      default:
        return {l, t + k, r + k, b};
    }
  }
  switch (c.rot) {
    case 0:
      return {t + k, l, b, r + k};
    case 1:
      return {l, b, r + k, t + k};
    case 2:
      return {b, r + k, t + k, l};
    default:
      return {r + k, t + k, l, b};
  }
}

// DownArrow (67), UpArrow (68), UpDownArrow (70): flips have no effect.
Insets ClassO(uint32_t type, const Context& c) {
  const double W = c.W, H = c.H, a1 = c.a.a1, a2 = c.a.a2;
  const auto [l, t, r, b] = c.in;
  // Type 70 holds the shaft edge in a1 and the head in a2; the other two hold them the other way
  // round.
  double a = type == 70 ? a1 : a2;
  double s = W * a * 0.9 / 21600, s2 = H * a * 0.9 / 21600;
  double D = 0, D2 = 0;  // the amount of the arrow's long side
  // D measures how far text of the shaft's width can reach into the head. With the defaults on a
  // 21600 x 21600 box it is 2700 for types 67 and 68 and 2000 for 70.
  if (type == 67) {
    D = Div((W / 2 - W * a2 / 21600) * (H - H * a1 / 21600), W / 2);
    D2 = Div((W / 2 - H * a2 / 21600) * (W - W * a1 / 21600), W / 2);
  } else if (type == 68) {
    D = Div((W / 2 - W * a2 / 21600) * (H * a1 / 21600), W / 2);
    D2 = Div((W / 2 - H * a2 / 21600) * (W * a1 / 21600), W / 2);
  } else {
    D = Div((W / 2 - W * a1 / 21600) * (H * a2 / 21600), W / 2);
    D2 = Div((W / 2 - H * a1 / 21600) * (W * a2 / 21600), W / 2);
  }
  // Down puts the amount at the bottom, up at the top, up-down at both.
  double top = type == 67 ? 0 : D, bottom = type == 68 ? 0 : D;
  double top2 = type == 67 ? 0 : D2, bottom2 = type == 68 ? 0 : D2;
  // Cells: 0 horizontal 0; 1 horizontal 90 / vertical 0; 2 horizontal 180;
  // 3 horizontal 270 / vertical 180; 4 vertical 90; 5 vertical 270.
  int cell = c.vertical ? std::array{1, 4, 3, 5}[c.rot] : c.rot;
  switch (cell) {
    case 0:
      return {l + s, t + top, r + s, b + bottom};
    case 1:
      return {t + top2, r + s2, b + bottom2, l + s2};
    // A half turn exchanges top and bottom but leaves l and r on their own sides.
    case 2:
      return {l + s, b + bottom, r + s, t + top};
    case 3:
      return {b + bottom2, r + s2, t + top2, l + s2};
    case 4:
      return {r + s, b + bottom, l + s, t + top};
    default:
      return {r + s, t + top, l + s, b + bottom};
  }
}

// Brackets and braces (85 to 88): the incoming insets stay, the side amount
// moves between left and right.
Insets ClassW(uint32_t type, const Context& c) {
  double side = (type == 85 || type == 86) ? c.W * (6800.0 / 21600) : c.W / 2;
  // Half of a1's share at each end: H 21600 with the default 1500 gives 750.
  double tb = c.H * c.a.a1 / 43200;
  bool ownLeft = type == 85 || type == 87;
  // A flip and a half turn cancel out, while quarter turns and vertical text change nothing. Type
  // 85 with one flip at 0 degrees gets its amount on the right.
  bool opposite = c.oneFlip != (c.rot == 2);
  bool left = ownLeft != opposite;
  Insets out = c.in;
  out.t += tb, out.b += tb;
  (left ? out.l : out.r) += side;
  return out;
}

// BentUpArrow (90) with vertical text.
Insets ClassYVertical(const Context& c) {
  const double W = c.W, H = c.H, a1 = c.a.a1, a2 = c.a.a2, a3 = c.a.a3;
  const auto [l, t, r, b] = c.in;
  // The defaults on a 21600 x 21600 box give e1 3614, e2 2790 and e3 12350.
  double e1 = Trunc(Div((H - H * a2 / 21600) * (W * a3 / 21600), H / 2 - H * a1 / 43200));
  double e2 = 0.9 * H - H * a2 * 0.9 / 21600, e3 = Trunc(H + H * a1 / 21600 - H * a2 / 21600);
  // 180 degrees is the one rotation that differs: it moves e1 to the right. One flip exchanges the
  // top and bottom results.
  if (c.rot != 2) return c.oneFlip ? Insets{l + e1, b + e3, r, t + e2} : Insets{l + e1, t + e2, r, b + e3};
  return c.oneFlip ? Insets{r, t + e2, l + e1, b + e3} : Insets{r, b + e3, l + e1, t + e2};
}

// BentArrow (91) and NotchedRightArrow (94) with vertical text.
Insets ClassZVertical(uint32_t type, const Context& c) {
  const double W = c.W, H = c.H, a1 = c.a.a1, a2 = c.a.a2;
  const auto [l, t, r, b] = c.in;
  const bool f = c.oneFlip;
  if (type == 91) {
    // e2 grows with a2: for H 21600 the default 2900 gives about 15050, and 6120 gives all of H.
    double e1 = 0.6 * W, e2 = H - (12450.0 / 21600) * H * (1 - a2 / 6120);
    switch (c.rot) {
      case 0:
      case 1:
        return f ? Insets{l + e1, b, r, t + e2} : Insets{l + e1, t + e2, r, b};
      case 2:
        return f ? Insets{r, t + e2, l + e1, b} : Insets{r, b, l + e1, t + e2};
      default:
        return f ? Insets{t + e2, l + e1, b, r} : Insets{b, l + e1, t + e2, r};
    }
  }
  // cc is the fixed left amount of type 94's row, taken from H instead of W.
  double s = W * a2 / 21600, cc = H * (2760.0 / 21600);
  double n = Trunc(Div((W / 2 - W * a2 / 21600) * Trunc(H - H * a1 / 21600), W / 2));
  if (n < 0) n = 0;
  switch (c.rot) {
    case 0:
    case 1:
      return f ? Insets{b + s, r + n, t + s, l + cc} : Insets{t + s, r + n, b + s, l + cc};
    case 2:
      return f ? Insets{t + s, l + cc, b + s, r + n} : Insets{b + s, l + cc, t + s, r + n};
    default:
      return f ? Insets{l + cc, b + s, r + n, t + s} : Insets{l + cc, t + s, r + n, b + s};
  }
}

// Hexagon (9) with vertical text.
Insets ClassEVertical(const Context& c) {
  const auto [l, t, r, b] = c.in;
  // On a square box this equals the row's side amount: W and H of 800 with a1 5400 give 150. On
  // other boxes H / 2 - W / 8 differs from the 3 * W / 8 of the transposed row, so the result
  // can't be a rearrangement.
  double v = Div((c.H / 2 - c.W / 8) * (c.H * c.a.a1 / 10800), c.W);
  return {t + c.W / 8, r + v, b + c.W / 8, l + v};
}

// Written-out types come first, then the vertical cases whose table rows are placeholders, and
// only then the class tables. Another order would let the placeholder cells answer for types 9,
// 16, 90, 91 and 94.
std::optional<Insets> Compute(uint32_t type, const Context& c, const Shape& shape) {
  switch (type) {
    case 13:
    case 66:
      return ClassF(type, c);
    case 67:
    case 68:
    case 70:
      return ClassO(type, c);
    case 85:
    case 86:
    case 87:
    case 88:
      return ClassW(type, c);
    default:
      break;
  }
  if (c.vertical) {
    if (type == 9) return ClassEVertical(c);
    if (type == 16) return ClassHVertical(c);
    if (type == 90) return ClassYVertical(c);
    if (type == 91 || type == 94) return ClassZVertical(type, c);
  }
  auto cls = ClassOf(type);
  if (!cls) return std::nullopt;
  std::string_view text = c.vertical ? cls->vertical[c.rot] : cls->horizontal[c.rot];
  Cell cell = PickCell(text, c.fh, c.fv);
  // FoldedCorner (class N) turns at 180 degrees only with both flips.
  if (type == 65 && c.rot == 2 && c.fh && c.fv) cell = ParseCell(c.vertical ? "tm3" : "m2");
  // A transposed cell takes the amounts from the box with its sides exchanged, while the incoming
  // insets are not exchanged; both are summed and then turned together.
  auto amounts = cell.transpose ? RowAmounts(type, c.H, c.W, c.a, c.in, shape)
                                : RowAmounts(type, c.W, c.H, c.a, c.in, shape);
  if (!amounts) return std::nullopt;
  Insets v{c.in.l + amounts->l, c.in.t + amounts->t, c.in.r + amounts->r, c.in.b + amounts->b};
  return Rearrange(v, cell);
}

// A stored 0 is kept; only an absent property gives the fallback. The bits are read as signed.
double AdjustValue(const Shape& shape, uint16_t id, double fallback) {
  uint32_t v = 0;
  return shape.GetProperty(id, v) ? double(int32_t(v)) : fallback;
}

}  // namespace

// The four insets are read and replaced in place. They come as right, left, top, bottom, and the
// sides as rectTop, rectBottom, rectRight, rectLeft, all doubles, so the compiler doesn't notice a
// mix-up at a call.
void SetMargins(const Shape& shape, double& right, double& left, double& top, double& bottom, double rectTop,
                double rectBottom, double rectRight, double rectLeft, int32_t rotation) {
  try {
    Context c{};
    c.W = rectRight - rectLeft, c.H = rectBottom - rectTop;
    // Every rule divides by or scales with the sides: an empty box keeps
    // the insets it came with.
    if (c.W == 0 || c.H == 0 || !std::isfinite(c.W) || !std::isfinite(c.H)) return;
    uint32_t flow = 0;
    // Only flow 1 selects the vertical cells; other values count as horizontal.
    c.vertical = shape.GetProperty(kTextFlowProperty, flow) && flow == 1;
    Adjust d = Defaults(shape.GetShapeType());
    c.a = Adjust{AdjustValue(shape, kAdjust1Property, d.a1), AdjustValue(shape, kAdjust2Property, d.a2),
                 AdjustValue(shape, kAdjust3Property, d.a3)};
    c.in = Insets{left, top, right, bottom};
    c.fh = (shape.GetFlags() & Shape::kFlipHorizontalFlag) != 0,
    c.fv = (shape.GetFlags() & Shape::kFlipVerticalFlag) != 0;
    c.oneFlip = c.fh != c.fv;
    // Only exactly 90, 180 and 270 count. Other angles, such as 45 or -90, use the upright cells.
    c.rot = rotation == 90 ? 1 : rotation == 180 ? 2 : rotation == 270 ? 3 : 0;
    auto out = Compute(shape.GetShapeType(), c, shape);
    // Nothing is written until the whole result exists, so a type without a rule, or an exception
    // in Compute, leaves the insets unchanged.
    if (!out) return;
    left = out->l, top = out->t, right = out->r, bottom = out->b;
  } catch (WException& e) {
    // The same exception goes on with this function added to its stack; other exceptions become a
    // WException below.
    e.AddToStack("Shape::SetMargins");
    throw;
  } catch (...) {
    throw WException("System error occurred!", "", "Shape::SetMargins", 0);
  }
}
