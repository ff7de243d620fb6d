/*
 * Keeps one scene in the pixel grid of its own magnification and tests it against the image's size
 * at that same magnification. The setters that take a mode all end in setScene, which stores first
 * and then lets applyMode test or clip the stored scene. The other setters end in setUpperLeft,
 * which stores without any check, so a caller who needs the result inside the image calls
 * isInsideImage or clipToImage afterwards. The geographic setters first turn coordinates into
 * pixels and leave the scene as it was when that conversion fails.
 */
#include "QVIBoundScene.h"

#include "QVIGeoCoord.h"
#include "QVIImage.h"

#include <cmath>

namespace Quovane {

// The image must not be null, as its size is read here. The parameter is used because scene_ is
// declared before image_ and so is initialized first.
QVIBoundScene::QVIBoundScene(QVIImage *image)
    : scene_(0.0, 0.0, image->getWidth(), image->getHeight(), 1.0), image_(image) {}

QVStatusCode QVIBoundScene::applyMode(int mode) {
  switch (mode) {
    case MODE_NONE:
      return QV_STATUS_SUCCESS;
    case MODE_INSIDE:
      return isInsideImage() ? QV_STATUS_SUCCESS : QV_STATUS_SCENE_OUTSIDE_IMAGE;
    // Unlike the inside check, this one changes scene_: a partly overlapping scene shrinks to the
    // overlap and succeeds.
    case MODE_CLIP:
      return clipToImage() ? QV_STATUS_SUCCESS : QV_STATUS_SCENE_OUTSIDE_IMAGE;
    default:
      return QV_STATUS_UNKNOWN_MODE;
  }
}

QVStatusCode QVIBoundScene::setScene(const QVIScene &scene, int mode) {
  scene_ = scene;
  return applyMode(mode);
}

QVStatusCode QVIBoundScene::moveBy(double colOffset, double rowOffset, int mode) {
  return setScene(QVIScene(scene_.getCol() + colOffset, scene_.getRow() + rowOffset, scene_.getWidth(),
                           scene_.getHeight(), scene_.getMag()),
                  mode);
}

QVStatusCode QVIBoundScene::moveTo(double col, double row, int mode) {
  return setScene(QVIScene(col, row, scene_.getWidth(), scene_.getHeight(), scene_.getMag()), mode);
}

QVStatusCode QVIBoundScene::scaleMagnification(double factor, int mode) {
  return setMagnification(scene_.getMag() * factor, mode);
}

// Only the magnification changes; position and size keep their numbers and so cover another area.
// A scene at column 100, 200 wide, spans full-size columns 100 to 300 at magnification 1 but 200
// to 600 at 0.5.
QVStatusCode QVIBoundScene::setMagnification(double magnification, int mode) {
  return setScene(QVIScene(scene_.getCol(), scene_.getRow(), scene_.getWidth(), scene_.getHeight(), magnification),
                  mode);
}

QVStatusCode QVIBoundScene::setUpperLeft(double col, double row, double width, double height, double magnification) {
  scene_ = QVIScene(col, row, width, height, magnification);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIBoundScene::setFromCorners(double col0, double row0, double col1, double row1, double magnification) {
  // The 1.0 makes the last pixel count: columns 10 and 19 give a width of 10.
  return setUpperLeft(col0, row0, col1 - col0 + 1.0, row1 - row0 + 1.0, magnification);
}

QVStatusCode QVIBoundScene::setFromCenter(double centerCol, double centerRow, double width, double height,
                                          double magnification) {
  return setUpperLeft(centerCol - width * 0.5, centerRow - height * 0.5, width, height, magnification);
}

QVStatusCode QVIBoundScene::setToFullImage() {
  return setUpperLeft(0.0, 0.0, image_->getWidth(), image_->getHeight(), 1.0);
}

QVStatusCode QVIBoundScene::setToMinMagnification() {
  const double magnification = image_->getMinMagnification();
  int32_t width, height;
  QVStatusCode status = image_->getSizeAtMagnification(magnification, width, height);
  if (status != QV_STATUS_SUCCESS) return status;
  return setUpperLeft(0.0, 0.0, width, height, magnification);
}

// Halves round up, so 2.5 becomes 3 and -2.5 becomes -2. The size is rounded by itself, not from
// the edges: column 0.4 with width 1.4 becomes 0 and 1, although the right edge 1.8 would round to
// 2.
QVStatusCode QVIBoundScene::snapToWholePixels() {
  return setUpperLeft(std::floor(scene_.getCol() + 0.5), std::floor(scene_.getRow() + 0.5),
                      std::floor(scene_.getWidth() + 0.5), std::floor(scene_.getHeight() + 0.5), scene_.getMag());
}

// The image must have a geographic coordinate here and in the geographic setters, since its
// pointer is used directly.
void QVIBoundScene::getGeoCoord(QVIGeoCoord &geoCoord) const {
  geoCoord = image_->getGeoCoord()->makeSceneGeoCoord(scene_);
}

QVStatusCode QVIBoundScene::setFromGeoUpperLeft(double x, double y, double geoWidth, double geoHeight,
                                                double magnification) {
  const QVIGeoCoord *geo = image_->getGeoCoord();
  double col, row;
  QVStatusCode status = geo->geoToPixel(x, y, magnification, col, row);
  if (status != QV_STATUS_SUCCESS) return status;
  // A size in map units divided by the resolution gives full-size pixels, then scaled: 1000 units
  // at resolution 2 and magnification 0.5 give 250. The absolute value is needed because a
  // resolution may be negative, as it is for y when rows run downwards.
  return setUpperLeft(col, row, std::fabs(geoWidth / geo->getXRes() * magnification),
                      std::fabs(geoHeight / geo->getYRes() * magnification), magnification);
}

QVStatusCode QVIBoundScene::setFromGeoCenter(double x, double y, double geoWidth, double geoHeight,
                                             double magnification) {
  return setFromGeoUpperLeft(x - geoWidth * 0.5, y + geoHeight * 0.5, geoWidth, geoHeight, magnification);
}

QVStatusCode QVIBoundScene::setFromGeoCorners(double x0, double y0, double x1, double y1, double magnification) {
  const QVIGeoCoord *geo = image_->getGeoCoord();
  double col0, row0, col1, row1;
  QVStatusCode status = geo->geoToPixel(x0, y0, magnification, col0, row0);
  if (status == QV_STATUS_SUCCESS) status = geo->geoToPixel(x1, y1, magnification, col1, row1);
  if (status != QV_STATUS_SUCCESS) return status;
  return setFromCorners(col0, row0, col1, row1, magnification);
}

bool QVIBoundScene::isInsideImage() const {
  const double magnification = scene_.getMag();
  int32_t width, height;
  // Testing with !(>=) also turns away a NaN magnification before the size is asked for. Width and
  // height are read below only after that call has succeeded.
  if (scene_.getCol() < 0.0 || scene_.getRow() < 0.0 || !(magnification >= 0.0) ||
      image_->getSizeAtMagnification(magnification, width, height) != QV_STATUS_SUCCESS)
    return false;
  return scene_.getCol() + scene_.getWidth() <= width && scene_.getRow() + scene_.getHeight() <= height &&
         magnification >= image_->getMinMagnification() && magnification <= image_->getMaxMagnification();
}

// More lenient than isInsideImage: with an image 100 wide, a left edge of -0.4 and a right edge of
// 100.4 both pass after rounding. The magnification range is not tested.
bool QVIBoundScene::areWholePixelsInsideImage() const {
  int32_t width, height;
  if (image_->getSizeAtMagnification(scene_.getMag(), width, height) != QV_STATUS_SUCCESS) return false;
  return std::floor(scene_.getCol() + 0.5) >= 0.0 && std::floor(scene_.getRow() + 0.5) >= 0.0 &&
         std::floor(scene_.getCol() + scene_.getWidth() + 0.5) <= width &&
         std::floor(scene_.getRow() + scene_.getHeight() + 0.5) <= height;
}

bool QVIBoundScene::clipToImage() {
  int32_t width, height;
  if (image_->getSizeAtMagnification(scene_.getMag(), width, height) != QV_STATUS_SUCCESS) return false;
  return intersectWith(QVIScene(0.0, 0.0, width, height, scene_.getMag()));
}

bool QVIBoundScene::intersectWith(const QVIScene &other) {
  // For a scene over columns 90 to 110 and another over 0 to 100, left is 90 and right is 100,
  // leaving a width of 10.
  const double left = std::fmax(scene_.getCol(), other.getCol());
  const double top = std::fmax(scene_.getRow(), other.getRow());
  const double right = std::fmin(scene_.getCol() + scene_.getWidth(), other.getCol() + other.getWidth());
  const double bottom = std::fmin(scene_.getRow() + scene_.getHeight(), other.getRow() + other.getHeight());
  // Written so that a NaN edge counts as empty.
  if (!(left <= right) || !(top <= bottom) || std::fabs(right - left) <= 1e-8 || std::fabs(bottom - top) <= 1e-8)
    return false;
  scene_ = QVIScene(left, top, right - left, bottom - top, scene_.getMag());
  return true;
}

QVStatusCode QVIBoundScene::setToBestFit(uint32_t width, uint32_t height, QVIScene &fit) const {
  const double minMagnification = image_->getMinMagnification();
  double magnification = std::fmin(image_->getMaxMagnification(), 256.0);
  // Halving reaches 0 after about 1075 steps; a minimum of 0 or below would otherwise never stop it.
  for (int step = 0; step < 1100 && magnification > 0.0; ++step) {
    int32_t w, h;
    QVStatusCode status = image_->getSizeAtMagnification(magnification, w, h);
    if (status != QV_STATUS_SUCCESS) return status;
    // Compared in 64 bits so that a window size above the int32_t range is not misread.
    if (w <= int64_t(width) && h < int64_t(height)) {
      fit = QVIScene(0.0, 0.0, w, h, magnification);
      return QV_STATUS_SUCCESS;
    }
    // The bound scene itself stays untouched; only fit is written. Starting at 1, a 1000 x 800
    // image in a 300 x 300 window is tried at 1000, 500 and 250 columns and fits at 0.25. A
    // candidate equal to the minimum is still tried.
    magnification *= 0.5;
    if (magnification < minMagnification) break;
  }
  return QV_STATUS_FAILURE;
}

}  // namespace Quovane
