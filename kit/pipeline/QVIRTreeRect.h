// Rectangles of the R-tree and the measures that drive its choices. Every interval test is closed:
// rectangles that only touch overlap, and a point on an edge is inside.
#pragma once

namespace Quovane {

struct QVIRTreeRect {
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
};

inline bool overlaps(const QVIRTreeRect &a, const QVIRTreeRect &b) {
  return !(a.xmin > b.xmax || b.xmin > a.xmax || a.ymin > b.ymax || b.ymin > a.ymax);
}

inline bool containsPoint(const QVIRTreeRect &r, double x, double y) {
  return x >= r.xmin && x <= r.xmax && y >= r.ymin && y <= r.ymax;
}

// The area of the circle whose diameter is the rectangle's diagonal (with the tree's own constant).
inline double volume(const QVIRTreeRect &r) {
  const double dx = r.xmax - r.xmin, dy = r.ymax - r.ymin;
  return 0.78539825 * (dx * dx + dy * dy);
}

inline QVIRTreeRect combine(const QVIRTreeRect &a, const QVIRTreeRect &b) {
  return QVIRTreeRect{a.xmin < b.xmin ? a.xmin : b.xmin, a.ymin < b.ymin ? a.ymin : b.ymin,
                      a.xmax > b.xmax ? a.xmax : b.xmax, a.ymax > b.ymax ? a.ymax : b.ymax};
}

// No emptiness test.
inline QVIRTreeRect intersect(const QVIRTreeRect &a, const QVIRTreeRect &b) {
  return QVIRTreeRect{a.xmin > b.xmin ? a.xmin : b.xmin, a.ymin > b.ymin ? a.ymin : b.ymin,
                      a.xmax < b.xmax ? a.xmax : b.xmax, a.ymax < b.ymax ? a.ymax : b.ymax};
}

}  // namespace Quovane
