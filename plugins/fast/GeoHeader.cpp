/*
 * Parses the record in column order, testing the label before the values it introduces. The first
 * label that does not match ends the parse with false, and the members filled up to then keep
 * their new values. Corners and centre share one point layout, read by parsePoint, which leaves
 * the signed angles to angle().
 */
#include "GeoHeader.h"

#include "FASTText.h"

namespace {

// The position in this table is the number that mapProjection() answers, for example 26 for UTM,
// so the order matters. Its 30 entries must agree with kUnknownProjection, which is passed as the
// table's length.
const char *const kProjections[] = {"AKC",  "AEA",  "AZIM", "EQC",  "EQUI", "GVNP", "GNOM", "HAMM", "IGH", "IM",
                                    "LAEA", "LCC",  "MERC", "MCYL", "MOLL", "OEA",  "OM",   "ORTH", "PS",  "PC",
                                    "ROBN", "SINU", "SOM",  "STPL", "STRG", "TM",   "UTM",  "VDGR", "WIV", "WVII"};
// The spacing is uneven, hence a table. Neighbours are at least 25 columns apart, so the 24-column
// fields do not overlap.
const int kParamColumns[GeoHeader::kParams] = {109, 134, 160, 185, 210, 240, 265, 290,
                                               320, 345, 370, 400, 425, 450, 480};

}  // namespace

// Degrees, two columns of minutes, seven of seconds and the hemisphere letter follow each other
// without gaps: "1223000.0000W" with degreeWidth 3 gives 122 + 30/60, negated to -122.5.
double GeoHeader::angle(int column, int degreeWidth, char negative) const {
  const double degrees = fieldReal(record_, column, degreeWidth);
  const double minutes = fieldReal(record_, column + degreeWidth, 2);
  const double seconds = fieldReal(record_, column + degreeWidth + 2, 7);
  const double value = degrees + minutes / 60 + seconds / 3600;
  return record_[column + degreeWidth + 9] == negative ? -value : value;
}

// The two columns differ only for the centre, whose label is four characters longer than a
// corner's; passing 884 instead of 880 makes the same offsets fit.
bool GeoHeader::parsePoint(int labelColumn, const char *label, int fieldColumn, FASTGeoPoint &point) {
  if (!labelMatches(record_, labelColumn, label)) return false;
  point.longitude = angle(fieldColumn + 5, 3, 'W');
  point.latitude = angle(fieldColumn + 19, 2, 'S');
  point.easting = fieldReal(record_, fieldColumn + 32, 13);
  point.northing = fieldReal(record_, fieldColumn + 46, 13);
  return true;
}

bool GeoHeader::parse() {
  const char *r = record_;
  char field[7];
  if (!labelMatches(r, 0, "GEOMETRIC DATA") || !labelMatches(r, 14, " MAP PROJECTION =")) return false;
  extractField(field, r, 31, 4, true);
  const int index = codeIndex(field, kProjections, kUnknownProjection);
  // An unlisted code does not fail the parse.
  projection_ = index < 0 ? kUnknownProjection : index;
  if (!labelMatches(r, 35, " ELLIPSOID =")) return false;
  extractField(ellipsoid_, r, 47, 18, true);
  if (!labelMatches(r, 65, " DATUM =")) return false;
  extractField(datum_, r, 73, 6, true);
  for (int i = 0; i < kParams; ++i) extractField(params_[i], r, kParamColumns[i], 24, true);
  if (!labelMatches(r, 505, "USGS MAP ZONE =")) return false;
  zone_ = fieldInt(r, 520, 6);
  const char *cornerLabels[4] = {"UL =", "UR =", "LR =", "LL ="};
  for (int i = 0; i < 4; ++i) {
    // The points start at columns 560, 640, 720 and 800; the labels must stay in the order of the
    // Corner values, because i also picks the slot in points_.
    if (!parsePoint(560 + 80 * i, cornerLabels[i], 560 + 80 * i, points_[i])) return false;
  }
  if (!parsePoint(880, "CENTER =", 884, points_[Center])) return false;
  centerPixel_ = fieldInt(r, 944, 5);
  centerLine_ = fieldInt(r, 950, 5);
  if (!labelMatches(r, 960, "OFFSET =")) return false;
  offset_ = fieldInt(r, 968, 6);
  if (!labelMatches(r, 974, " ORIENTATION ANGLE =")) return false;
  orientation_ = fieldReal(r, 994, 6);
  if (!labelMatches(r, 1040, "SUN ELEVATION ANGLE =")) return false;
  sunElevation_ = fieldReal(r, 1061, 4);
  if (!labelMatches(r, 1065, " SUN AZIMUTH ANGLE =")) return false;
  sunAzimuth_ = fieldReal(r, 1085, 5);
  return true;
}
