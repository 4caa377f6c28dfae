/*
 * Plays the records of an enhanced metafile onto a painter. Run takes the frame and device scale
 * from the header record, then hands each later record to Dispatch, which offers it to the
 * mapping, object, path and drawing handlers before bitmaps and text. Coordinates pass through two
 * stages: Page applies the world transform kept in m_, and ApplyMapping turns mapping mode,
 * window, viewport and frame into the window the painter works with. Path records gather figures
 * in path_, move them to donePath_ at the end of the path and draw them on a fill or stroke. A
 * MetafileError from a handler ends the run with a warning.
 */
#include "converter/metafile/EmfInterpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "converter/metafile/MetafileRecordReader.h"
#include "platform/base/ByteOrder.h"
#include "platform/codepage/CodePage.h"

namespace {

// DrawRecord tests for 16-bit points by range, so the types from kPolyBezier16 to kPolyPolygon16
// must stay one unbroken run of such records.
enum : std::uint32_t {
  kHeader = 1,
  kPolyBezier = 2,
  kPolygon = 3,
  kPolyline = 4,
  kPolyBezierTo = 5,
  kPolylineTo = 6,
  kPolyPolyline = 7,
  kPolyPolygon = 8,
  kSetWindowExtEx = 9,
  kSetWindowOrgEx = 10,
  kSetViewportExtEx = 11,
  kSetViewportOrgEx = 12,
  kEof = 14,
  kSetPixelV = 15,
  kSetMapMode = 17,
  kSetRop2 = 20,
  kSetTextAlign = 22,
  kSetTextColor = 24,
  kSetBkColor = 25,
  kMoveToEx = 27,
  kScaleViewportExtEx = 31,
  kScaleWindowExtEx = 32,
  kSaveDC = 33,
  kRestoreDC = 34,
  kSetWorldTransform = 35,
  kModifyWorldTransform = 36,
  kSelectObject = 37,
  kCreatePen = 38,
  kCreateBrushIndirect = 39,
  kDeleteObject = 40,
  kEllipse = 42,
  kRectangle = 43,
  kRoundRect = 44,
  kArc = 45,
  kChord = 46,
  kPie = 47,
  kCreatePalette = 49,
  kLineTo = 54,
  kBeginPath = 59,
  kEndPath = 60,
  kCloseFigure = 61,
  kFillPath = 62,
  kStrokeAndFillPath = 63,
  kStrokePath = 64,
  kSelectClipPath = 67,
  kAbortPath = 68,
  kBitBlt = 76,
  kStretchBlt = 77,
  kSetDIBitsToDevice = 80,
  kStretchDIBits = 81,
  kExtCreateFontIndirectW = 82,
  kExtTextOutA = 83,
  kExtTextOutW = 84,
  kPolyBezier16 = 85,
  kPolygon16 = 86,
  kPolyline16 = 87,
  kPolyBezierTo16 = 88,
  kPolylineTo16 = 89,
  kPolyPolyline16 = 90,
  kPolyPolygon16 = 91,
  kCreateMonoBrush = 93,
  kCreateDibPatternBrushPt = 94,
  kExtCreatePen = 95,
};

// The characters " EMF" read as a little-endian number.
constexpr std::uint32_t kEmfSignature = 0x464D4520;
// Points of one record at most (a count beyond the record fails its check
// anyway; this only keeps flattened curves bounded).
constexpr std::size_t kBezierSteps = 12;

// Pixels of the logical unit of the fixed mapping modes, in millimetres.
double UnitMm(int mode) {
  switch (mode) {
    case 2:
      return 0.1;  // MM_LOMETRIC
    case 3:
      return 0.01;  // MM_HIMETRIC
    case 4:
      return 0.254;  // MM_LOENGLISH
    case 5:
      return 0.0254;  // MM_HIENGLISH
    case 6:
      return 25.4 / 1440;  // MM_TWIPS
    // Zero stands for "no physical size"; ApplyMapping then leaves the scale at one device unit
    // per logical unit.
    default:
      return 0;
  }
}

// Also turns down finite values of 1e12 and above, so that later products stay far from the limits
// of a double.
bool Finite(double v) { return std::isfinite(v) && std::fabs(v) < 1e12; }

}  // namespace

