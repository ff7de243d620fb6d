// The property set of a FAST band, and the builder that fills it from the header in its fixed order.
#pragma once

#include "velimcore/FileSpecifier.h"
#include "velimcore/FormatCodecPropertySetIterator.h"

class FASTDataSet;

class FASTPropertySetIterator : public Velim::FormatCodecPropertySetIterator {
 public:
  ~FASTPropertySetIterator() override;
};

// A new set for a valid band, owned by the caller; null for no data set or an index out of range. Memory
// that runs out, a property that the set cannot store included, throws std::bad_alloc.
FASTPropertySetIterator *buildFASTPropertySet(const Velim::FileSpecifier &bandFile, const FASTDataSet *dataSet,
                                              int bandIndex);
