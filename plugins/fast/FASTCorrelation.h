// The geo-correlation of a FAST band: lower-left insertion point, pixel size, image size, EPSG code
// and a coordinate-system description from the host's coordinate-system knowledge.
#pragma once

#include "FASTCustomProperty.h"
#include "velimcore/FormatCodecGeoCorrelation.h"

class FASTDataSet;

class FASTCorrelation : public Velim::FormatCodecGeoCorrelation, public FASTCustomProperty {
 public:
  FASTCorrelation(const FASTDataSet &dataSet, int bandIndex);
  ~FASTCorrelation() override;
  Velim::FormatCodecPropertyInterface *clone() const override;
  bool hasCoordinateSystemDescription() const override;
  bool getCoordinateSystemDescription(Velim::StringBuffer &out) const override;

  // The host's datum number for a datum text (its first five characters, any case), 0 when unknown.
  static int datumCode(const char *datum);
  // The host's system number for a map projection index: 2 UTM, 3 state plane, else 0.
  static int systemCode(int projection);

 private:
  Velim::StringBuffer description_;
};
