// A text property. The maximum is the longest text in bytes, terminator included, that a user may
// enter; the value itself is kept whole.
#pragma once

#include "velimcore/FormatCodecPropertyInterface.h"

namespace Velim {

class VELIM_API FormatCodecStringProperty : public FormatCodecPropertyInterface {
 public:
  FormatCodecStringProperty(const StringBuffer &value, int maximum);
  ~FormatCodecStringProperty() override;
  FormatCodecPropertyInterface *clone() const override;

  const StringBuffer &getValue() const { return value_; }
  void setValue(const StringBuffer &value) { value_ = value; }
  int getMaximum() const { return maximum_; }

 private:
  StringBuffer value_;
  int maximum_;
};

}  // namespace Velim