void EmfInterpreter::Run(std::span<const std::uint8_t> bytes) {
  std::size_t pos = 0;
  bool first = true;
  // Each record starts with its type and size, four bytes each; a tail shorter than that ends the
  // loop without a warning.
  while (pos + 8 <= bytes.size()) {
    MetafileRecordReader head(bytes.subspan(pos, 8));
    std::uint32_t type = head.U32(0);
    std::size_t size = head.U32(4);
    // The size counts the 8-byte header itself. A smaller one, zero above all, would keep pos from
    // moving past the record, and comparing with the bytes left avoids an overflow in pos + size.
    if (size < 8 || size % 4 != 0 || size > bytes.size() - pos) {
      p_.Warn("EMF record " + std::to_string(type) + " at offset " + std::to_string(pos) + ": size " +
              std::to_string(size) + " does not fit the data");
      break;
    }
    // The reader starts behind the record header, so field offsets in the handlers are 8 less than
    // offsets counted from the start of the record.
    MetafileRecordReader r(bytes.subspan(pos + 8, size - 8));
    try {
      if (first) {
        // Without a valid header there is no frame to scale to, so nothing at all is drawn.
        if (type != kHeader || !ReadHeader(r)) {
          p_.Warn("not an enhanced metafile");
          return;
        }
        first = false;
      } else if (type == kEof) {
        break;
      } else {
        Dispatch(type, r);
        p_.FinishMaskIfMarked();
      }
    } catch (const MetafileError& e) {
      p_.Warn("EMF record " + std::to_string(type) + " at offset " + std::to_string(pos) + ": " + e.what);
      // Stops instead of going on with the next record; what the painter already received is not
      // taken back here.
      break;
    }
    pos += size;
  }
}

// Header: bounds (device units), frame (0.01 mm), signature, version, size,
// record count, handle count, ..., device size in pixels and millimetres.
bool EmfInterpreter::ReadHeader(const MetafileRecordReader& r) {
  if (r.U32(32) != kEmfSignature) return false;
  double bl = r.S32(0), bt = r.S32(4), br = r.S32(8), bb = r.S32(12);
  double fl = r.S32(16), ft = r.S32(20), fr = r.S32(24), fb = r.S32(28);
  p_.ResetTable(r.U16(48));
  double devW = r.S32(64), devH = r.S32(68), mmW = r.S32(72), mmH = r.S32(76);
  // The frame is in hundredths of a millimetre. With 1920 pixels on 480 mm there are 4 pixels per
  // mm, so a frame 10000 wide is 100 mm, or 400 device units.
  if (devW > 0 && devH > 0 && mmW > 0 && mmH > 0 && fr > fl && fb > ft) {
    devPerMmX_ = devW / mmW, devPerMmY_ = devH / mmH;
    frameL_ = fl / 100 * devPerMmX_, frameT_ = ft / 100 * devPerMmY_;
    frameW_ = (fr - fl) / 100 * devPerMmX_, frameH_ = (fb - ft) / 100 * devPerMmY_;
  } else {
    // Without a usable device size or frame the bounds serve instead. Their right and bottom edges
    // are inclusive, hence the + 1: bounds 0 to 99 are 100 units wide.
    frameL_ = bl, frameT_ = bt, frameW_ = br - bl + 1, frameH_ = bb - bt + 1;
  }
  // Reversed bounds, such as left 0 and right -1, end up here with a width of 0; false makes Run
  // give up on the picture.
  if (!(frameW_ > 0) || !(frameH_ > 0) || !Finite(frameW_) || !Finite(frameH_)) return false;
  p_.UseGdiDefaults();
  // Needs the frame and densities set above, and gives the painter a window even if no mapping
  // record ever follows.
  ApplyMapping();
  return true;
}

