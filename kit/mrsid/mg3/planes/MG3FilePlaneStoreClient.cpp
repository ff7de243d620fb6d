/*
 * Bounds each request by the image's subbands and subblocks, then passes it to the borrowed store
 * together with this client's own reader, through which the store does its reading.
 */
#include "mg3/planes/MG3FilePlaneStoreClient.h"

#include "mg3/container/MG3ImageInfo.h"

namespace Quovane {

MG3FilePlaneStoreClient::MG3FilePlaneStoreClient(MG3FilePlaneStore *store, MG3PlaneReader *reader)
    : MG3PlaneStoreClient(store->getImageInfo()), store_(store), reader_(reader) {}

QVStatusCode MG3FilePlaneStoreClient::readSubblockPlanes(uint8_t subband, uint32_t subblock, MG3PlaneDesc *records) {
  if (subband >= info_.getSubbandCount()) return QV_STATUS_MG3_BAD_REQUEST;
  const MG3LevelEntry &e = info_.entry(subband);
  // The product is taken in 64 bits, so a large grid cannot wrap and admit a subblock outside it.
  if (subblock >= uint64_t(e.rows) * e.columns) return QV_STATUS_MG3_BAD_REQUEST;
  return store_->readSubblockPlanes(MG3PlaneID(subband, subblock, 0, 0), *reader_, records);
}

bool MG3FilePlaneStoreClient::hasPlanes(uint8_t subband, uint32_t first, uint32_t last) {
  uint32_t end = 0;
  if (!clampRange(subband, first, last, end)) return false;
  for (uint32_t k = first; k < end; ++k)
    if (store_->hasEntry(subband, k)) return true;
  return false;
}

}  // namespace Quovane
