// Sample MrSID files of our own writers, for the host tool, the end-to-end tests and the sample maker:
// a smooth pattern with some texture per band, as generation-2 files (8-bit, which the writer codes
// exactly at full size) and as lossless generation-3 images. Standard C++ only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MG3LosslessImage.h"

namespace sidsamples {

using Bytes = std::vector<uint8_t>;

// Writes the bytes as the file at path; false when that fails.
bool writeFile(const std::string &path, const Bytes &bytes);

// Band `band` of the pattern, row by row, within 0 to maximum.
std::vector<int32_t> pattern(uint32_t width, uint32_t height, uint16_t band, int32_t maximum);

struct MG2Sample {
  uint32_t width = 64;
  uint32_t height = 48;
  uint16_t bands = 1;  // 1 grey, 3 RGB
  uint32_t levels = 2;
  // IMAGE::DATA_TYPE in the metadata when not 0 (1 float32, 2 uint16).
  uint32_t dataType = 0;
};
Bytes writeMG2Sample(const MG2Sample &sample);

// A classical metadata block that places the image at (x, y) with square pixels of `resolution` and
// names its projected coordinate system by an EPSG code (WGS 84 datum, metre units), from which the kit
// makes a WKT text through GDAL.
Bytes epsgPlacementBlock(uint16_t code, double x, double y, double resolution);

// The pattern as a lossless image: grey, or RGB with colour transform 10; 8- or 16-bit samples.
mg3test::LosslessImage mg3Sample(uint32_t width, uint32_t height, uint16_t bands, uint8_t precision, uint8_t levels);

// A mosaic of both generations: a 16 x 12 grey generation-3 tile placed at x 16, and image 1, a 16 x 12
// grey generation-2 file in an MG2Image packet, which has no placement of its own.
Bytes mixedMosaicSample();

}  // namespace sidsamples
