// Test-only writer of whole MG3 files with real plane data: from each subband's coefficients (per band,
// row by row) it codes every subblock with the bit-plane encoder (MQ or raw planes, whole or truncated
// runs, only the window a crop region needs) and writes the file header, the Header packet and the
// Planeset packet. It also answers what a decoder must give for each subblock. Standard C++ only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "MG3BitPlaneEncoder.h"
#include "MG3PlanesetWriter.h"
#include "MG3TestWriter.h"

namespace mg3test {

struct MG3ImageContent {
  ImageHeader header;  // flag bit 2 follows planeset.planeValues
  PlanesetFormat planeset;
  // coefficients[subband][band]: the subband's coefficients row by row (width x height of the subband).
  std::vector<std::vector<std::vector<int32_t>>> coefficients;
  // How each band of each subblock is stored; unset, everything is MQ-coded through plane 31.
  std::function<PlaneChoice(uint8_t subband, uint32_t subblock, uint16_t band)> choice;
  // Written as a Metadata packet between the Header and the Planeset packet when present.
  std::optional<PropertiesRecord> record;
  // A classical metadata block, written as a Metadata packet of its own before the record when present.
  std::optional<Bytes> classical;
};

// Zero coefficients for every subband and band of the header's geometry.
std::vector<std::vector<std::vector<int32_t>>> zeroCoefficients(const ImageHeader &h);

// The coefficients of one band of one subblock, row by row.
std::vector<int32_t> subblockCoefficients(const MG3ImageContent &content, uint8_t subband, uint32_t subblock,
                                          uint16_t band);
// The coefficients the file codes in a subblock: all of them, or the window a crop region needs.
Window codedWindow(const ImageHeader &h, uint8_t subband, uint32_t subblock);
// What decoding that band of that subblock must give: the coded window's values (with the midpoint offset
// of a truncated run), zeros elsewhere.
std::vector<int32_t> expectedSubblock(const MG3ImageContent &content, uint8_t subband, uint32_t subblock,
                                      uint16_t band);

// The bytes after the planeset's head; the image's packets (C is planeset.image); the whole file. With
// descriptorBytes, each also says where in what it returns every byte of the planeset's descriptors lies.
Bytes writePlaneData(const MG3ImageContent &content, std::vector<size_t> *descriptorBytes = nullptr);
Bytes writeMG3Packets(const MG3ImageContent &content, std::vector<size_t> *descriptorBytes = nullptr);
Bytes writeMG3File(const MG3ImageContent &content, std::vector<size_t> *descriptorBytes = nullptr);
// A whole file of the header's image, however large, whose planes are all absent: every band of every
// subblock decodes as zeros. A few bytes of plane data, without any coefficients in memory.
Bytes writeBlankMG3File(const ImageHeader &header);

}  // namespace mg3test
