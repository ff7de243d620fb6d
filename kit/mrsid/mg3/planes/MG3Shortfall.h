// Where a read of an image's planes met the end of its file: the file's length and the bytes the read
// needed there. The plane readers note it where their checks against the file's length fail, so that a
// cut file can be told from a damaged one without reading it again.
#pragma once

#include <cstdint>

namespace Quovane {

struct MG3Shortfall {
  // What the bytes past the end were to hold: the block count of a raster-block planeset, a plane's value
  // and data, a plane descriptor, the offset of a data-first planeset's descriptor table, or that table.
  enum Need { kNothing, kBlockCount, kPlane, kDescriptor, kTableOffset, kDescriptorTable };

  Need need = kNothing;
  uint64_t fileLength = 0;
  // The bytes needed: `length` of them from `offset`; for a descriptor or a table, the fewest they can
  // take.
  uint64_t offset = 0;
  uint64_t length = 0;

  bool found() const { return need != kNothing; }
  // One past the last byte needed, as far as 64 bits hold it.
  uint64_t end() const { return length > UINT64_MAX - offset ? UINT64_MAX : offset + length; }
};

}  // namespace Quovane