// Logical units after the world transform (page space) to the painter's
// window: device = (page - winOrg) * vpExt / winExt + vpOrg, and the frame
// in device units fills the picture.
void EmfInterpreter::ApplyMapping() {
  // kx and ky are device units per page unit. They stay 1 for MM_TEXT, where the extents play no
  // part.
  double kx = 1, ky = 1;
  if (m_.mapMode == 7 || m_.mapMode == 8) {
    // Window and viewport extents come in separate records, so a zero may be passing; the painter
    // keeps its previous window instead of a division by zero.
    if (m_.winExtX == 0 || m_.winExtY == 0 || m_.vpExtX == 0 || m_.vpExtY == 0) return;
    kx = m_.vpExtX / m_.winExtX, ky = m_.vpExtY / m_.winExtY;
  } else if (double u = UnitMm(m_.mapMode); u > 0) {
    // The metric and English modes count y upwards while device y runs down, so ky is negative,
    // and with it the window height.
    kx = u * devPerMmX_, ky = -u * devPerMmY_;
  }
  // The formula above solved for page units: the frame's corner gives the window origin, its size
  // the extent. With a window extent of 1000 on a viewport extent of 500, kx is 0.5 and a frame
  // 400 wide covers 800 page units.
  double orgX = m_.winOrgX + (frameL_ - m_.vpOrgX) / kx;
  double orgY = m_.winOrgY + (frameT_ - m_.vpOrgY) / ky;
  double extX = frameW_ / kx, extY = frameH_ / ky;
  if (!Finite(orgX) || !Finite(orgY) || !Finite(extX) || !Finite(extY)) return;
  p_.SetWindowOrg(orgX, orgY);
  p_.SetWindowExt(extX, extY);
}

// Points are row vectors: with m11 = 2, m21 = 0 and dx = 10, x = 5 becomes 20. The result is still
// in page units; the window set by ApplyMapping covers the rest of the way.
MfPoint EmfInterpreter::Page(double x, double y) const {
  return {x * m_.m11 + y * m_.m21 + m_.dx, x * m_.m12 + y * m_.m22 + m_.dy};
}

// The first handler that returns true ends the chain. A handler returns false just for types it
// has no case for, so a record is never half processed by one and then passed to the next.
void EmfInterpreter::Dispatch(std::uint32_t type, const MetafileRecordReader& r) {
  if (MappingRecord(type, r) || ObjectRecord(type, r) || PathRecord(type, r) || DrawRecord(type, r)) return;
  switch (type) {
    case kBitBlt:
    case kStretchBlt:
    case kStretchDIBits:
    case kSetDIBitsToDevice:
      BitmapRecord(type, r);
      break;
    case kExtTextOutA:
    case kExtTextOutW:
      TextRecord(type, r);
      break;
    default:
      break;  // read and skipped
  }
}

