#include "MrSidPropertySetIterator.h"

#include "MrSidCorrelation.h"
#include "MrSidSampleFormat.h"

MrSidPropertySetIterator::MrSidPropertySetIterator(Quovane::QVIImage *reader) {
  // The set stores copies, so the originals live on the stack only.
  const MrSidCorrelation correlation(reader);
  if (correlation.isValid()) appendProperty(correlation);
  if (hasSampleFormat(*reader)) appendProperty(MrSidSampleFormat(0));
}

MrSidPropertySetIterator::~MrSidPropertySetIterator() = default;

bool MrSidPropertySetIterator::hasSampleFormat(Quovane::QVIImage &reader) {
  return reader.getColorSpace() == Quovane::QVI_COLORSPACE_GRAYSCALE &&
         reader.getDataType() == Quovane::QVI_SAMPLE_UINT16;
}
