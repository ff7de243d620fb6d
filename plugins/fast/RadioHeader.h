// The radiometric record of a FAST header: a bias and a gain for each of the first eight bands of
// the band list.
#pragma once

#include "FASTHeader.h"

class RadioHeader : public FASTHeader {
 public:
  static constexpr int kEntries = 8;

  bool parse() override;
  double bias(int entry) const { return bias_[entry]; }
  double gain(int entry) const { return gain_[entry]; }

 private:
  double bias_[kEntries] = {};
  double gain_[kEntries] = {};
};