// Cases that break change the page-to-device mapping and go through ApplyMapping at the end; those
// that return leave the painter's window alone.
bool EmfInterpreter::MappingRecord(std::uint32_t type, const MetafileRecordReader& r) {
  switch (type) {
    case kSetMapMode:
      m_.mapMode = static_cast<int>(r.U32(0));
      break;
    case kSetWindowExtEx:
      m_.winExtX = r.S32(0), m_.winExtY = r.S32(4);
      break;
    case kSetWindowOrgEx:
      m_.winOrgX = r.S32(0), m_.winOrgY = r.S32(4);
      break;
    case kSetViewportExtEx:
      m_.vpExtX = r.S32(0), m_.vpExtY = r.S32(4);
      break;
    case kSetViewportOrgEx:
      m_.vpOrgX = r.S32(0), m_.vpOrgY = r.S32(4);
      break;
    case kScaleViewportExtEx:
    case kScaleWindowExtEx: {  // xNum, xDenom, yNum, yDenom
      double xn = r.S32(0), xd = r.S32(4), yn = r.S32(8), yd = r.S32(12);
      if (xd == 0 || yd == 0) throw MetafileError{"scale with a zero denominator"};
      // One case serves both records: the references pick the viewport or the window extents. An
      // extent of 100 scaled by 3/4 becomes 75, and doubles keep the fraction for later scalings.
      double& ex = type == kScaleViewportExtEx ? m_.vpExtX : m_.winExtX;
      double& ey = type == kScaleViewportExtEx ? m_.vpExtY : m_.winExtY;
      ex = ex * xn / xd, ey = ey * yn / yd;
      break;
    }
    case kSetWorldTransform:
    case kModifyWorldTransform: {
      double v[6];
      // All six values are read and checked before m_ is touched, so a short or bad record cannot
      // leave half a transform.
      for (int i = 0; i < 6; ++i) v[i] = r.F32(4 * i);
      for (double d : v)
        if (!Finite(d)) throw MetafileError{"world transform out of range"};
      // Setting the transform is the same as modifying it with mode 4, which replaces the matrix;
      // the set record has no mode field to read.
      std::uint32_t mode = type == kSetWorldTransform ? 4 : r.U32(24);
      if (mode == 1) {  // MWT_IDENTITY
        m_.m11 = m_.m22 = 1, m_.m12 = m_.m21 = m_.dx = m_.dy = 0;
      } else if (mode == 2 || mode == 3) {  // left or right multiply
        const Mapping a = m_;
        double n11 = v[0], n12 = v[1], n21 = v[2], n22 = v[3], ndx = v[4], ndy = v[5];
        auto mul = [](double a11, double a12, double a21, double a22, double adx, double ady, double b11,
                      double b12, double b21, double b22, double bdx, double bdy, Mapping& out) {
          out.m11 = a11 * b11 + a12 * b21, out.m12 = a11 * b12 + a12 * b22;
          out.m21 = a21 * b11 + a22 * b21, out.m22 = a21 * b12 + a22 * b22;
          out.dx = adx * b11 + ady * b21 + bdx, out.dy = adx * b12 + ady * b22 + bdy;
        };
        // The matrix passed first acts on points first. With a current scale of 2 and a record
        // that moves by 10, mode 2 moves and then scales (dx = 20), while mode 3 scales and then
        // moves (dx = 10).
        if (mode == 2)
          mul(n11, n12, n21, n22, ndx, ndy, a.m11, a.m12, a.m21, a.m22, a.dx, a.dy, m_);
        else
          mul(a.m11, a.m12, a.m21, a.m22, a.dx, a.dy, n11, n12, n21, n22, ndx, ndy, m_);
      } else if (mode == 4) {
        m_.m11 = v[0], m_.m12 = v[1], m_.m21 = v[2], m_.m22 = v[3], m_.dx = v[4], m_.dy = v[5];
      }
      // No ApplyMapping here: Page applies the world transform to each point, and the painter's
      // window does not contain it.
      return true;
    }
    case kSaveDC:
      // The cap bounds the memory that a long row of save records can claim.
      if (saved_.size() < 4096) saved_.push_back(m_);
      p_.SaveDC();
      return true;
    case kRestoreDC: {
      std::int32_t n = r.S32(0);
      // A negative n counts levels back, so -2 pops two states and m_ ends as the older one.
      // Widening to 64 bits lets even the lowest 32-bit value be negated without overflow.
      int count = n < 0 ? static_cast<int>(std::min<std::int64_t>(-std::int64_t(n), 4096)) : 1;
      for (int i = 0; i < count && !saved_.empty(); ++i) m_ = saved_.back(), saved_.pop_back();
      p_.RestoreDC(count);
      // ApplyMapping runs after the painter's own restore, so the window is derived anew from the
      // mapping just restored.
      break;
    }
    default:
      return false;
  }
  ApplyMapping();
  return true;
}

