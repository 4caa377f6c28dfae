// Segments of vector paths: straight lines, quadratic and cubic Bezier
// curves. Paths are built, transformed, measured and sampled as these, then
// turned into SWF edges or cut into dashes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "converter/geometry/Point2D.h"
#include "converter/swf/SwfShapeRecords.h"

class PathSegment;
class SwfEdgeMaker;
using PathSegmentList = std::vector<std::unique_ptr<PathSegment>>;

class PathSegment {
public:
  static constexpr std::uint8_t kStroked = 0x01;    // drawn with the line style
  static constexpr std::uint8_t kNewFigure = 0x02;  // does not continue the previous segment

  virtual ~PathSegment() = default;
  PathSegment& operator=(const PathSegment&) = delete;

  const Point2D& StartPoint() const { return start_; }
  const Point2D& EndPoint() const { return end_; }
  std::uint8_t Flags() const { return flags_; }
  bool IsStroked() const { return flags_ & kStroked; }
  bool StartsNewFigure() const { return flags_ & kNewFigure; }
  void SetStroked(bool on);
  void SetNewFigure(bool on);

  // Line: the start (fromStart) or end point. Quadratic: the first of 101
  // samples, walked from the chosen end, nearer than distance to (x, y).
  // Cubic: leaves out unchanged. Results are truncated to whole numbers.
  virtual void FindPointAtDistance(double x, double y, double distance, Point2D& out,
                                   bool fromStart) const = 0;

  // Transforms applied to every point of the segment. Angles in radians.
  virtual void FlipY(double a, double b);
  virtual void FlipX(double a, double b);
  virtual void Scale(double sx, double sy);
  virtual void SkewY(double angle);
  virtual void SkewX(double angle);
  virtual void Warp(double p1, double p2, double p3, double p4, double p5);
  virtual void ShearY(float c, float f);
  virtual void ScaleXAbout(float c, float f);
  virtual void RotateAbout(float angle, float cx, float cy);
  virtual void ShearX(float c, float f);
  virtual void ScaleYAbout(float c, float f);
  virtual void Translate(double dx, double dy);

  // The SWF edges that draw the segment from its start point; entries may
  // be null (a piece of no length), callers skip them.
  virtual SwfShapeRecordList ToSwfEdges(SwfEdgeMaker& shape) const;
  // Start, control points and end; returns the count (2 to 4).
  virtual int GetPoints(Point2D out[4]) const = 0;
  bool IsEqual(const PathSegment& other) const;
  virtual std::unique_ptr<PathSegment> Clone() const = 0;
  // Pieces covering the segment, each stroked only inside a dash of the
  // pattern (shares of one period of scale units, dash first); position is
  // where in the period the segment starts, and is handed on.
  virtual PathSegmentList Dash(double scale, const std::vector<double>& pattern, double& position) const;
  virtual double Length() const = 0;
  virtual Point2D PointAt(double t) const = 0;

protected:
  PathSegment(const Point2D& start, const Point2D& end, std::uint8_t flags)
      : start_(start), end_(end), flags_(flags) {}
  PathSegment(const PathSegment&) = default;

  // Applies fn to every point; subclasses add their control points.
  virtual void ForEachPoint(const std::function<void(Point2D&)>& fn);
  // Cuts the first piece off for Dash: appends it to out and returns the
  // rest (null when the segment fitted). first: this is the caller's own segment.
  virtual std::unique_ptr<PathSegment> CutDash(double scale, const std::vector<double>& pattern,
                                               double& position, bool first, PathSegmentList& out) const;

  Point2D start_;
  Point2D end_;
  std::uint8_t flags_;
};

class LineSegment : public PathSegment {
public:
  LineSegment(const Point2D& start, const Point2D& end, std::uint8_t flags)
      : PathSegment(start, end, flags) {}
  LineSegment(const LineSegment&) = default;

  void FindPointAtDistance(double x, double y, double distance, Point2D& out, bool fromStart) const override;
  SwfShapeRecordList ToSwfEdges(SwfEdgeMaker& shape) const override;
  int GetPoints(Point2D out[4]) const override;
  std::unique_ptr<PathSegment> Clone() const override { return std::make_unique<LineSegment>(*this); }
  double Length() const override;
  Point2D PointAt(double t) const override;

protected:
  std::unique_ptr<PathSegment> CutDash(double scale, const std::vector<double>& pattern, double& position,
                                       bool first, PathSegmentList& out) const override;
};

class QuadraticBezier : public PathSegment {
public:
  QuadraticBezier(const Point2D& start, const Point2D& control, const Point2D& end, std::uint8_t flags)
      : PathSegment(start, end, flags), control_(control) {}
  QuadraticBezier(const QuadraticBezier&) = default;
  const Point2D& ControlPoint() const { return control_; }

  void FindPointAtDistance(double x, double y, double distance, Point2D& out, bool fromStart) const override;
  SwfShapeRecordList ToSwfEdges(SwfEdgeMaker& shape) const override;
  int GetPoints(Point2D out[4]) const override;
  std::unique_ptr<PathSegment> Clone() const override { return std::make_unique<QuadraticBezier>(*this); }
  PathSegmentList Dash(double scale, const std::vector<double>& pattern, double& position) const override;
  double Length() const override;
  Point2D PointAt(double t) const override;
  // Arc length from the start to parameter t (closed form; curved only).
  double ArcLength(double t) const;
  bool IsCollinear() const;

protected:
  void ForEachPoint(const std::function<void(Point2D&)>& fn) override;
  std::unique_ptr<PathSegment> CutDash(double scale, const std::vector<double>& pattern, double& position,
                                       bool first, PathSegmentList& out) const override;

private:
  bool ControlBetweenEnds() const;
  std::unique_ptr<PathSegment> RestAfter(double t, const Point2D& s) const;
  Point2D control_;
};

class CubicBezier : public PathSegment {
public:
  CubicBezier(const Point2D& start, const Point2D& control1, const Point2D& control2, const Point2D& end,
              std::uint8_t flags)
      : PathSegment(start, end, flags), control1_(control1), control2_(control2) {}
  CubicBezier(const CubicBezier& other);
  const Point2D& ControlPoint() const { return control1_; }
  const Point2D& ControlPoint2() const { return control2_; }

  void FindPointAtDistance(double x, double y, double distance, Point2D& out, bool fromStart) const override;
  SwfShapeRecordList ToSwfEdges(SwfEdgeMaker& shape) const override;
  int GetPoints(Point2D out[4]) const override;
  std::unique_ptr<PathSegment> Clone() const override { return std::make_unique<CubicBezier>(*this); }
  PathSegmentList Dash(double scale, const std::vector<double>& pattern, double& position) const override;
  double Length() const override;
  Point2D PointAt(double t) const override;

  // Fills the cache of line and quadratic pieces that approximate the curve.
  void Approximate() const;
  const PathSegmentList& Approximation() const;

protected:
  void ForEachPoint(const std::function<void(Point2D&)>& fn) override;

private:
  void ApproximateInto(PathSegmentList& out, int depth) const;
  Point2D control1_;
  Point2D control2_;
  mutable PathSegmentList cache_;
  mutable bool cached_ = false;
};
