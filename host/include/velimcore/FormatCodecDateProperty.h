// A date property (year, month, day), or a version of two integers (major, minor; day 0).
#pragma once

#include "velimcore/FormatCodecPropertyInterface.h"

namespace Velim {

class VELIM_API FormatCodecDateProperty : public FormatCodecPropertyInterface {
 public:
  FormatCodecDateProperty(int year, int month, int day);
  // The version form: isVersion() answers true, getYear() the major and getMonth() the minor number.
  FormatCodecDateProperty(int major, int minor);
  ~FormatCodecDateProperty() override;
  FormatCodecPropertyInterface *clone() const override;

  int getYear() const { return year_; }
  int getMonth() const { return month_; }
  int getDay() const { return day_; }
  bool isVersion() const { return version_; }

 private:
  int year_, month_, day_;
  bool version_;
};

}  // namespace Velim
