// Test-only lossless MG3 images at any number of levels: pixels of every band through the forward
// wavelet (and the forward colour transform that transform codes 10 and 13 ask for) into the image
// writer, and what a decoder must deliver at each level. Standard C++ only.
#pragma once

#include <vector>

#include "MG3Coefficients.h"
#include "MG3ForwardWavelet.h"
#include "MG3ImageWriter.h"

namespace mg3test {

struct LosslessImage {
  // Geometry, levels, sample type and range, colour space and transform code; bands is set from pixels.
  ImageHeader header;
  PlanesetFormat planeset;
  Residuals residuals = Residuals::kZero;
  std::vector<Plane> pixels;  // one plane per band, header.width x header.height
  // How each band of each subblock is stored; unset, everything is MQ-coded through plane 31.
  std::function<PlaneChoice(uint8_t subband, uint32_t subblock, uint16_t band)> choice;
  std::optional<PropertiesRecord> record;
  std::optional<Bytes> classical;
};

// Every band's subbands as the analysis gives them, before any colour transform.
Coefficients analyseImage(const LosslessImage &image);
// The writer's content: those coefficients, colour-transformed when the transform code is 10 or 13.
MG3ImageContent losslessContent(const LosslessImage &image);
// descriptorBytes as writeMG3File's.
Bytes writeLosslessFile(const LosslessImage &image, std::vector<size_t> *descriptorBytes = nullptr);
// Band b at decodeLevel as the decoder must give it before clamping: the source at 0, the low band the
// writer made at a reduced level, subband 0 at the image's level count, the synthesis above 1.
Plane expectedAtLevel(const LosslessImage &image, const Coefficients &analysed, uint16_t band, int decodeLevel);

}  // namespace mg3test
