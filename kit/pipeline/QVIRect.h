// A rectangle of doubles (x min, y min, x max, y max).
#pragma once

namespace Quovane {

struct QVIRect {
  double xMin = 0.0;
  double yMin = 0.0;
  double xMax = 0.0;
  double yMax = 0.0;

  void set(double x0, double y0, double x1, double y1) {
    xMin = x0;
    yMin = y0;
    xMax = x1;
    yMax = y1;
  }
  double getWidth() const { return xMax - xMin; }
  double getHeight() const { return yMax - yMin; }
  // In place; true when the intersection is not empty.
  bool intersect(const QVIRect &other) {
    xMin = other.xMin > xMin ? other.xMin : xMin;
    yMin = other.yMin > yMin ? other.yMin : yMin;
    xMax = other.xMax < xMax ? other.xMax : xMax;
    yMax = other.yMax < yMax ? other.yMax : yMax;
    return xMin <= xMax && yMin <= yMax;
  }
};

}  // namespace Quovane
