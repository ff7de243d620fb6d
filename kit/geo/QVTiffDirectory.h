// A small in-memory TIFF image file directory: entries in ascending tag order, each tag once. It holds
// the GeoTIFF tags that libgeotiff reads and writes through the kit's tag methods, and reads and writes
// the first directory of a TIFF stream. Offsets count from the stream's start.
#pragma once

#include <cstdint>
#include <vector>

#include "QVIOStreamInf.h"
#include "QVStatus.h"
#include "QVTiffEntry.h"

namespace Quovane {

enum : uint16_t {
  QV_TIFFTAG_MODEL_PIXEL_SCALE = 33550,
  QV_TIFFTAG_INTERGRAPH_MATRIX = 33920,
  QV_TIFFTAG_MODEL_TIEPOINT = 33922,
  QV_TIFFTAG_MODEL_TRANSFORMATION = 34264,
  QV_TIFFTAG_GEO_KEY_DIRECTORY = 34735,
  QV_TIFFTAG_GEO_DOUBLE_PARAMS = 34736,
  QV_TIFFTAG_GEO_ASCII_PARAMS = 34737,
};

class QVTiffDirectory {
 public:
  // Adds the entry, replacing one of the same tag. QV_STATUS_FAILURE when its values do not hold count
  // values of its type.
  QVStatusCode insert(QVTiffEntry entry);
  // An entry of count values of the type copied from values.
  QVStatusCode insert(uint16_t tag, uint16_t type, uint32_t count, const void *values);
  const QVTiffEntry *find(uint16_t tag) const;
  QVTiffEntry *find(uint16_t tag);
  const QVTiffEntry *getEntry(uint16_t index) const;
  uint16_t getEntryCount() const { return static_cast<uint16_t>(entries_.size()); }

  QVStatusCode addShort(uint16_t tag, uint16_t value);
  QVStatusCode addLong(uint16_t tag, uint32_t value);
  QVStatusCode addRational(uint16_t tag, double value);

  bool hasGeoTiffTags() const;

  // Reads the first directory of a TIFF stream positioned at its start.
  QVStatusCode read(QVIOStreamInf &stream);
  // Writes a TIFF that holds this directory: header, long values, directory, no next directory.
  QVStatusCode write(QVIOStreamInf &stream, bool bigEndian);

  // The pieces of a TIFF file, for writers that lay the file out themselves.
  static QVStatusCode writeHeader(QVIOStreamInf &stream, bool bigEndian);
  // Writes the values longer than 4 bytes at the stream's position, recording each one's offset.
  QVStatusCode writeLongValues(QVIOStreamInf &stream, bool bigEndian);
  // Writes the entry count, the entries and a zero next-directory offset.
  QVStatusCode writeEntries(QVIOStreamInf &stream, bool bigEndian) const;
  // Writes the directory's offset into the header and moves the stream back to its end.
  static QVStatusCode patchDirectoryOffset(QVIOStreamInf &stream, uint32_t offset, bool bigEndian);

 private:
  QVStatusCode insertCaught(QVTiffEntry &&entry);

  std::vector<QVTiffEntry> entries_;
};

}  // namespace Quovane
