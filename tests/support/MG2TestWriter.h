// Test-only writer of generation-2 MrSID files: grey, RGB and CMYK images at any number of levels,
// coded from known pixels (forward 9/7 lifting, the quantiser, a Huffman code per band block), or
// from given integer coefficients per subband; with a regular grid of blocks and code blocks, an
// optional classical metadata block and crop record. Standard C++ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace MG2Test {

// The integer coefficients of one subband, per band, with the band's quantisation factor.
struct MG2SubbandData {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::vector<int32_t>> bands;
  std::vector<float> quantFactors;
  uint8_t ditherColumn = 0;
  uint8_t ditherRow = 0;
  // Writes a table offset of 0: the subband has no data.
  bool omitted = false;
};

struct MG2Layout {
  // Blocks of a subband, in subband samples; 0 takes the whole subband.
  uint32_t blockWidth = 0;
  uint32_t blockHeight = 0;
  uint32_t codeBlockWidth = 16;
  uint32_t codeBlockHeight = 16;
  // A classical metadata block (see ClassicalBlockWriter), written after FF D1 at the end; none when
  // empty.
  std::vector<uint8_t> metadata;
  // left, top, right, bottom, crop level; written when hasCrop.
  bool hasCrop = false;
  uint32_t crop[5] = {};
};

struct MG2FileContents {
  uint32_t bands = 1;
  uint32_t levels = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  // 3 x levels + 1 subbands in file order.
  std::vector<MG2SubbandData> subbands;
  MG2Layout layout;
};

// codeBlockBytes, when given, gets the offset of every byte of every code block (its FF A3 marker and
// its coded symbols) in the file, in file order.
std::vector<uint8_t> writeMG2File(const MG2FileContents &contents, std::vector<size_t> *codeBlockBytes = nullptr);

struct MG2EncodeOptions {
  uint32_t levels = 1;
  // The quantisation factor of the detail bands of level k is q0 x 2^k, that of the low band
  // q0 x 2^L: every pixel gets about the same error.
  float q0 = 0.05f;
  // With a 128 x 128 table (row-major), band 0 is coded with subtractive dither at these offsets;
  // without one the caller should store IMAGE::NO_DITHER in the metadata.
  const float *ditherTable = nullptr;
  uint8_t ditherColumn = 0;
  uint8_t ditherRow = 0;
  MG2Layout layout;
};

// Pixels per band, row by row: grey (1 band), R, G, B (3) or C, M, Y, K (4), each 0 to max.
struct MG2SourceImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::vector<double>> planes;
  double max = 255.0;
};

// The subband coefficients the image is coded with.
MG2FileContents encodeImage(const MG2SourceImage &image, const MG2EncodeOptions &options);
std::vector<uint8_t> writeMG2Image(const MG2SourceImage &image, const MG2EncodeOptions &options,
                                   std::vector<size_t> *codeBlockBytes = nullptr);

// A classical metadata block holding IMAGE::NO_DITHER and, when dataType is not 0, IMAGE::DATA_TYPE.
std::vector<uint8_t> mg2Metadata(bool noDither, uint32_t dataType = 0);

}  // namespace MG2Test
