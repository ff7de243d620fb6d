// The decode base's copies of decoded coefficients out of its strip cache, row by row.
#include <cstring>
#include <memory>
#include <new>

#include "mg3/decode/DecodeBase.h"

namespace Quovane {

namespace {

// One row pointer per band, filled by getBandRows.
struct BandRows {
  // The array is owned here, but the rows it points to belong to the strip cache, so a row must be
  // copied out before the next one is fetched.
  std::unique_ptr<const int32_t *[]> rows;
  // A failed allocation leaves rows null instead of throwing, so both copies below test it before
  // they call getBandRows.
  explicit BandRows(uint16_t bands) : rows(new (std::nothrow) const int32_t *[bands]) {}
};

}  // namespace

uint16_t DecodeBase::getSubblockSize() const { return info_.getSubblockSize(); }

// Writes one row pixel-interleaved: with 3 bands and a stride of 3, band 1 goes to indexes 1, 4, 7
// and so on. A stride below the band count is refused because pixels would overlap: at stride 2,
// band 2 of the first pixel would land on band 0 of the second.
QVStatusCode DecodeBase::copyBandRow(int32_t *destination, size_t sampleStride, int32_t subband, int32_t row,
                                     int32_t x0, int32_t x1) {
  const uint16_t bands = info_.getBands();
  // Outside the image getBandRows answers no rows, which would leave nothing to copy from.
  if (!destination || subband < 0 || subband >= info_.getSubbandCount() || sampleStride < bands)
    return QV_STATUS_MG3_BAD_REQUEST;
  BandRows band(bands);
  if (!band.rows) return QV_STATUS_MG3_OUT_OF_MEMORY;
  const QVStatusCode status = getBandRows(band.rows.get(), subband, row, x0, x1);
  if (status != QV_STATUS_SUCCESS) return status;
  // Both ends are inclusive, so 10..13 gives 4 columns.
  const size_t columns = size_t(int64_t(x1) - x0 + 1);
  for (uint16_t b = 0; b < bands; ++b) {
    const int32_t *from = band.rows[b];
    int32_t *to = destination + b;
    for (size_t c = 0; c < columns; ++c, to += sampleStride) *to = from[c];
  }
  return QV_STATUS_SUCCESS;
}

// Writes each band to its own plane out[b]. A row that fails ends the copy with its status, and
// the rows before it stay written.
QVStatusCode DecodeBase::copyRect(int32_t *const *out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t subband,
                                  size_t rowStride, size_t columnOffset, size_t rowOffset) {
  const uint16_t bands = info_.getBands();
  if (!out || subband < 0 || subband >= info_.getSubbandCount() || x1 < x0 || y1 < y0) return QV_STATUS_MG3_BAD_REQUEST;
  const size_t columns = size_t(int64_t(x1) - x0 + 1);
  // The first test keeps the unsigned subtraction in the second from wrapping.
  if (rowStride < columnOffset || rowStride - columnOffset < columns) return QV_STATUS_MG3_BAD_REQUEST;
  BandRows band(bands);
  if (!band.rows) return QV_STATUS_MG3_OUT_OF_MEMORY;
  for (int32_t y = y0; y <= y1; ++y) {
    const QVStatusCode status = getBandRows(band.rows.get(), subband, y, x0, x1);
    if (status != QV_STATUS_SUCCESS) return status;
    // With a stride of 100, a column offset of 5 and a row offset of 2, the second row starts at
    // (1 + 2) * 100 + 5 = 305.
    const size_t at = (size_t(y - y0) + rowOffset) * rowStride + columnOffset;
    for (uint16_t b = 0; b < bands; ++b) std::memcpy(out[b] + at, band.rows[b], columns * sizeof(int32_t));
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
