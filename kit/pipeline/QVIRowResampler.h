// Computes one output row of one band from one, two or four source rows of one sample type, by nearest
// neighbour, bilinear or bicubic interpolation. Positions advance by repeated float addition and are
// truncated toward zero; source indices are clamped to the row segment.
#pragma once

#include "QVISampleType.h"

#include <cstdint>

namespace Quovane {

class QVIRowResampler {
 public:
  virtual ~QVIRowResampler() = default;
  // For the sample types 1 to 8; null for any other type or when it cannot be allocated.
  static QVIRowResampler *create(QVISampleType dataType);

  // Each writes count samples to dst from the segment of n samples and returns the position after
  // the last sample. The weight is the vertical position between the rows.
  virtual float resampleNearest(float weight, uint32_t count, void *dst, float xStart, float xStep, uint32_t n,
                                const void *src) = 0;
  virtual float resampleBilinear(float weight, uint32_t count, void *dst, float xStart, float xStep, uint32_t n,
                                 const void *row0, const void *row1) = 0;
  virtual float resampleBicubic(float weight, uint32_t count, void *dst, float xStart, float xStep, uint32_t n,
                                const void *rowM1, const void *row0, const void *row1, const void *row2) = 0;
};

}  // namespace Quovane