// The creating cases fill o and break to the PutObject call at the end, which files it under the
// handle index in the record's first field; the others act on the painter and return.
bool EmfInterpreter::ObjectRecord(std::uint32_t type, const MetafileRecordReader& r) {
  MfObject o;
  switch (type) {
    case kSelectObject:
      p_.SelectObject(r.U32(0));
      return true;
    case kDeleteObject:
      p_.DeleteObject(r.U32(0));
      return true;
    case kSetTextAlign:
      p_.SetTextAlign(r.U32(0));
      return true;
    case kSetTextColor:
      p_.SetTextColor(r.Color(0));
      return true;
    case kSetBkColor:
      p_.SetBkColor(r.Color(0));
      return true;
    case kSetRop2:
      p_.SetRop2(static_cast<int>(r.U32(0)));
      return true;
    case kCreatePen:  // ihPen, style, width (x, y), colour
      // Style 5 in the low four bits is PS_NULL, a pen that draws nothing. The width is a logical
      // length, so it is scaled by the transform's x factor; fabs keeps it positive when the
      // picture is mirrored.
      o = p_.MakePen((r.U32(4) & 0x0F) == 5, std::fabs(r.S32(8) * m_.m11), r.Color(16));
      break;
    case kExtCreatePen:  // ihPen, offBmi, cbBmi, offBits, cbBits, style, width, brush style, colour
      // Besides PS_NULL, brush style 1 (BS_NULL) also makes an extended pen invisible.
      o = p_.MakePen((r.U32(20) & 0x0F) == 5 || r.U32(28) == 1, std::fabs(r.U32(24) * m_.m11), r.Color(32));
      break;
    case kCreateBrushIndirect:
      o = p_.MakeBrush(r.U32(4) == 0, r.Color(8));
      break;
    case kCreateMonoBrush:
    case kCreateDibPatternBrushPt: {  // ihBrush, usage, offBmi, cbBmi, offBits, cbBits
      std::size_t offBmi = r.U32(8), cbBmi = r.U32(12), offBits = r.U32(16), cbBits = r.U32(20);
      // The offsets count from the start of the record, header included. Below 8 the subtraction
      // would wrap around to a huge unsigned value.
      if (offBmi < 8 || offBits < 8) throw MetafileError{"bitmap offset inside the record header"};
      auto bmi = r.Sub(offBmi - 8, cbBmi);
      auto bits = r.Sub(offBits - 8, cbBits);
      // Header and pixels may lie apart in the record, while MakePatternBrush expects one block
      // with the pixels directly behind the colour table.
      std::vector<std::uint8_t> dib(bmi.begin(), bmi.end());
      dib.insert(dib.end(), bits.begin(), bits.end());
      o = p_.MakePatternBrush(dib);
      break;
    }
    case kCreatePalette:
      // The colours are not read; the object merely fills its slot in the handle table.
      o.kind = MfKind::Palette;
      break;
    case kExtCreateFontIndirectW: {  // ihFont, LOGFONTW
      auto f = std::make_unique<FontSpec>();
      // The record has 32-bit fields but FontSpec is given 16-bit values. Clamping turns 40000
      // into 32767, where a bare cast would flip it to -25536.
      auto clamp16 = [](std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); };
      f->height = clamp16(r.S32(4)), f->width = clamp16(r.S32(8)), f->escapement = clamp16(r.S32(12));
      f->orientation = clamp16(r.S32(16)), f->weight = clamp16(r.S32(20));
      f->italic = r.U8(24), f->underline = r.U8(25), f->strikeOut = r.U8(26), f->charSet = r.U8(27);
      f->outPrecision = r.U8(28), f->clipPrecision = r.U8(29), f->quality = r.U8(30),
      f->pitchAndFamily = r.U8(31);
      // The name has at most 32 UTF-16 units and may fill them without a terminator; a record cut
      // short gives a shorter name instead of an error.
      for (std::size_t i = 0; i < 32 && 32 + 2 * i + 1 < r.Size(); ++i) {
        char16_t c = r.U16(32 + 2 * i);
        if (!c) break;
        f->faceNameW += c;
      }
      f->faceName = platform::codepage::FromUtf16(f->faceNameW);
      o.kind = MfKind::Font;
      o.font = std::move(f);
      break;
    }
    default:
      return false;
  }
  p_.PutObject(r.U32(0), std::move(o));
  return true;
}

