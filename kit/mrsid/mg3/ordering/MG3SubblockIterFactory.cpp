/*
 * Turns a planeset's order code into a newly allocated iterator, which still needs init with the
 * image before it can walk any subblocks.
 */
#include "mg3/ordering/MG3SubblockIterFactory.h"

#include "mg3/container/MG3PlanesetPacket.h"
#include "mg3/ordering/PipeSubblockIter.h"
#include "mg3/ordering/SBCPSubblockIter.h"

namespace Quovane {

MG3SubblockIter *makeSubblockIter(int32_t orderCode) {
  switch (orderCode) {
    case MG3PlanesetPacket::kPipeOrder:
      return new PipeSubblockIter;
    case MG3PlanesetPacket::kBandMajorOrder:
      return new SBCPSubblockIter;
    default:
      return nullptr;
  }
}

}  // namespace Quovane
