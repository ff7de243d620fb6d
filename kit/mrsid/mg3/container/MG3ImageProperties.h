// The properties record of an MG3 image (metadata item kind 3, id 0): geo position, an extra value, and
// the no-data and background pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "QVIOStreamInf.h"
#include "QVIPixel.h"
#include "QVStatus.h"

namespace Quovane {

class MG3ImageProperties {
 public:
  enum GeoValue { X_ORIGIN, Y_ORIGIN, THIRD, FOURTH, X_RESOLUTION, Y_RESOLUTION, GEO_VALUES };

  MG3ImageProperties();
  // Copies pixels as new pixels; throw QVUtilException with the status that refuses a copy
  // (QV_STATUS_MG3_OUT_OF_MEMORY when one cannot be allocated).
  MG3ImageProperties(const MG3ImageProperties &other);
  MG3ImageProperties &operator=(const MG3ImageProperties &other);
  ~MG3ImageProperties();

  // Pixels take the colour space of the MG3 colour-space code. A record that fails part-way keeps what
  // was read before the failure.
  QVStatusCode read(QVIOStreamInf &stream, int32_t colorSpaceCode);
  QVStatusCode write(QVIOStreamInf &stream) const;
  void clear();

  bool isGeoPresent() const { return geoPresent_; }
  double getGeo(GeoValue which) const { return geo_[which]; }
  void setGeo(const double values[GEO_VALUES]);
  bool isExtraPresent() const { return extraPresent_; }
  int32_t getExtra() const { return extra_; }
  void setExtra(int32_t value);
  // Borrowed; null when absent.
  const QVIPixel *getNoDataPixel() const { return noData_.get(); }
  const QVIPixel *getBackgroundPixel() const { return background_.get(); }
  // Stores a copy (null clears); QV_STATUS_MG3_OUT_OF_MEMORY when the copy cannot be allocated.
  QVStatusCode setNoDataPixel(const QVIPixel *pixel);
  QVStatusCode setBackgroundPixel(const QVIPixel *pixel);

 private:
  static QVStatusCode copyPixel(const QVIPixel *from, std::unique_ptr<QVIPixel> &to);
  static QVStatusCode readPixel(QVIOStreamInf &stream, QVIColorSpace colorSpace, std::unique_ptr<QVIPixel> &out);
  static bool writePixel(QVIOStreamInf &stream, const QVIPixel &pixel);

  bool geoPresent_;
  double geo_[GEO_VALUES];
  std::unique_ptr<QVIPixel> noData_;
  std::unique_ptr<QVIPixel> background_;
  bool extraPresent_;
  int32_t extra_;
};

}  // namespace Quovane
