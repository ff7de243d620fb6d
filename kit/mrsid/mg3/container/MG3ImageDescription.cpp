/*
 * Answers questions about an image by translating the Header packet's stored codes and, where
 * there is one, the properties record on demand; nothing is cached, so later changes to either
 * borrowed object show in the answers.
 */
#include "mg3/container/MG3ImageDescription.h"

#include <cmath>

#include "mg3/container/MG3SampleType.h"

namespace Quovane {

MG3ImageDescription::MG3ImageDescription(const MG3ImageInfo &info, const MG3ImageProperties *record)
    : info_(info), record_(record) {}

QVIColorSpace MG3ImageDescription::getColorSpace() const { return mg3ColorSpaceToQVI(info_.getColorSpace()); }

QVISampleType MG3ImageDescription::getSampleType() const { return mg3SampleTypeToQVI(info_.getSampleType()); }

QVIPixel MG3ImageDescription::getPixel() const { return QVIPixel(getColorSpace(), info_.getBands(), getSampleType()); }

const QVIPixel *MG3ImageDescription::getBackgroundPixel() const {
  return record_ ? record_->getBackgroundPixel() : nullptr;
}

const QVIPixel *MG3ImageDescription::getNoDataPixel() const { return record_ ? record_->getNoDataPixel() : nullptr; }

bool MG3ImageDescription::placeGeoCoord(QVIGeoCoord &geo) const {
  if (!record_ || !record_->isGeoPresent()) return false;
  // The y resolution loses its sign before it is negated, so a stored 2.5 and a stored -2.5 both
  // end as -2.5; plain negation would turn the second upward.
  geo.set(record_->getGeo(MG3ImageProperties::X_ORIGIN), record_->getGeo(MG3ImageProperties::Y_ORIGIN),
          record_->getGeo(MG3ImageProperties::X_RESOLUTION),
          -std::fabs(record_->getGeo(MG3ImageProperties::Y_RESOLUTION)), 0.0, 0.0);
  return true;
}

}  // namespace Quovane