// Reads count points from offset at and returns them in page units, so callers must not send them
// through Page again.
MfPolygon EmfInterpreter::Points(const MetafileRecordReader& r, std::size_t at, std::size_t count,
                                 bool shortPoints) const {
  std::size_t each = shortPoints ? 4 : 8;
  // Dividing the record size avoids an overflow in count * each, and the check comes before the
  // vector is allocated, so a false count cannot claim memory. Need then checks the exact range
  // from at.
  if (count > r.Size() / each)
    throw MetafileError{"point count " + std::to_string(count) + " runs past the record"};
  r.Need(at, count * each);
  MfPolygon out(count);
  for (std::size_t i = 0; i < count; ++i) {
    double x = shortPoints ? r.S16(at + 4 * i) : r.S32(at + 8 * i);
    double y = shortPoints ? r.S16(at + 4 * i + 2) : r.S32(at + 8 * i + 4);
    out[i] = Page(x, y);
  }
  return out;
}

// Cubic Bezier pieces (start, then three points each) flattened to lines.
MfPolygon EmfInterpreter::Bezier(const MfPolygon& pts, bool fromCurrent) const {
  MfPolygon out;
  std::size_t i = 0;
  MfPoint p0;
  if (fromCurrent) {
    p0 = p_.Current();
  } else {
    if (pts.empty()) return out;
    p0 = pts[0], i = 1;
  }
  out.push_back(p0);
  // Fewer than three points left over are ignored: 7 points with their own start give two curves,
  // 6 give one and leave two unused.
  for (; i + 3 <= pts.size(); i += 3) {
    const MfPoint &c1 = pts[i], &c2 = pts[i + 1], &p3 = pts[i + 2];
    // Starts at 1 because the curve's start is already in the list; the last step has t = 1 and
    // lands on p3, the start of the next piece.
    for (std::size_t s = 1; s <= kBezierSteps; ++s) {
      double t = double(s) / kBezierSteps, u = 1 - t;
      // The Bernstein weights, which add up to 1: at t = 0.5 they are 0.125, 0.375, 0.375 and
      // 0.125.
      double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      out.push_back({a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y});
    }
    p0 = p3;
  }
  return out;
}

// Lines from the current position (POLYLINETO, POLYBEZIERTO, LINETO): into
// the path being defined, or drawn.
void EmfInterpreter::Lines(const MfPolygon& points, bool fromCurrent) {
  if (points.empty()) return;
  if (inPath_) {
    // With no figure yet, or after a closed one, the line opens a new figure at the current
    // position.
    if (path_.empty() || pathClosed_.back()) {
      path_.push_back({p_.Current()});
      pathClosed_.push_back(false);
    }
    auto& fig = path_.back();
    // Without fromCurrent the first point is the start of the line, not a target, and is left out
    // of the figure.
    fig.insert(fig.end(), points.begin() + (fromCurrent ? 0 : 1), points.end());
  } else {
    MfPolygon line = points;
    if (fromCurrent) line.insert(line.begin(), p_.Current());
    p_.Polyline(line);
  }
  // Must come last: the code above still needs Current() as the start of the line.
  p_.MoveTo(points.back().x, points.back().y);
}

bool EmfInterpreter::PathRecord(std::uint32_t type, const MetafileRecordReader&) {
  switch (type) {
    case kBeginPath:
      inPath_ = true, path_.clear(), pathClosed_.clear();
      return true;
    case kEndPath:
      inPath_ = false;
      // The finished path waits in its own pair of lists until a fill or stroke uses it. Figures
      // and closed flags are parallel lists and have to be moved and cleared together.
      donePath_ = std::move(path_), donePathClosed_ = std::move(pathClosed_);
      path_.clear(), pathClosed_.clear();
      return true;
    case kCloseFigure:
      if (!pathClosed_.empty()) {
        pathClosed_.back() = true;
        // The next line after a closed figure starts from that figure's first point. A polygon
        // record with no points can leave an empty figure, hence the test.
        if (!path_.back().empty()) p_.MoveTo(path_.back()[0].x, path_.back()[0].y);
      }
      return true;
    case kFillPath:
    case kStrokeAndFillPath:
    case kStrokePath:
      // The two flags ask for fill and outline: a fill record passes true and false, a stroke
      // record false and true, the combined one true twice.
      p_.PathShape(donePath_, donePathClosed_, type != kStrokePath, type != kFillPath);
      // A path is used up by drawing it; a second fill or stroke passes empty lists.
      donePath_.clear(), donePathClosed_.clear();
      return true;
    case kAbortPath:
    case kSelectClipPath:
      inPath_ = false, path_.clear(), pathClosed_.clear(), donePath_.clear(), donePathClosed_.clear();
      return true;
    default:
      return false;
  }
}

