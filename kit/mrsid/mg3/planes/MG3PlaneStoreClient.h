// A decoder's handle on a plane store: asked for one subblock, it fills that subblock's plane records.
#pragma once

#include <cstdint>

#include "QVStatus.h"
#include "mg3/planes/MG3PlaneDesc.h"

namespace Quovane {

class MG3ImageInfo;

class MG3PlaneStoreClient {
 public:
  explicit MG3PlaneStoreClient(const MG3ImageInfo &info) : info_(info) {}
  virtual ~MG3PlaneStoreClient() = default;
  MG3PlaneStoreClient(const MG3PlaneStoreClient &) = delete;
  MG3PlaneStoreClient &operator=(const MG3PlaneStoreClient &) = delete;

  // Fills records[band x 32 + plane] (bands x 32 records, planes per band being 32) for every stored
  // plane of the subblock; the others are cleared. A subblock without stored planes answers
  // QV_STATUS_SUCCESS with every record empty. The plane bytes are borrowed and stay valid until the
  // client's next call. QV_STATUS_MG3_BAD_REQUEST for a subband or subblock outside the image.
  virtual QVStatusCode readSubblockPlanes(uint8_t subband, uint32_t subblock, MG3PlaneDesc *records) = 0;
  // True when any of the subblocks first..last of the subband has stored planes; false for a subband
  // outside the image or an empty range. This form reads the subblocks' planes and, where a read fails,
  // answers true (the read that follows reports the failure); a client that knows the store's index
  // answers from it.
  virtual bool hasPlanes(uint8_t subband, uint32_t first, uint32_t last);
  // Whether the stored planes changed since the client was made: a file's never do.
  virtual bool isChanged() const { return false; }

  const MG3ImageInfo &getImageInfo() const { return info_; }

 protected:
  // The end (one past the last subblock) of the range first..last clipped to the subband's subblocks;
  // false when nothing of it lies inside the image.
  bool clampRange(uint8_t subband, uint32_t first, uint32_t last, uint32_t &end) const;

  const MG3ImageInfo &info_;
};

}  // namespace Quovane
