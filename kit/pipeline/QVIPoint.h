// A point of doubles (x, y).
#pragma once

namespace Quovane {

struct QVIPoint {
  double x = 0.0;
  double y = 0.0;

  void set(double px, double py) {
    x = px;
    y = py;
  }
};

}  // namespace Quovane
