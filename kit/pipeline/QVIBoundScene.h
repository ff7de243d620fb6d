// A scene tied to one image: changes can be checked against the image's extent and magnification range,
// and the scene can be placed from pixels, from geographic coordinates or from the image's size.
// The image is borrowed and must outlive the bound scene.
#pragma once

#include "QVIScene.h"
#include "QVStatus.h"

namespace Quovane {

class QVIGeoCoord;
class QVIImage;

class QVIBoundScene {
 public:
  // Checking modes of the setters that take one.
  enum { MODE_NONE = 1, MODE_INSIDE = 2, MODE_CLIP = 3 };

  // The whole image at magnification 1.
  explicit QVIBoundScene(QVIImage *image);
  QVIBoundScene(QVIImage *image, const QVIScene &scene) : scene_(scene), image_(image) {}

  QVIImage *getImage() const { return image_; }
  const QVIScene &getScene() const { return scene_; }

  // Each stores the new values, then applies the mode: QV_STATUS_SUCCESS, QV_STATUS_SCENE_OUTSIDE_IMAGE
  // when the check of mode 2 or 3 fails (the values stay stored), QV_STATUS_UNKNOWN_MODE for an unknown
  // mode.
  QVStatusCode setScene(const QVIScene &scene, int mode);
  QVStatusCode moveBy(double colOffset, double rowOffset, int mode);
  QVStatusCode moveTo(double col, double row, int mode);
  QVStatusCode scaleMagnification(double factor, int mode);
  QVStatusCode setMagnification(double magnification, int mode);

  QVStatusCode setUpperLeft(double col, double row, double width, double height, double magnification);
  // Both corners inclusive.
  QVStatusCode setFromCorners(double col0, double row0, double col1, double row1, double magnification);
  QVStatusCode setFromCenter(double centerCol, double centerRow, double width, double height, double magnification);
  QVStatusCode setToFullImage();
  QVStatusCode setToMinMagnification();
  QVStatusCode snapToWholePixels();

  void getGeoCoord(QVIGeoCoord &geoCoord) const;
  QVStatusCode setFromGeoUpperLeft(double x, double y, double geoWidth, double geoHeight, double magnification);
  QVStatusCode setFromGeoCenter(double x, double y, double geoWidth, double geoHeight, double magnification);
  QVStatusCode setFromGeoCorners(double x0, double y0, double x1, double y1, double magnification);

  bool isInsideImage() const;
  // True when the scene's whole pixels (floor(v + 0.5) of each edge) lie inside the image.
  bool areWholePixelsInsideImage() const;
  bool clipToImage();
  // Intersects with another scene taken at this magnification; false (scene unchanged) when the
  // overlap is empty or thinner than 1e-8.
  bool intersectWith(const QVIScene &other);
  // The largest power-of-two magnification at which the whole image fits a width x height window.
  QVStatusCode setToBestFit(uint32_t width, uint32_t height, QVIScene &fit) const;

 private:
  QVStatusCode applyMode(int mode);

  QVIScene scene_;
  QVIImage *image_;
};

}  // namespace Quovane
