#include "mg3/ordering/MG3SubblockIterFactory.h"

#include <new>

#include "mg3/container/MG3PlanesetPacket.h"
#include "mg3/ordering/PipeSubblockIter.h"
#include "mg3/ordering/SBCPSubblockIter.h"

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
