// A property holding several correlations of one frame (identifier 8), each kept as a copy.
#pragma once

#include "velimcore/FormatCodecCorrelation.h"
#include "velimcore/FormatCodecPropertyList.h"

namespace Velim {

class VELIM_API FormatCodecCorrelationSet : public FormatCodecPropertyInterface {
 public:
  FormatCodecCorrelationSet();
  ~FormatCodecCorrelationSet() override;
  FormatCodecPropertyInterface *clone() const override;

  // Stores a copy of the correlation.
  bool appendProperty(const FormatCodecCorrelation &correlation) { return members_.append(correlation); }
  int numCorrelations() const { return members_.size(); }
  // Borrowed; null outside 0 .. numCorrelations() - 1.
  const FormatCodecCorrelation *getCorrelation(int index) const;

 private:
  FormatCodecPropertyList members_;
};

}  // namespace Velim
