// Per-frame values of the timeline: colour transforms and matrices, one per
// frame, and the builder that turns a motion path into matrices.
#pragma once

#include <memory>
#include <vector>

#include "converter/geometry/PathSegment.h"
#include "converter/swf/SwfRecords.h"

class CxformSequence {
public:
  CxformSequence() = default;
  CxformSequence(const CxformSequence&) = default;
  CxformSequence& operator=(const CxformSequence&) = default;
  virtual ~CxformSequence() = default;

  void Assign(const SwfCxform& c) { items_.assign(1, c); }
  void Assign(const CxformSequence& other) { items_ = other.items_; }
  void Append(const SwfCxform& c) { items_.push_back(c); }
  // This sequence followed by the other.
  CxformSequence Concat(const CxformSequence& other) const;

  std::size_t Size() const { return items_.size(); }
  const SwfCxform& operator[](std::size_t i) const { return items_[i]; }
  std::vector<SwfCxform>::const_iterator begin() const { return items_.begin(); }
  std::vector<SwfCxform>::const_iterator end() const { return items_.end(); }

private:
  std::vector<SwfCxform> items_;
};

class MatrixSequence {
public:
  MatrixSequence() = default;
  MatrixSequence(const MatrixSequence&) = default;
  MatrixSequence& operator=(const MatrixSequence&) = default;
  virtual ~MatrixSequence() = default;
  static MatrixSequence FromValue(MatrixSequence s) { return s; }

  void Assign(const SwfMatrix& m) { items_.assign(1, m); }
  void Assign(const MatrixSequence& other) { items_ = other.items_; }
  void Append(const SwfMatrix& m) { items_.push_back(m); }
  void Prepend(const SwfMatrix& m) { items_.insert(items_.begin(), m); }

  static MatrixSequence Concat(const MatrixSequence& s, const SwfMatrix& m);
  static MatrixSequence Concat(const MatrixSequence& a, const MatrixSequence& b);
  // ConcatMatrix(a[i], b[i]) over the common length, then the rest of the longer one.
  static MatrixSequence Multiply(const MatrixSequence& a, const MatrixSequence& b);
  static MatrixSequence PreMultiply(const SwfMatrix& m, const MatrixSequence& s);
  static MatrixSequence PostMultiply(const MatrixSequence& s, const SwfMatrix& m);
  MatrixSequence Reversed() const;

  std::size_t Size() const { return items_.size(); }
  const SwfMatrix& operator[](std::size_t i) const { return items_[i]; }
  std::vector<SwfMatrix>::const_iterator begin() const { return items_.begin(); }
  std::vector<SwfMatrix>::const_iterator end() const { return items_.end(); }

private:
  std::vector<SwfMatrix> items_;
};

class MotionSequenceBuilder {
public:
  // What a path point means.
  enum Kind { kScale = 0, kSkew = 1, kRotate = 2, kTranslate = 3 };
  // Which frames are kept, and their order.
  enum Flags { kFirstFrame = 1, kLastFrame = 2, kReverse = 4 };
  // Frames of one motion at most; the frame counter of a movie is 16-bit.
  static constexpr long kMaxFrames = 65535;

  explicit MotionSequenceBuilder(double framesPerSecond) : fps_(framesPerSecond) {}
  virtual ~MotionSequenceBuilder() = default;

  // Matrices along the path over duration seconds; empty for an empty path
  // or one holding a null segment.
  MatrixSequence BuildSequence(double duration, int kind, const std::vector<const PathSegment*>& path,
                               int flags) const;
  MatrixSequence BuildSequence(double duration, int kind, const PathSegmentList& path, int flags) const;

private:
  double fps_;
};
