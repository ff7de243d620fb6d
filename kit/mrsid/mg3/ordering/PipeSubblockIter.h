// Storage order 1: the subblocks in pipe order, walked by a running position.
#pragma once

#include <memory>

#include "mg3/ordering/MG3SubblockIter.h"
#include "mg3/ordering/OrderingPipe.h"

namespace Quovane {

class PipeSubblockIter : public MG3SubblockIter {
 public:
  bool init(const MG3ImageInfo &info) override;
  void reset() override;
  void advance(uint64_t count) override;

 private:
  void locate();

  std::unique_ptr<OrderingPipe> ordering_;
  uint64_t position_ = 0;
};

}  // namespace Quovane
