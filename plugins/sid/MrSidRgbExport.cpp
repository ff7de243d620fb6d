/*
 * Narrows samples by truncation, one band of a row at a time.
 */
#include "MrSidRgbExport.h"

void exportRgbHighBytes(const Quovane::QVIRasterBuffer &buffer, uint8_t *destination, size_t rowBytes) {
  const uint32_t columns = buffer.getNumCols(), rows = buffer.getNumRows();
  for (uint32_t r = 0; r < rows; ++r) {
    uint8_t *row = destination + size_t(r) * rowBytes;
    for (uint16_t b = 0; b < 3; ++b) {
      const auto *samples = static_cast<const uint16_t *>(buffer.getWindowSamplePtr(0, r, b));
      // Needs a band's samples side by side; 0x12FF gives 0x12, and column 2 of band 1 lands at
      // byte 9.
      for (uint32_t c = 0; c < columns; ++c) row[size_t(c) * 4 + b] = static_cast<uint8_t>(samples[c] >> 8);
    }
  }
}
