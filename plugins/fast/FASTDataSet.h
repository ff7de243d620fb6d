// A FAST product's header read, parsed and validated in one piece: the three records, the usable
// band files and the status that decides whether the product opens.
#pragma once

#include "AdmHeader.h"
#include "GeoHeader.h"
#include "RadioHeader.h"
#include "velimcore/Point3d.h"
#include "velimcore/Vector2d.h"

class FASTDataSet {
 public:
  // Status values: every band file found has the expected size (and one was found); none has;
  // header missing, unreadable or invalid, or no bands; some have and some have not.
  enum Status { Valid = 0, NoValidBand = 1, BadHeader = 2, SomeBandsInvalid = 3 };
  static constexpr int kMaxHeaderBytes = 5000;

  // The band files are looked up through `locator`, borrowed while the data set is built.
  FASTDataSet(FASTBandLocator *locator, const Velim::FileSpecifier &header, int bandKind);
  virtual ~FASTDataSet();

  int getStatus() const { return status_; }
  const Velim::FileSpecifier &header() const { return header_; }
  int bandKind() const { return bandKind_; }
  const AdmHeader &adm() const { return adm_; }
  const RadioHeader &radio() const { return radio_; }
  const GeoHeader &geo() const { return geo_; }

  int validBandCount() const { return adm_.validBandCount(); }
  const FASTBandEntry &validBand(int index) const { return adm_.validBand(index); }
  char bandCharacter(int validIndex) const { return adm_.validBand(validIndex).band; }
  // Rows are the second lines-per-band number, columns the pixels per line.
  void getSize(int &rows, int &columns) const;
  Velim::Vector2d resolution() const;
  static constexpr int resolutionUnits() { return 4; }
  // The lower-left corner's easting and northing.
  Velim::Point3d insertionPoint() const;
  static constexpr double rotation() { return 0; }
  static Velim::Vector2d scale() { return Velim::Vector2d(1.0, 1.0); }
  // The radiometric entry of a valid band; false when the band has none.
  bool getBiasGain(int validIndex, double &bias, double &gain) const;

 private:
  bool readHeader();

  Velim::FileSpecifier header_;
  int bandKind_;
  AdmHeader adm_;
  RadioHeader radio_;
  GeoHeader geo_;
  bool parsed_;
  int status_;
};
