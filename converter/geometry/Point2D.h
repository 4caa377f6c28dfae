// A point of a vector path, in the drawing's units (twips at export time).
#pragma once

class Point2D {
public:
  Point2D() = default;
  Point2D(double x, double y) : y_(y), x_(x) {}
  double GetX() const { return x_; }
  double GetY() const { return y_; }
  void SetX(double x) { x_ = x; }
  void SetY(double y) { y_ = y; }
  bool operator==(const Point2D& o) const { return x_ == o.x_ && y_ == o.y_; }
  bool operator!=(const Point2D& o) const { return !(*this == o); }

private:
  double y_ = 0;
  double x_ = 0;
};
