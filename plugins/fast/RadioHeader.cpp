/*
 * Reads eight pairs of numbers, one pair every 80 columns; the label at the start tells whether
 * bias or gain comes first.
 */
#include "RadioHeader.h"

#include "FASTText.h"

bool RadioHeader::parse() {
  const bool biasFirst = labelMatches(record_, 0, "BIASES AND GAINS IN ASCENDING BAND NUMBER ORDER   ");
  if (!biasFirst && !labelMatches(record_, 0, "GAINS AND BIASES IN ASCENDING BAND NUMBER ORDER   ")) return false;
  for (int k = 0; k < kEntries; ++k) {
    // Entry 2 has its numbers at columns 240 and 265.
    const double first = fieldReal(record_, 80 + 80 * k, 24);
    const double second = fieldReal(record_, 105 + 80 * k, 24);
    bias_[k] = biasFirst ? first : second;
    gain_[k] = biasFirst ? second : first;
  }
  return true;
}
