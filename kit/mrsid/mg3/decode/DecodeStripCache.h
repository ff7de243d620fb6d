// The decode base's cache of coefficients: per subband one strip, a subblock row high, over the column
// range last asked for. A row outside the strip decodes the strip that holds it, and the image's colour
// transform then runs on it, so rows leave the cache in the wavelet domain of the bands' own values.
#pragma once

#include <cstdint>
#include <memory>

#include "QVStatus.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/decode/Strip.h"
#include "mg3/transform/MG3ColorTransform.h"

namespace Quovane {

class DecodeBase;

class DecodeStripCache {
 public:
  // QV_STATUS_MG3_UNSUPPORTED_FORMAT for a colour transform code that three bands cannot be decoded
  // with; QV_STATUS_MG3_OUT_OF_MEMORY when out of memory.
  static QVStatusCode create(const MG3ImageInfo &info, DecodeStripCache *&out);
  DecodeStripCache(const DecodeStripCache &) = delete;
  DecodeStripCache &operator=(const DecodeStripCache &) = delete;

  // Points rows[band] at columns x0..x1 of the row (all inside the subband). A strip whose decoding
  // fails is forgotten.
  QVStatusCode getRows(DecodeBase &base, const int32_t **rows, uint8_t subband, int32_t row, int32_t x0, int32_t x1);

  // Strips decoded so far (each one subblock row of one subband over one column range).
  uint64_t getStripsDecoded() const { return stripsDecoded_; }

 private:
  DecodeStripCache(const MG3ImageInfo &info, MG3ColorTransform *transform);

  const MG3ImageInfo &info_;
  std::unique_ptr<MG3ColorTransform> transform_;
  std::unique_ptr<Strip[]> strips_;
  uint64_t stripsDecoded_ = 0;
};

}  // namespace Quovane
