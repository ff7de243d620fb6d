/*
 * Maps the four corners of a rectangle between pixel and map coordinates and returns the box
 * around the results. All four are needed because under rotation any corner can supply an extreme.
 */
#include "QVISceneGeoRect.h"

#include "QVIGeoCoord.h"

#include <cmath>

namespace Quovane {

QVIRTreeRect sceneToGeoRect(const QVIScene &scene, const QVIGeoCoord &geoCoord) {
  const double c0 = scene.getUpperLeftColInt(), r0 = scene.getUpperLeftRowInt();
  // Adding 1 turns the last pixel into its outer edge: columns 0 to 99 span 0 to 100.
  const double c1 = double(scene.getLowerRightColInt()) + 1.0, r1 = double(scene.getLowerRightRowInt()) + 1.0;
  const double corners[4][2] = {{c0, r0}, {c1, r0}, {c0, r1}, {c1, r1}};
  QVIRTreeRect rect;
  for (int i = 0; i < 4; ++i) {
    double x, y;
    geoCoord.pixelToGeo(corners[i][0], corners[i][1], scene.getMag(), x, y);
    if (i == 0) {
      // Starting from the first corner, not from zero, keeps the origin out of the box.
      rect = QVIRTreeRect{x, y, x, y};
    } else {
      rect.xmin = std::fmin(rect.xmin, x);
      rect.ymin = std::fmin(rect.ymin, y);
      rect.xmax = std::fmax(rect.xmax, x);
      rect.ymax = std::fmax(rect.ymax, y);
    }
  }
  return rect;
}

QVIScene geoRectToScene(const QVIRTreeRect &rect, const QVIGeoCoord &geoCoord, double magnification) {
  const double corners[4][2] = {
      {rect.xmin, rect.ymin}, {rect.xmax, rect.ymin}, {rect.xmin, rect.ymax}, {rect.xmax, rect.ymax}};
  double colMin = 0, rowMin = 0, colMax = 0, rowMax = 0;
  for (int i = 0; i < 4; ++i) {
    double col = 0.0, row = 0.0;
    geoCoord.geoToPixel(corners[i][0], corners[i][1], magnification, col, row);
    if (i == 0) {
      colMin = colMax = col;
      rowMin = rowMax = row;
    } else {
      colMin = std::fmin(colMin, col);
      rowMin = std::fmin(rowMin, row);
      colMax = std::fmax(colMax, col);
      rowMax = std::fmax(rowMax, row);
    }
  }
  // The bounds are edges, so the size is their plain difference: 0 to 100 gives 100, with no 1
  // added.
  return QVIScene(colMin, rowMin, colMax - colMin, rowMax - rowMin, magnification);
}

}  // namespace Quovane
