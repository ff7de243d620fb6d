// Finds the band files a FAST header names. The header records validate their bands through it, so
// that they need not know the codec that does the finding.
#pragma once

#include "velimcore/FileSpecifier.h"

class FASTBandLocator {
 public:
  virtual ~FASTBandLocator() = default;
  // The band file of `bandName`, as written in the header at `header`; false when there is none.
  virtual bool locateBandFile(const Velim::FileSpecifier &bandName, const Velim::FileSpecifier &header,
                              Velim::FileSpecifier &out) = 0;
};
