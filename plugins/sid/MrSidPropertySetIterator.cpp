/*
 * Fills the inherited set once, in the constructor, from a reader that must not be null. The frame
 * uses the same static test when asked for the sample format by identifier, so both routes agree.
 */
#include "MrSidPropertySetIterator.h"

#include "MrSidCorrelation.h"
#include "MrSidSampleFormat.h"
#include "PropertyAppend.h"

MrSidPropertySetIterator::MrSidPropertySetIterator(Quovane::QVIImage *reader) {
  // The set stores copies, so the originals live on the stack only.
  const MrSidCorrelation correlation(reader);
  if (correlation.isValid()) PluginFrame::appendProperty(*this, correlation);
  if (hasSampleFormat(*reader)) PluginFrame::appendProperty(*this, MrSidSampleFormat(0));
}

MrSidPropertySetIterator::~MrSidPropertySetIterator() = default;

bool MrSidPropertySetIterator::hasSampleFormat(Quovane::QVIImage &reader) {
  return reader.getColorSpace() == Quovane::QVI_COLORSPACE_GRAYSCALE &&
         reader.getDataType() == Quovane::QVI_SAMPLE_UINT16;
}
