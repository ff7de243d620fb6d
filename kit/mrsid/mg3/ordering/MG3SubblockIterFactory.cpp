#include "mg3/ordering/MG3SubblockIterFactory.h"

#include <new>

#include "mg3/container/MG3PlanesetPacket.h"
#include "mg3/ordering/PipeSubblockIter.h"
#include "mg3/ordering/SBCPSubblockIter.h"

namespace Quovane {

QVStatusCode makeSubblockIter(int32_t orderCode, std::unique_ptr<MG3SubblockIter> &out) {
  switch (orderCode) {
    case MG3PlanesetPacket::kPipeOrder:
      out.reset(new (std::nothrow) PipeSubblockIter);
      break;
    case MG3PlanesetPacket::kBandMajorOrder:
      out.reset(new (std::nothrow) SBCPSubblockIter);
      break;
    default:
      out.reset();
      return QV_STATUS_MG3_BAD_REQUEST;
  }
  return out ? QV_STATUS_SUCCESS : QV_STATUS_MG3_OUT_OF_MEMORY;
}

}  // namespace Quovane