bool EmfInterpreter::DrawRecord(std::uint32_t type, const MetafileRecordReader& r) {
  bool s16 = type >= kPolyBezier16 && type <= kPolyPolygon16;
  switch (type) {
    case kMoveToEx: {
      MfPoint pt = Page(r.S32(0), r.S32(4));
      p_.MoveTo(pt.x, pt.y);
      // Each move inside a path opens a new figure, so the following lines do not join on to the
      // previous one.
      if (inPath_) path_.push_back({pt}), pathClosed_.push_back(false);
      return true;
    }
    case kLineTo:
      Lines({Page(r.S32(0), r.S32(4))}, true);
      return true;
    case kPolygon:
    case kPolygon16:
    case kPolyline:
    case kPolyline16: {
      // The points follow 16 bytes of bounds and the count at offset 16. These records leave the
      // current position as it was, unlike the "To" variants.
      MfPolygon pts = Points(r, 20, r.U32(16), s16);
      if (inPath_) {
        path_.push_back(pts), pathClosed_.push_back(type == kPolygon || type == kPolygon16);
      } else if (type == kPolygon || type == kPolygon16) {
        p_.Polygon(pts);
      } else {
        p_.Polyline(pts);
      }
      return true;
    }
    case kPolylineTo:
    case kPolylineTo16:
      Lines(Points(r, 20, r.U32(16), s16), true);
      return true;
    case kPolyBezier:
    case kPolyBezier16: {
      MfPolygon flat = Bezier(Points(r, 20, r.U32(16), s16), false);
      if (inPath_)
        path_.push_back(flat), pathClosed_.push_back(false);
      else
        p_.Polyline(flat);
      return true;
    }
    case kPolyBezierTo:
    case kPolyBezierTo16: {
      MfPolygon flat = Bezier(Points(r, 20, r.U32(16), s16), true);
      Lines(flat, true);
      return true;
    }
    case kPolyPolygon:
    case kPolyPolygon16:
    case kPolyPolyline:
    case kPolyPolyline16: {
      std::size_t n = r.U32(16);
      if (n > r.Size() / 4) throw MetafileError{"polygon count runs past the record"};
      // Bounds, polygon count and total point count take 24 bytes, then come n counts, then all
      // points in one run. With n = 2 the points start at 32; if the first polygon has 5 short
      // points, the second starts at 52.
      std::size_t at = 24 + 4 * n;
      std::vector<MfPolygon> polys;
      for (std::size_t i = 0; i < n; ++i) {
        std::size_t count = r.U32(24 + 4 * i);
        polys.push_back(Points(r, at, count, s16));
        // Points has already checked this count against the record, so the sum cannot run away.
        at += count * (s16 ? 4 : 8);
      }
      if (type == kPolyPolygon || type == kPolyPolygon16) {
        if (inPath_) {
          for (auto& p : polys) path_.push_back(p), pathClosed_.push_back(true);
        } else {
          p_.PolyPolygon(polys);
        }
      } else {
        for (const auto& p : polys) p_.Polyline(p);
      }
      return true;
    }
    case kRectangle:
    case kEllipse:
    case kRoundRect:
    case kArc:
    case kChord:
    case kPie: {
      MfPoint a = Page(r.S32(0), r.S32(4)), b = Page(r.S32(8), r.S32(12));
      if (type == kRectangle)
        p_.Rectangle(a.x, a.y, b.x, b.y);
      else if (type == kEllipse)
        p_.Ellipse(a.x, a.y, b.x, b.y);
      else if (type == kRoundRect)
        p_.RoundRect(a.x, a.y, b.x, b.y, std::fabs(r.S32(16) * m_.m11), std::fabs(r.S32(20) * m_.m22));
      else {
        // These three shapes carry two more points behind the box, which mark where the curve
        // starts and ends.
        MfPoint s = Page(r.S32(16), r.S32(20)), e = Page(r.S32(24), r.S32(28));
        auto kind = type == kArc   ? MetafilePainter::ArcKind::Arc
                    : type == kPie ? MetafilePainter::ArcKind::Pie
                                   : MetafilePainter::ArcKind::Chord;
        p_.ArcShape(kind, a.x, a.y, b.x, b.y, s.x, s.y, e.x, e.y);
      }
      return true;
    }
    case kSetPixelV: {
      MfPoint pt = Page(r.S32(0), r.S32(4));
      p_.SetPixel(pt.x, pt.y, r.Color(8));
      return true;
    }
    default:
      return false;
  }
}

