// Test-only writer of the plane data of an MG3 Planeset packet: the subband geometry of an image, its
// storage orders (5: subband after subband; 1: the pipe order), the packed-integer descriptors in short
// and long form with runs of absent planes, and the interleaved, data-first and raster-block layouts, with
// or without 16-bit plane values. Standard C++ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "MG3BitPlaneEncoder.h"
#include "MG3TestWriter.h"

namespace mg3test {

struct SubbandGeometry {
  uint32_t width = 0, height = 0;
  uint32_t across = 0, down = 0;  // subblocks
};

struct Geometry {
  uint32_t width = 0, height = 0;
  uint8_t levels = 0;
  uint16_t subblockSize = 0, bands = 0;
  std::vector<SubbandGeometry> subbands;  // 0 to 4 x levels

  static Geometry of(const ImageHeader &h);
  uint64_t subblockCount() const;
  // Width and height of a subblock: S, or what is left at the subband's right and bottom edges.
  void sizeOf(uint8_t subband, uint32_t subblock, int &width, int &height) const;
};

struct SubblockRef {
  uint8_t subband;
  uint32_t subblock;
};

// Every subblock in the storage order of an order code (1 or 5).
std::vector<SubblockRef> storageOrder(const Geometry &g, uint8_t orderCode);
// The pipe-order position of a subblock.
uint64_t pipePosition(const Geometry &g, uint8_t subband, uint32_t row, uint32_t column);

struct PlanesetFormat {
  uint8_t order = 5;
  uint8_t layout = 0;
  uint8_t minor = 0;  // 1: long descriptors and 64-bit table offsets
  bool planeValues = false;
  unsigned blocks = 2;  // layout 3: subblocks are shared out over this many blocks
  uint64_t maxRun = 0;  // the longest run of absent planes in one descriptor; 0: what the form holds
  uint32_t image = 0;   // the packet's C, which a minor-0 table offset counts in the header size
};

// The planes of one band of one subblock.
using PlanesSource = std::function<StoredBand(uint8_t subband, uint32_t subblock, uint16_t band)>;

// The bytes after the planeset's 10-byte head. descriptorBytes, when given, gets the offset in them of
// every byte of every descriptor (the packed integers), in order.
Bytes writePlaneData(const Geometry &g, const PlanesetFormat &f, const PlanesSource &planes,
                     std::vector<size_t> *descriptorBytes = nullptr);
// The 16-bit value the writer stores with each plane when plane values are on.
uint16_t planeValueOf(uint8_t subband, uint32_t subblock, uint16_t band, uint8_t plane);
// One packed integer (values below 2^27 short, 2^54 long).
Bytes packedInteger(bool present, bool raw, uint64_t value, bool longForm);

}  // namespace mg3test
