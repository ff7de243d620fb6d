// One worker's buffers for decoding subblocks into a rectangle of a subband: the plane records of a
// subblock, the bit-plane decoder with its flags, the buffer in which a subblock that crosses the
// rectangle's edge is decoded whole, and the band pointers. Reused from subblock to subblock by one thread
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "QVStatus.h"
#include "mg3/coding/SubblockDecode.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3Rect.h"
#include "mg3/planes/MG3PlaneDesc.h"

namespace Quovane {

class SubblockScratch {
 public:
  SubblockScratch() = default;
  SubblockScratch(const SubblockScratch &) = delete;
  SubblockScratch &operator=(const SubblockScratch &) = delete;

  // Decodes subblock `index` of `subband` from its records (bands x 32) into out[band], the buffers of
  // `rect` with rows as wide as it: the subblock's part inside the rectangle, in place when the whole
  // subblock lies inside. A subblock without present planes gives zeros without running the decoder;
  // decoded tells whether it ran. A subblock outside the rectangle writes nothing.
  // QV_STATUS_MG3_OUT_OF_MEMORY when a buffer cannot be had, and the bit-plane decoder's statuses.
  QVStatusCode decode(const MG3ImageInfo &info, uint8_t subband, uint32_t index, const MG3Rect &rect,
                      const MG3PlaneDesc *records, int32_t *const *out, bool &decoded);
  // Records for a subblock of `bands` bands (bands x 32), as the caller left them: empty the first time,
  // and again when every caller clears what it set. Null when out of memory.
  MG3PlaneDesc *records(uint16_t bands);

 private:
  bool reserve(uint16_t bands, size_t values);

  std::unique_ptr<MG3PlaneDesc[]> records_;
  size_t recordCapacity_ = 0;
  SubblockDecode decoder_;
  std::unique_ptr<int32_t *[]> outputs_;
  uint16_t outputCapacity_ = 0;
  std::unique_ptr<int32_t[]> temporary_;
  size_t temporaryCapacity_ = 0;
};

}  // namespace Quovane
