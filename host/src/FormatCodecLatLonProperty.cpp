/*
 * Holds a latitude and longitude in decimal degrees, both 0 until set, and converts from degrees,
 * minutes and seconds.
 */
#include "velimcore/FormatCodecLatLonProperty.h"

namespace Velim {

namespace {
double decimalDegrees(int degrees, unsigned minutes, double seconds) {
  // The magnitude is summed first and the sign applied last, so -10 degrees 30 minutes gives -10.5
  // and not -9.5. Casting before negating avoids overflow on the smallest int.
  double size = (degrees < 0 ? -static_cast<double>(degrees) : degrees) + minutes / 60.0 + seconds / 3600.0;
  return degrees < 0 ? -size : size;
}
}  // namespace

FormatCodecLatLonProperty::FormatCodecLatLonProperty()
    : FormatCodecPropertyInterface(PropertyLatLon), latitude_(0), longitude_(0) {}

FormatCodecLatLonProperty::~FormatCodecLatLonProperty() = default;

FormatCodecPropertyInterface *FormatCodecLatLonProperty::clone() const { return new FormatCodecLatLonProperty(*this); }

void FormatCodecLatLonProperty::setDegreesMinutesSeconds(int latDegrees, unsigned latMinutes, double latSeconds,
                                                         int lonDegrees, unsigned lonMinutes, double lonSeconds) {
  latitude_ = decimalDegrees(latDegrees, latMinutes, latSeconds);
  longitude_ = decimalDegrees(lonDegrees, lonMinutes, lonSeconds);
}

}  // namespace Velim
