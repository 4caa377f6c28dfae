/*
 * Turns a motion path into one matrix per frame and combines such per-frame lists. BuildSequence()
 * spreads the frames evenly over the path's total length, finds the point for each, and lets
 * MatrixOf() read that point as a scale, skew, rotation or translation. The sequence operations
 * return new lists and leave their operands unchanged.
 */
#include "converter/geometry/FrameSequences.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kUnmeasurableLength = 1500;  // a segment whose length is not a number

double SegmentLength(const PathSegment& s) {
  double l = s.Length();
  return std::isnan(l) ? kUnmeasurableLength : l;
}

// Drops the fraction. A value that is not a number or does not fit 32 bits becomes 0, since
// casting it would be undefined.
std::int32_t Twips(double v) {
  double t = std::trunc(v);
  if (!(std::fabs(t) < 2147483647.0)) return 0;
  return static_cast<std::int32_t>(t);
}

// trunc(v) x 1000, kept within what a matrix term can hold.
std::int32_t SkewTerm(double v) {
  // Multiplied as double, because the product can exceed 32 bits before the clamp. 1.9 gives 1000,
  // not 1900.
  double t = static_cast<double>(Twips(v)) * 1000;
  return static_cast<std::int32_t>(std::clamp<double>(t, -SwfMatrix::kMaxTerm, SwfMatrix::kMaxTerm));
}

// A rotation reads only x. Any kind not listed is treated as a translation.
SwfMatrix MatrixOf(int kind, const Point2D& p) {
  switch (kind) {
    case MotionSequenceBuilder::kScale:
      return SwfMatrix::Scale(static_cast<float>(p.GetX()), static_cast<float>(p.GetY()));
    case MotionSequenceBuilder::kSkew:
      return SwfMatrix(false, 0, 0, true, SkewTerm(p.GetX()), SkewTerm(p.GetY()), 0, 0);
    case MotionSequenceBuilder::kRotate:
      return SwfMatrix::Rotation(static_cast<float>(p.GetX()));
    default:
      return SwfMatrix::Translation(Twips(p.GetX()), Twips(p.GetY()));
  }
}

// The point at distance d along the path.
Point2D PointAtDistance(const std::vector<const PathSegment*>& path, double d) {
  // The last segment is never walked past, so a distance slightly over the total still finds one.
  // With lengths 10 and 30 and d = 25, walked is 10 and t is 15 / 30 = 0.5. The path must not be
  // empty.
  double walked = 0;
  std::size_t i = 0;
  while (i + 1 < path.size() && walked + SegmentLength(*path[i]) < d) walked += SegmentLength(*path[i++]);
  double length = SegmentLength(*path[i]);
  return path[i]->PointAt(length > 0 ? (d - walked) / length : 0);
}

}  // namespace

CxformSequence CxformSequence::Concat(const CxformSequence& other) const {
  CxformSequence out(*this);
  out.items_.insert(out.items_.end(), other.items_.begin(), other.items_.end());
  return out;
}

MatrixSequence MatrixSequence::Concat(const MatrixSequence& s, const SwfMatrix& m) {
  MatrixSequence out(s);
  out.Append(m);
  return out;
}

MatrixSequence MatrixSequence::Concat(const MatrixSequence& a, const MatrixSequence& b) {
  MatrixSequence out(a);
  out.items_.insert(out.items_.end(), b.items_.begin(), b.items_.end());
  return out;
}

// With sizes 5 and 3, the last two matrices of a are copied as they are, as if b went on with
// identities.
MatrixSequence MatrixSequence::Multiply(const MatrixSequence& a, const MatrixSequence& b) {
  MatrixSequence out;
  std::size_t common = std::min(a.Size(), b.Size());
  for (std::size_t i = 0; i < common; ++i) out.Append(ConcatMatrix(a[i], b[i]));
  const MatrixSequence& longer = a.Size() > b.Size() ? a : b;
  for (std::size_t i = common; i < longer.Size(); ++i) out.Append(longer[i]);
  return out;
}

// m is the first operand here and the second in PostMultiply(); matrix products depend on that
// order.
MatrixSequence MatrixSequence::PreMultiply(const SwfMatrix& m, const MatrixSequence& s) {
  MatrixSequence out;
  for (const SwfMatrix& x : s) out.Append(ConcatMatrix(m, x));
  return out;
}

MatrixSequence MatrixSequence::PostMultiply(const MatrixSequence& s, const SwfMatrix& m) {
  MatrixSequence out;
  for (const SwfMatrix& x : s) out.Append(ConcatMatrix(x, m));
  return out;
}

MatrixSequence MatrixSequence::Reversed() const {
  MatrixSequence out(*this);
  std::reverse(out.items_.begin(), out.items_.end());
  return out;
}

MatrixSequence MotionSequenceBuilder::BuildSequence(double duration, int kind, const PathSegmentList& path,
                                                    int flags) const {
  std::vector<const PathSegment*> view;
  for (const auto& s : path) view.push_back(s.get());
  return BuildSequence(duration, kind, view, flags);
}

MatrixSequence MotionSequenceBuilder::BuildSequence(double duration, int kind,
                                                    const std::vector<const PathSegment*>& path,
                                                    int flags) const {
  MatrixSequence out;
  // Checked before any length is taken, since the loops below dereference each segment.
  if (path.empty() || std::find(path.begin(), path.end(), nullptr) != path.end()) return out;
  // Both ends get a frame: 2 seconds at 12 frames per second give 25 matrices with 24 steps
  // between them.
  double frames = std::floor(duration * fps_ + 0.5) + 1;
  long n = frames > 1 ? static_cast<long>(std::min<double>(frames, kMaxFrames)) : 1;
  double total = 0;
  for (const PathSegment* s : path) total += SegmentLength(*s);
  // A zero duration divides by zero here, but then n is 1 and step is not used.
  double step = total / (duration * fps_);
  for (long i = 1; i <= n; ++i) {
    // Inner frames are always kept and the two ends only on request, except that a single frame is
    // kept whatever the flags.
    bool keep =
        (i == 1 && (flags & kFirstFrame)) || (i == n && ((flags & kLastFrame) || n == 1)) || (i > 1 && i < n);
    if (!keep) continue;
    // The ends come straight from the path, so rounding in step cannot shift them.
    Point2D p = i == 1   ? path.front()->StartPoint()
                : i == n ? path.back()->EndPoint()
                         : PointAtDistance(path, static_cast<double>(i - 1) * step);
    out.Append(MatrixOf(kind, p));
  }
  // Kept matrices put each in front of the others come out in reverse order.
  return flags & kReverse ? out.Reversed() : out;
}
