// An integer property with its limits.
#pragma once

#include "velimcore/FormatCodecPropertyInterface.h"

namespace Velim {

// Works as a whole-number value that can be replaced while its two limits have no setters.
class VELIM_API FormatCodecIntProperty : public FormatCodecPropertyInterface {
 public:
  FormatCodecIntProperty(int value, int minimum, int maximum);
  ~FormatCodecIntProperty() override;
  FormatCodecPropertyInterface *clone() const override;

  int getValue() const { return value_; }
  // No clamping: with limits 0 and 10, setValue(12) makes getValue() answer 12.
  void setValue(int value) { value_ = value; }
  int getMinimum() const { return minimum_; }
  int getMaximum() const { return maximum_; }

 private:
  int value_, minimum_, maximum_;
};

}  // namespace Velim
