// The geometric record of a FAST header: projection, ellipsoid, datum, USGS parameters and zone, the
// four corners and the centre, and the scene angles.
#pragma once

#include "FASTHeader.h"

// Angles are in decimal degrees, negative for west and south; easting and northing are kept as the
// header gives them.
struct FASTGeoPoint {
  double longitude = 0, latitude = 0, easting = 0, northing = 0;
};

class GeoHeader : public FASTHeader {
 public:
  // One past the last index of the projection table in GeoHeader.cpp; a change to the table must
  // change this too.
  static constexpr int kUnknownProjection = 30;
  static constexpr int kParams = 15;
  // The first four values follow the order in which parse() reads the corners, and kPoints is the
  // size of points_.
  enum Corner { UpperLeft = 0, UpperRight, LowerRight, LowerLeft, Center, kPoints };

  bool parse() override;

  int mapProjection() const { return projection_; }
  const char *ellipsoid() const { return ellipsoid_; }
  const char *datum() const { return datum_; }
  // The parameter stays text, without its trailing blanks. The index is not checked and must be 0
  // to 14.
  const char *usgsParam(int index) const { return params_[index]; }
  int zone() const { return zone_; }
  const FASTGeoPoint &point(int corner) const { return points_[corner]; }
  int centerPixel() const { return centerPixel_; }
  int centerLine() const { return centerLine_; }
  int offset() const { return offset_; }
  double orientation() const { return orientation_; }
  double sunElevation() const { return sunElevation_; }
  double sunAzimuth() const { return sunAzimuth_; }

 private:
  bool parsePoint(int labelColumn, const char *label, int fieldColumn, FASTGeoPoint &point);
  double angle(int column, int degreeWidth, char negative) const;

  int projection_ = kUnknownProjection;
  // Each text array is one byte longer than its field (18, 6 and 24 columns) to hold the
  // terminator.
  char ellipsoid_[19] = {};
  char datum_[7] = {};
  char params_[kParams][25] = {};
  int zone_ = 0;
  FASTGeoPoint points_[kPoints];
  int centerPixel_ = 0, centerLine_ = 0, offset_ = 0;
  double orientation_ = 0, sunElevation_ = 0, sunAzimuth_ = 0;
};
