#include "mg3/planes/MG3SubblockIter.h"

#include <new>

#include "mg3/planes/PipeSubblockIter.h"
#include "mg3/planes/SBCPSubblockIter.h"

namespace Quovane {

MG3SubblockIter *makeSubblockIter(int32_t orderCode) {
  switch (orderCode) {
    case 1:
      return new (std::nothrow) PipeSubblockIter;
    case 5:
      return new (std::nothrow) SBCPSubblockIter;
    default:
      return nullptr;
  }
}

}  // namespace Quovane
