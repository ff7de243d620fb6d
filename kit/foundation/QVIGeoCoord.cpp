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
  return difference <= 5e-11 * std::fabs(a + b) || difference <= 1e-6;
}

// A NaN counts as non-zero, and then never compares equal.
bool termsEqual(double a, double b) {
  if (a == 0.0 || b == 0.0) return a == b;
  return std::fabs(a / b - 1.0) <= 1e-6;
}

bool textsEqual(const char *a, const char *b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

}  // namespace

QVIGeoCoord::QVIGeoCoord() : QVIGeoCoord(0.0, 0.0, 1.0, -1.0, 0.0, 0.0, nullptr) {}

QVIGeoCoord::QVIGeoCoord(double x, double y, double xres, double yres, double xrot, double yrot,
                         const char *wkt)
    : m_x(x), m_y(y), m_xres(xres), m_yres(yres), m_xrot(xrot), m_yrot(yrot), m_wkt(copyText(wkt)) {}

QVIGeoCoord::QVIGeoCoord(const QVIGeoCoord &other)
    : QVIGeoCoord(other.m_x, other.m_y, other.m_xres, other.m_yres, other.m_xrot, other.m_yrot, other.m_wkt) {
}

QVIGeoCoord &QVIGeoCoord::operator=(const QVIGeoCoord &other) {
  if (this == &other) return *this;
  setWKT(other.m_wkt);
  set(other.m_x, other.m_y, other.m_xres, other.m_yres, other.m_xrot, other.m_yrot);
  return *this;
}

QVIGeoCoord::~QVIGeoCoord() { delete[] m_wkt; }

bool QVIGeoCoord::operator==(const QVIGeoCoord &other) const {
  return positionsEqual(m_x, other.m_x) && positionsEqual(m_y, other.m_y) &&
         termsEqual(m_xres, other.m_xres) && termsEqual(m_yres, other.m_yres) &&
         termsEqual(m_xrot, other.m_xrot) && termsEqual(m_yrot, other.m_yrot) &&
         textsEqual(m_wkt, other.m_wkt);
}

void QVIGeoCoord::get(double &x, double &y, double &xres, double &yres, double &xrot, double &yrot) const {
  x = m_x;
  y = m_y;
  xres = m_xres;
  yres = m_yres;
  xrot = m_xrot;
  yrot = m_yrot;
}

void QVIGeoCoord::set(double x, double y, double xres, double yres, double xrot, double yrot) {
  m_x = x;
  m_y = y;
  m_xres = xres;
  m_yres = yres;
  m_xrot = xrot;
  m_yrot = yrot;
}

void QVIGeoCoord::setWKT(const char *wkt) {
  // Copy before freeing: the text may be this coordinate's own.
  char *copy = copyText(wkt);
  delete[] m_wkt;
  m_wkt = copy;
}

QVStatusCode QVIGeoCoord::pixelToGeo(double col, double row, double mag, double &mapX, double &mapY) const {
  mapX = m_x + (col * m_xres + row * m_xrot) / mag;
  mapY = m_y + (col * m_yrot + row * m_yres) / mag;
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIGeoCoord::geoToPixel(double mapX, double mapY, double mag, double &col, double &row) const {
  const double det = m_xres * m_yres - m_xrot * m_yrot;
  if (det == 0.0) return QV_STATUS_FAILURE;
  const double dx = mapX - m_x;
  const double dy = mapY - m_y;
  col = (m_yres * dx - m_xrot * dy) * mag / det;
  row = (m_xres * dy - m_yrot * dx) * mag / det;
  return QV_STATUS_SUCCESS;
}

QVIGeoCoord QVIGeoCoord::makeSceneGeoCoord(const QVIScene &scene) const {
  const double mag = scene.getMag();
  double x = 0.0;
  double y = 0.0;
  pixelToGeo(std::floor(scene.getCol() + 0.5), std::floor(scene.getRow() + 0.5), mag, x, y);
  return QVIGeoCoord(x, y, m_xres / mag, m_yres / mag, m_xrot / mag, m_yrot / mag, m_wkt);
}

}  // namespace Quovane
