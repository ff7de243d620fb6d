// Storage order 5: subband 0, 1, ... 4 x levels one after another, each in raster order of its subblocks.
#pragma once

#include <memory>

#include "mg3/ordering/MG3SubblockIter.h"

namespace Quovane {

class SBCPSubblockIter : public MG3SubblockIter {
 public:
  bool init(const MG3ImageInfo &info) override;
  void reset() override;
  // Whole subbands are stepped over at once, so any count costs at most one step per subband.
  void advance(uint64_t count) override;

 private:
  // From subband s on, the first that has subblocks, at its subblock 0.
  void enterSubband(unsigned s);

  unsigned subbandCount_ = 0;
  std::unique_ptr<uint64_t[]> counts_;  // subblocks per subband
};

}  // namespace Quovane
