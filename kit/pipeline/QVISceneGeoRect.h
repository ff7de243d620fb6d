// Conversions between pixel scenes and the geographic rectangles the mosaic's R-tree holds.
#pragma once

#include "QVIRTreeRect.h"
#include "QVIScene.h"

namespace Quovane {

class QVIGeoCoord;

// The bounding rectangle of the scene's whole-pixel corners (last column and row + 1) mapped to map
// coordinates at the scene's magnification; rotation widens it.
QVIRTreeRect sceneToGeoRect(const QVIScene &scene, const QVIGeoCoord &geoCoord);
// The inverse: the pixel bounds of the rectangle's four corners at the magnification.
QVIScene geoRectToScene(const QVIRTreeRect &rect, const QVIGeoCoord &geoCoord, double magnification);

}  // namespace Quovane
