// A geo-correlation of a DOQ image (primary or secondary datum) with its own coordinate-system
// description text.
#pragma once

#include "DoqProperty.h"
#include "velimcore/FormatCodecCorrelation.h"

class DoqCorrelation : public DoqPropertyOf<DoqCorrelation, Velim::FormatCodecCorrelation> {
 public:
  explicit DoqCorrelation(const DoqLabel &label);

  // Placement of an image of `rows` x `columns` pixels whose upper-left corner is (x, y), with square
  // pixels of `resolution`; units 4 (metres) for the units text "METERS", else 0. The image size is the
  // frame's.
  void place(double x, double y, int rows, int columns, double resolution, const Velim::StringBuffer &units);
  // Sets the description from the datum text, the coordinate-system text and the zone.
  void describe(const Velim::StringBuffer &datum, const Velim::StringBuffer &system, int zone);

  bool hasCoordinateSystemDescription() const override { return hasDescription_; }
  bool getCoordinateSystemDescription(Velim::StringBuffer &out) const override;

  // The host's datum number for a datum text (case ignored): NAD27 1, NAD83 2, WGS72 3, WGS84 4,
  // "Old Hawaii Datum" 5, "Puerto Rico Datum" 6, anything else 0.
  static int datumCode(const Velim::StringBuffer &datum);

 private:
  Velim::StringBuffer description_;
  bool hasDescription_ = false;
};
