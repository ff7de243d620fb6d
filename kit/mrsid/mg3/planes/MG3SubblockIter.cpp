/*
 * Maps an order code to a new subblock iterator owned by the caller; null means an unknown code or
 * no memory, and the two look alike.
 */
#include "mg3/planes/MG3SubblockIter.h"

#include <new>

#include "mg3/container/MG3PlanesetPacket.h"
#include "mg3/planes/PipeSubblockIter.h"
#include "mg3/planes/SBCPSubblockIter.h"

namespace Quovane {

MG3SubblockIter *makeSubblockIter(int32_t orderCode) {
  switch (orderCode) {
    case MG3PlanesetPacket::kPipeOrder:
      return new (std::nothrow) PipeSubblockIter;
    case MG3PlanesetPacket::kBandMajorOrder:
      return new (std::nothrow) SBCPSubblockIter;
    default:
      return nullptr;
  }
}

}  // namespace Quovane
