// Vector outlines: a Path is one figure list of segments with its flags and
// optional own fill and line style; a PathList is the outline of one shape.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "converter/geometry/PPTColor.h"
#include "converter/geometry/PathSegment.h"

// The own fill colour of a path.
class PathFill {
public:
  explicit PathFill(std::unique_ptr<PPTColor> color);
  PathFill(const PathFill& other);  // a new colour object of the same value
  PathFill& operator=(const PathFill&) = delete;
  virtual ~PathFill() = default;
  const PPTColor& Color() const { return *color_; }

private:
  std::unique_ptr<PPTColor> color_;
};

// The own line style of a path: a colour and a width in twips.
class PathLineStyle {
public:
  PathLineStyle(const PPTColor& color, double width) : color_(color.GetValue()), width_(width) {}
  virtual ~PathLineStyle() = default;
  const PPTColor& Color() const { return color_; }
  double Width() const { return width_; }

private:
  PPTColor color_;
  double width_;
};

class Path {
public:
  Path(bool filled, bool stroked) : filled_(filled), stroked_(stroked) {}
  virtual ~Path() = default;
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  void AddSegment(std::unique_ptr<PathSegment> segment);
  void PrependSegment(std::unique_ptr<PathSegment> segment);
  const PathSegmentList& GetSegments() const { return segments_; }
  PathSegmentList& GetSegments() { return segments_; }

  bool IsFilled() const { return filled_; }
  void SetFilled(bool on) { filled_ = on; }
  bool IsStroked() const { return stroked_; }
  void SetStroked(bool on) { stroked_ = on; }
  bool HasOwnLineStyle() const { return ownLineStyle_; }
  void EnableOwnLineStyle() { ownLineStyle_ = true; }
  // Set by the preset-shape geometry on outlines the shape's dash style must not cut.
  std::uint8_t noDash = 0;
  bool IsNoDash() const { return noDash != 0; }

  void SetFill(std::unique_ptr<PathFill> fill) { fill_ = std::move(fill); }
  const PathFill* GetFill() const { return fill_.get(); }
  void SetLineStyle(std::unique_ptr<PathLineStyle> style) { lineStyle_ = std::move(style); }
  const PathLineStyle* GetLineStyle() const { return lineStyle_.get(); }

private:
  PathSegmentList segments_;
  bool filled_;
  bool ownLineStyle_ = false;
  bool stroked_;
  std::unique_ptr<PathFill> fill_;
  std::unique_ptr<PathLineStyle> lineStyle_;
};

class PathList {
public:
  // Returns the number of paths after the append.
  std::size_t AddPath(std::unique_ptr<Path> path);
  const std::vector<std::unique_ptr<Path>>& GetPaths() const { return paths_; }
  std::vector<std::unique_ptr<Path>>& GetPaths() { return paths_; }

private:
  std::vector<std::unique_ptr<Path>> paths_;
};
