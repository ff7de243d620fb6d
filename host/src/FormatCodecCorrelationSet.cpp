/*
 * A property that groups correlations and is cloned through its copy constructor.
 */
#include "velimcore/FormatCodecCorrelationSet.h"

namespace Velim {

FormatCodecCorrelationSet::FormatCodecCorrelationSet() : FormatCodecPropertyInterface(PropertyCorrelationSet) {
  setIdentifier(PropertyIdCorrelationSet);
}

FormatCodecCorrelationSet::~FormatCodecCorrelationSet() = default;

FormatCodecPropertyInterface *FormatCodecCorrelationSet::clone() const { return new FormatCodecCorrelationSet(*this); }

const FormatCodecCorrelation *FormatCodecCorrelationSet::getCorrelation(int index) const {
  // The cast is unchecked, so members_ must hold nothing but correlations; a null pointer stays
  // null.
  return static_cast<const FormatCodecCorrelation *>(members_.at(index));
}

}  // namespace Velim
