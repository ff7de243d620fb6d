// The administrative record of a FAST header: request, acquisition, product and processing fields,
// the image size and the band files; its validation decides which band files are usable.
#pragma once

#include <vector>

#include "FASTBandEntry.h"
#include "FASTHeader.h"

class AdmHeader : public FASTHeader {
 public:
  int validate(const Velim::FileSpecifier &header, FASTBandLocator *locator) override;
  bool parse() override;

  const char *requestId() const { return requestId_; }
  const char *locationFirst() const { return locationFirst_; }
  const char *acquisitionDate() const { return acquisitionDate_; }
  double lookAngle() const { return lookAngle_; }
  const char *locationLast() const { return locationLast_; }
  int productType() const { return productType_; }
  int productSize() const { return productSize_; }
  int typeOfProcessing() const { return typeOfProcessing_; }
  int resampling() const { return resampling_; }
  int pixelsPerLine() const { return pixelsPerLine_; }
  int linesPerBand() const { return linesPerBand_; }
  int linesPerBand2() const { return linesPerBand2_; }
  int recordSize() const { return recordSize_; }
  double pixelSize() const { return pixelSize_; }
  int outputBitsPerPixel() const { return outputBits_; }
  int acquiredBitsPerPixel() const { return acquiredBits_; }
  int bandCount() const { return static_cast<int>(bands_.size()); }
  const FASTBandEntry &band(int index) const { return bands_[index]; }
  int validBandCount() const { return validCount_; }
  const FASTBandEntry &validBand(int index) const { return validBands_[index]; }
  // The sizes of a band file that holds the band: P x L to P x L + min(L - 1, 1024) bytes, with L the
  // first lines-per-band number.
  void expectedBandSizes(long long &smallest, long long &largest) const;
  bool isExpectedBandSize(long long size) const;

 private:
  bool parseFields();
  void dropBands();

  char requestId_[21] = {};
  char locationFirst_[18] = {};
  char acquisitionDate_[9] = {};
  double lookAngle_ = 0;
  char locationLast_[18] = {};
  int productType_ = 0, productSize_ = 0, typeOfProcessing_ = 0, resampling_ = 0;
  int pixelsPerLine_ = 0, linesPerBand_ = 0, linesPerBand2_ = 0, recordSize_ = 0;
  double pixelSize_ = 0;
  int outputBits_ = 0, acquiredBits_ = 0;
  std::vector<FASTBandEntry> bands_;
  int validCount_ = 0;
  std::vector<FASTBandEntry> validBands_;
};
