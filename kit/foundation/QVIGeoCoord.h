// An image's place in the world: the map position of its upper-left pixel, the map size of a pixel
// along x and y, two rotation terms and an optional WKT coordinate-system text.
//   map x = x + (col x xres + row x xrot) / mag,   map y = y + (col x yrot + row x yres) / mag
#pragma once

#include "QVIScene.h"
#include "QVStatus.h"

namespace Quovane {

class QVFilePath;
class QVIMetadataDatabase;
class QVIOStreamInf;

class QVIGeoCoord {
 public:
  // x 0, y 0, resolutions 1 and -1, no rotation, no WKT.
  QVIGeoCoord();
  // The text is copied; copies throw QVUtilException with QV_STATUS_OUT_OF_MEMORY when they cannot be made.
  QVIGeoCoord(double x, double y, double xres, double yres, double xrot, double yrot, const char *wkt);
  QVIGeoCoord(const QVIGeoCoord &other);
  QVIGeoCoord &operator=(const QVIGeoCoord &other);
  ~QVIGeoCoord();

  // Tolerant: positions within a relative 5e-11 or an absolute 1e-6, resolution and rotation terms
  // within a relative 1e-6 (exactly, when either is 0), and byte-equal WKT texts.
  bool operator==(const QVIGeoCoord &other) const;
  bool operator!=(const QVIGeoCoord &other) const { return !(*this == other); }

  double getX() const { return x_; }
  double getY() const { return y_; }
  double getXRes() const { return xres_; }
  double getYRes() const { return yres_; }
  double getXRot() const { return xrot_; }
  double getYRot() const { return yrot_; }
  const char *getWKT() const { return wkt_; }
  void get(double &x, double &y, double &xres, double &yres, double &xrot, double &yrot) const;

  void setX(double x) { x_ = x; }
  void setY(double y) { y_ = y; }
  void setXRes(double xres) { xres_ = xres; }
  void setYRes(double yres) { yres_ = yres; }
  void setXRot(double xrot) { xrot_ = xrot; }
  void setYRot(double yrot) { yrot_ = yrot; }
  // The six numbers; the WKT stays.
  void set(double x, double y, double xres, double yres, double xrot, double yrot);
  void setWKT(const char *wkt);

  QVStatusCode pixelToGeo(double col, double row, double mag, double &mapX, double &mapY) const;
  // QV_STATUS_FAILURE, outputs untouched, when the mapping cannot be inverted.
  QVStatusCode geoToPixel(double mapX, double mapY, double mag, double &col, double &row) const;
  // The placement of a scene read as an image of its own.
  QVIGeoCoord makeSceneGeoCoord(const QVIScene &scene) const;

  // The world-file extension of an image (first and last letter of its extension and "w", upper
  // case when both letters are; "xxx" for an extension shorter than two), into a 4-byte buffer.
  static QVStatusCode getWorldFileExtension(const QVFilePath &imagePath, char *extension);
  // At the path itself, or, with deriveName, beside the image at its world-file name.
  QVStatusCode writeWorldFile(const QVFilePath &path, bool deriveName) const;
  // Found false and success when there is no such file; the six numbers change only when the file
  // holds six numbers.
  QVStatusCode readWorldFile(const QVFilePath &path, bool deriveName, bool &found);
  // Parses the stream's whole length from its current position.
  QVStatusCode parseWorldFile(QVIOStreamInf &stream);

  // Found false and success when the database holds no IMAGE::XY_ORIGIN.
  QVStatusCode readFromMetadata(const QVIMetadataDatabase &db, bool &found);
  QVStatusCode writeToMetadata(QVIMetadataDatabase &db) const;

 private:
  double x_;
  double y_;
  double xres_;
  double yres_;
  double xrot_;
  double yrot_;
  char *wkt_;
};

}  // namespace Quovane
