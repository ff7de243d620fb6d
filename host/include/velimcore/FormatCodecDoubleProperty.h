// A real property with its limits.
#pragma once

#include "velimcore/FormatCodecPropertyInterface.h"

namespace Velim {

// Pairs a changeable real value with two limits that have no setters, so a new range calls for a
// new object.
class VELIM_API FormatCodecDoubleProperty : public FormatCodecPropertyInterface {
 public:
  FormatCodecDoubleProperty(double value, double minimum, double maximum);
  ~FormatCodecDoubleProperty() override;
  FormatCodecPropertyInterface *clone() const override;

  double getValue() const { return value_; }
  // Takes the value as given; the limits are not consulted here.
  void setValue(double value) { value_ = value; }
  double getMinimum() const { return minimum_; }
  double getMaximum() const { return maximum_; }

 private:
  double value_, minimum_, maximum_;
};

}  // namespace Velim
