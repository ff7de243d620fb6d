// A geographic position given as degrees, minutes and seconds of latitude and longitude.
#pragma once

#include "velimcore/FormatCodecPropertyInterface.h"

namespace Velim {

class VELIM_API FormatCodecLatLonProperty : public FormatCodecPropertyInterface {
 public:
  FormatCodecLatLonProperty();
  ~FormatCodecLatLonProperty() override;
  FormatCodecPropertyInterface *clone() const override;

  // Negative degrees mean south or west; minutes and seconds add to the size of the angle.
  void setDegreesMinutesSeconds(int latDegrees, unsigned latMinutes, double latSeconds, int lonDegrees,
                                unsigned lonMinutes, double lonSeconds);
  // Decimal degrees.
  double getLatitude() const { return latitude_; }
  double getLongitude() const { return longitude_; }

 private:
  double latitude_, longitude_;
};

}  // namespace Velim
