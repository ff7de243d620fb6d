// A pair of values along x and y, as a correlation's scale and resolution.
#pragma once

namespace Velim {

class Vector2d {
 public:
  Vector2d() : x_(0), y_(0) {}
  Vector2d(double x, double y) : x_(x), y_(y) {}
  double getX() const { return x_; }
  double getY() const { return y_; }

 private:
  double x_, y_;
};

}  // namespace Velim
