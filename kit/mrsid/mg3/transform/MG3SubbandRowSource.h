// Where a wavelet pipe takes its coefficients from: one row of one subband at a time, every band at
// once, over a column range. The decode base answers from its strip cache; tests answer from arrays.
#pragma once

#include <cstdint>

#include "QVStatus.h"

namespace Quovane {

class MG3SubbandRowSource {
 public:
  virtual ~MG3SubbandRowSource() = default;
  // Points rows[b] at columns x0..x1 of the row for every band b. The rows stay valid until the next call
  // for the same subband. A subband the image does not have sets nothing and answers QV_STATUS_SUCCESS.
  virtual QVStatusCode getBandRows(const int32_t **rows, int32_t subband, int32_t row, int32_t x0, int32_t x1) = 0;
};

}  // namespace Quovane
