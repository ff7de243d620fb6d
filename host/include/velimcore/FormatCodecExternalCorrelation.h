// A correlation the host supplies for a file from outside it. Invalid until its source has been
// given the image size and applied.
#pragma once

#include "velimcore/ExternalCorrelationSource.h"
#include "velimcore/FormatCodecCorrelation.h"

namespace Velim {

class VELIM_API FormatCodecExternalCorrelation : public FormatCodecCorrelation {
 public:
  FormatCodecExternalCorrelation();
  FormatCodecExternalCorrelation(const FormatCodecExternalCorrelation &other);
  FormatCodecExternalCorrelation &operator=(const FormatCodecExternalCorrelation &other);
  ~FormatCodecExternalCorrelation() override;
  FormatCodecPropertyInterface *clone() const override;

  ExternalCorrelationSource &getSource() { return source_; }
  const ExternalCorrelationSource &getSource() const { return source_; }

 private:
  ExternalCorrelationSource source_;
};

}  // namespace Velim
