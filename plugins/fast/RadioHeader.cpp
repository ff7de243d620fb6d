#include "RadioHeader.h"

#include <cstdlib>

#include "FASTText.h"

bool RadioHeader::parse() {
  const bool biasFirst = labelMatches(record_, 0, "BIASES AND GAINS IN ASCENDING BAND NUMBER ORDER   ");
  if (!biasFirst && !labelMatches(record_, 0, "GAINS AND BIASES IN ASCENDING BAND NUMBER ORDER   "))
    return false;
  char field[25];
  for (int k = 0; k < kEntries; ++k) {
    extractField(field, record_, 80 + 80 * k, 24, true);
    const double first = std::atof(field);
    extractField(field, record_, 105 + 80 * k, 24, true);
    const double second = std::atof(field);
    bias_[k] = biasFirst ? first : second;
    gain_[k] = biasFirst ? second : first;
  }
  return true;
}
