// A point in world coordinates, as a correlation's insertion point.
#pragma once

namespace Velim {

class Point3d {
 public:
  Point3d() : x_(0), y_(0), z_(0) {}
  Point3d(double x, double y, double z) : x_(x), y_(y), z_(z) {}
  double getX() const { return x_; }
  double getY() const { return y_; }
  double getZ() const { return z_; }

 private:
  double x_, y_, z_;
};

}  // namespace Velim
