// A property holding one x/y pair of reals.
#pragma once

#include "velimcore/FormatCodecPropertyInterface.h"

namespace Velim {

class VELIM_API FormatCodecPointProperty : public FormatCodecPropertyInterface {
 public:
  FormatCodecPointProperty(double x, double y);
  ~FormatCodecPointProperty() override;
  FormatCodecPropertyInterface *clone() const override;

  double getX() const { return x_; }
  double getY() const { return y_; }
  void setPoint(double x, double y) {
    x_ = x;
    y_ = y;
  }

 private:
  double x_, y_;
};

}  // namespace Velim
