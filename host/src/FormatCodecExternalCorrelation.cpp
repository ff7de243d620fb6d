/*
 * A correlation that contains the source which fills it, with a pointer from the source back to
 * the correlation.
 */
#include "velimcore/FormatCodecExternalCorrelation.h"

namespace Velim {

FormatCodecExternalCorrelation::FormatCodecExternalCorrelation() { source_.owner_ = this; }

FormatCodecExternalCorrelation::FormatCodecExternalCorrelation(const FormatCodecExternalCorrelation &other)
    : FormatCodecCorrelation(other), source_(other.source_) {
  // The source must point at the object that contains it; with the other's address, apply would
  // write into that correlation instead.
  source_.owner_ = this;
}

FormatCodecExternalCorrelation &FormatCodecExternalCorrelation::operator=(const FormatCodecExternalCorrelation &other) {
  FormatCodecCorrelation::operator=(other);
  source_ = other.source_;
  // Set again because the line above assigns the whole source.
  source_.owner_ = this;
  return *this;
}

FormatCodecExternalCorrelation::~FormatCodecExternalCorrelation() = default;

FormatCodecPropertyInterface *FormatCodecExternalCorrelation::clone() const {
  return new FormatCodecExternalCorrelation(*this);
}

}  // namespace Velim