void EmfInterpreter::BitmapRecord(std::uint32_t type, const MetafileRecordReader& r) {
  // Cuts out a part of the record given by an offset and a size field; as with brushes, the offset
  // includes the 8 header bytes.
  auto piece = [&](std::size_t offField, std::size_t cbField) {
    std::size_t off = r.U32(offField), cb = r.U32(cbField);
    if (off < 8) throw MetafileError{"bitmap offset inside the record header"};
    return r.Sub(off - 8, cb);
  };
  if (type == kBitBlt || type == kStretchBlt) {
    MfPoint d = Page(r.S32(16), r.S32(20));
    double w = r.S32(24) * m_.m11, h = r.S32(28) * m_.m22;
    std::uint32_t rop = r.U32(32);
    if (r.U32(80) == 0) {  // no source bitmap: a brush rectangle
      p_.PatBlt(d.x, d.y, w, h, rop, false);
      return;
    }
    auto bmi = piece(76, 80);
    auto bits = piece(84, 88);
    MetafileRecordReader header(bmi);
    // A BitBlt record has no source size, so the bitmap's own is used; its height is negative for
    // top-down rows, hence the absolute value.
    long long srcW = type == kStretchBlt ? r.S32(92) : header.S32(4);
    long long srcH = type == kStretchBlt ? r.S32(96) : std::llabs(header.S32(8));
    p_.StretchBitmap(bmi, r.Bytes(), bits, d.x, d.y, w, h, srcW, srcH, rop, false, true);
    return;
  }
  MfPoint d = Page(r.S32(16), r.S32(20));
  long long srcW = r.S32(32), srcH = r.S32(36);
  if (r.U32(44) == 0) return;  // no bitmap
  auto bmi = piece(40, 44);
  auto bits = piece(48, 52);
  // SetDIBitsToDevice stores neither a target size nor a raster operation: the source size is used
  // for both, with SRCCOPY as the operation.
  double w = type == kStretchDIBits ? r.S32(64) : srcW, h = type == kStretchDIBits ? r.S32(68) : srcH;
  std::uint32_t rop = type == kStretchDIBits ? r.U32(60) : 0x00CC0020;
  p_.StretchBitmap(bmi, r.Bytes(), bits, d.x, d.y, w * m_.m11, h * m_.m22, srcW, srcH, rop, true, true);
}

void EmfInterpreter::TextRecord(std::uint32_t type, const MetafileRecordReader& r) {
  MfPoint ref = Page(r.S32(28), r.S32(32));
  std::size_t n = r.U32(36), off = r.U32(40);
  // Leaves before the offset is checked, so a record without characters may hold any offset.
  if (n == 0) return;
  if (off < 8) throw MetafileError{"text offset inside the record header"};
  std::u16string text;
  if (type == kExtTextOutW) {
    // The count is in UTF-16 units of two bytes, and is tested by division before it is doubled.
    if (n > r.Size() / 2) throw MetafileError{"text runs past the record"};
    auto bytes = r.Sub(off - 8, n * 2);
    text = platform::base::Utf16Le(bytes);
  } else {
    auto bytes = r.Sub(off - 8, n);
    text = p_.DecodeText(std::string_view(reinterpret_cast<const char*>(bytes.data()), n));
  }
  p_.Text(text, ref.x, ref.y, true);
}
