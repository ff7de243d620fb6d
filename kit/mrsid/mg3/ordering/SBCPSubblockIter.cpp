/*
 * Keeps a subblock count per subband, and moves by using up those counts, with the base class
 * holding the current place.
 */
#include "mg3/ordering/SBCPSubblockIter.h"

#include "mg3/container/MG3ImageInfo.h"

namespace Quovane {

bool SBCPSubblockIter::init(const MG3ImageInfo &info) {
  subbandCount_ = info.getSubbandCount();
  counts_.reset(new uint64_t[subbandCount_]);
  for (unsigned s = 0; s < subbandCount_; ++s) counts_[s] = uint64_t(info.entry(s).rows) * info.entry(s).columns;
  reset();
  return true;
}

void SBCPSubblockIter::enterSubband(unsigned s) {
  while (s < subbandCount_ && counts_[s] == 0) ++s;
  if (s < subbandCount_)
    setCurrent(static_cast<uint8_t>(s), 0);
  else
    setEnded();
}

void SBCPSubblockIter::reset() { enterSubband(0); }

void SBCPSubblockIter::advance(uint64_t count) {
  while (!ended()) {
    const unsigned s = getSubband();
    const uint64_t left = counts_[s] - getSubblock();
    // With counts 6, 0, 4, advancing 3 from subblock 4 of subband 0 uses 2, passes the empty
    // subband and stops at subblock 1 of subband 2.
    if (count < left) {
      setCurrent(static_cast<uint8_t>(s), static_cast<uint32_t>(getSubblock() + count));
      return;
    }
    count -= left;
    enterSubband(s + 1);
  }
}

}  // namespace Quovane
