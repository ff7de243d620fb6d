/*
 * Maps between pixels and map positions with six doubles and keeps the WKT text as a heap array of
 * its own. Construction, copying and assignment all take the text through copyText, so two
 * coordinates do not share an array and the destructor can free what it holds. pixelToGeo is the
 * forward mapping, geoToPixel solves the same two equations backwards, and makeSceneGeoCoord uses
 * the forward one to find a scene's origin.
 */
#include "QVIGeoCoord.h"

#include <cmath>
#include <cstring>
#include <new>

#include "QVUtilException.h"

namespace Quovane {

namespace {

char *copyText(const char *text) {
  if (!text) return nullptr;
  const size_t length = std::strlen(text);
  char *copy = new (std::nothrow) char[length + 1];
  if (!copy) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  std::memcpy(copy, text, length + 1);
  return copy;
}

bool positionsEqual(double a, double b) {
  const double difference = std::fabs(a - b);
  // The sum is about twice either value, so near 5,000,000 the relative part allows about 5e-4;
  // the absolute part takes over near zero, where the relative one shrinks to nothing.
  return difference <= 5e-11 * std::fabs(a + b) || difference <= 1e-6;
}

// A NaN counts as non-zero, and then never compares equal.
bool termsEqual(double a, double b) {
  // Zero is settled first because the ratio below would divide by it.
  if (a == 0.0 || b == 0.0) return a == b;
  return std::fabs(a / b - 1.0) <= 1e-6;
}

bool textsEqual(const char *a, const char *b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

}  // namespace

QVIGeoCoord::QVIGeoCoord() : QVIGeoCoord(0.0, 0.0, 1.0, -1.0, 0.0, 0.0, nullptr) {}

QVIGeoCoord::QVIGeoCoord(double x, double y, double xres, double yres, double xrot, double yrot, const char *wkt)
    : x_(x), y_(y), xres_(xres), yres_(yres), xrot_(xrot), yrot_(yrot), wkt_(copyText(wkt)) {}

QVIGeoCoord::QVIGeoCoord(const QVIGeoCoord &other)
    : QVIGeoCoord(other.x_, other.y_, other.xres_, other.yres_, other.xrot_, other.yrot_, other.wkt_) {}

QVIGeoCoord &QVIGeoCoord::operator=(const QVIGeoCoord &other) {
  if (this == &other) return *this;
  // The text goes first because its copy can throw; the numbers then still hold their old values.
  setWKT(other.wkt_);
  set(other.x_, other.y_, other.xres_, other.yres_, other.xrot_, other.yrot_);
  return *this;
}

QVIGeoCoord::~QVIGeoCoord() { delete[] wkt_; }

bool QVIGeoCoord::operator==(const QVIGeoCoord &other) const {
  return positionsEqual(x_, other.x_) && positionsEqual(y_, other.y_) && termsEqual(xres_, other.xres_) &&
         termsEqual(yres_, other.yres_) && termsEqual(xrot_, other.xrot_) && termsEqual(yrot_, other.yrot_) &&
         textsEqual(wkt_, other.wkt_);
}

void QVIGeoCoord::get(double &x, double &y, double &xres, double &yres, double &xrot, double &yrot) const {
  x = x_;
  y = y_;
  xres = xres_;
  yres = yres_;
  xrot = xrot_;
  yrot = yrot_;
}

void QVIGeoCoord::set(double x, double y, double xres, double yres, double xrot, double yrot) {
  x_ = x;
  y_ = y;
  xres_ = xres;
  yres_ = yres;
  xrot_ = xrot;
  yrot_ = yrot;
}

void QVIGeoCoord::setWKT(const char *wkt) {
  // Copy before freeing: the text may be this coordinate's own.
  char *copy = copyText(wkt);
  delete[] wkt_;
  wkt_ = copy;
}

QVStatusCode QVIGeoCoord::pixelToGeo(double col, double row, double mag, double &mapX, double &mapY) const {
  // With x 100, xres 2, no rotation and mag 0.5, column 10 gives 100 + 20 / 0.5 = 140.
  mapX = x_ + (col * xres_ + row * xrot_) / mag;
  mapY = y_ + (col * yrot_ + row * yres_) / mag;
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIGeoCoord::geoToPixel(double mapX, double mapY, double mag, double &col, double &row) const {
  const double det = xres_ * yres_ - xrot_ * yrot_;
  // A zero determinant means that the pixel axes fall on one line, or that a pixel has no size, so
  // many pixels share a map position.
  if (det == 0.0) return QV_STATUS_FAILURE;
  const double dx = mapX - x_;
  const double dy = mapY - y_;
  col = (yres_ * dx - xrot_ * dy) * mag / det;
  row = (xres_ * dy - yrot_ * dx) * mag / det;
  return QV_STATUS_SUCCESS;
}

QVIGeoCoord QVIGeoCoord::makeSceneGeoCoord(const QVIScene &scene) const {
  const double mag = scene.getMag();
  double x = 0.0;
  double y = 0.0;
  // Adding 0.5 before floor rounds to the nearest whole pixel, halves upwards: 2.5 becomes 3 and
  // -2.5 becomes -2.
  pixelToGeo(std::floor(scene.getCol() + 0.5), std::floor(scene.getRow() + 0.5), mag, x, y);
  return QVIGeoCoord(x, y, xres_ / mag, yres_ / mag, xrot_ / mag, yrot_ / mag, wkt_);
}

}  // namespace Quovane
