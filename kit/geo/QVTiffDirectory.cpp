/*
 * Turns the first directory of a TIFF stream into tag-ordered entries in memory, and such entries
 * back into a TIFF. Values are held in machine order, so bytes are swapped just where a big-endian
 * stream is read or written. Additions, from callers and from read alike, pass through
 * insertCaught, which keeps the order that find searches by. For output, writeLongValues must run
 * before writeEntries on the same stream, because it records in the entries the offsets that
 * writeEntries then puts in the table. The directory's own offset is known last and is patched
 * into the header.
 */
#include "QVTiffDirectory.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "QVByteOrder.h"
#include "QVIOStreamUtils.h"
#include "QVSortedVector.h"

namespace Quovane {

namespace {

// Tag (2 bytes), type (2), count (4), then the values themselves or their offset (4).
constexpr size_t kEntrySize = 12;

// Values are kept in this machine's (little-endian) order; a big-endian file swaps each element.
// The two halves of a rational are elements of their own.
void swapValues(QVTiffEntry &entry) {
  // The number of swaps comes from the byte length, not from count: one RATIONAL has count 1 but 8
  // bytes, so it gets two 4-byte swaps.
  const size_t bytes = entry.values.size();
  switch (entry.type) {
    case QV_TIFF_SHORT:
    case QV_TIFF_SSHORT:
      swapBytes2(entry.values.data(), bytes / 2);
      break;
    case QV_TIFF_LONG:
    case QV_TIFF_SLONG:
    case QV_TIFF_FLOAT:
    case QV_TIFF_RATIONAL:
    case QV_TIFF_SRATIONAL:
      swapBytes4(entry.values.data(), bytes / 4);
      break;
    case QV_TIFF_DOUBLE:
      swapBytes8(entry.values.data(), bytes / 8);
      break;
    // Single-byte types have no byte order to change.
    default:
      break;
  }
}

// A short write counts as a failure, as a partly written field would leave later offsets wrong.
QVStatusCode writeAll(QVIOStreamInf &stream, const void *data, size_t count) {
  return stream.write(data, static_cast<uint32_t>(count)) == count ? QV_STATUS_SUCCESS : QV_STATUS_TIFF_WRITE_FAILED;
}

QVStatusCode readAll(QVIOStreamInf &stream, void *data, size_t count) {
  return stream.read(data, static_cast<uint32_t>(count)) == count ? QV_STATUS_SUCCESS : QV_STATUS_TIFF_READ_FAILED;
}

// The stream position as a TIFF offset.
QVStatusCode tellOffset(QVIOStreamInf &stream, uint32_t &offset) {
  // TIFF offsets are 32 bits wide, so a position past 4 GiB fails here instead of being cut short;
  // so does a negative position.
  const int64_t position = stream.tell();
  if (position < 0 || position > UINT32_MAX) return QV_STATUS_TIFF_WRITE_FAILED;
  offset = static_cast<uint32_t>(position);
  return QV_STATUS_SUCCESS;
}

}  // namespace

// The table is indexed by type number, so its order must follow QVTiffType. RATIONAL (5) gives 8
// for its two 32-bit halves, and 13 lies past the table and gives 0.
uint32_t tiffTypeSize(uint16_t type) {
  static const uint8_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return type < sizeof sizes ? sizes[type] : 0;
}

// The product is taken in 64 bits: 0x20000000 doubles need 2^32 bytes, which 32 bits would wrap to
// 0 and so match an empty vector.
QVStatusCode QVTiffDirectory::insert(QVTiffEntry entry) {
  if (entry.values.size() != static_cast<uint64_t>(entry.count) * tiffTypeSize(entry.type)) {
    return QV_STATUS_FAILURE;
  }
  return insertCaught(std::move(entry));
}

// The values must be in machine order and hold at least count elements of the type, as their
// length cannot be checked here.
QVStatusCode QVTiffDirectory::insert(uint16_t tag, uint16_t type, uint32_t count, const void *values) {
  QVTiffEntry entry;
  entry.tag = tag;
  entry.type = type;
  entry.count = count;
  const uint64_t bytes = static_cast<uint64_t>(count) * tiffTypeSize(type);
  try {
    entry.values.assign(static_cast<const uint8_t *>(values), static_cast<const uint8_t *>(values) + bytes);
  } catch (const std::bad_alloc &) {
    return QV_STATUS_OUT_OF_MEMORY;
  }
  return insertCaught(std::move(entry));
}

QVStatusCode QVTiffDirectory::insertCaught(QVTiffEntry &&entry) {
  // A directory's entry count is a 16-bit field.
  return insertSorted(entries_, &QVTiffEntry::tag, std::move(entry), UINT16_MAX);
}

const QVTiffEntry *QVTiffDirectory::find(uint16_t tag) const { return findSorted(entries_, &QVTiffEntry::tag, tag); }

// The cast removes only the const added for the call. Values may be changed through the result,
// but a changed tag would break the order that the search relies on.
QVTiffEntry *QVTiffDirectory::find(uint16_t tag) {
  return const_cast<QVTiffEntry *>(static_cast<const QVTiffDirectory *>(this)->find(tag));
}

// Entries are numbered in ascending tag order, so an insertion can shift the index of those after
// it.
const QVTiffEntry *QVTiffDirectory::getEntry(uint16_t index) const {
  return index < entries_.size() ? &entries_[index] : nullptr;
}

QVStatusCode QVTiffDirectory::addShort(uint16_t tag, uint16_t value) { return insert(tag, QV_TIFF_SHORT, 1, &value); }

QVStatusCode QVTiffDirectory::addLong(uint16_t tag, uint32_t value) { return insert(tag, QV_TIFF_LONG, 1, &value); }

// Scales by 8 until the numerator or the denominator reaches 2^28, which keeps about as many
// digits as 32 bits allow. 72 becomes 1207959552 / 16777216 after eight steps; 0.1 stops at the
// denominator 2^30 with the numerator 107374182. Zero and NaN give 0 / 1.
QVStatusCode QVTiffDirectory::addRational(uint16_t tag, double value) {
  // TIFF rationals are unsigned: resolutions are kept by magnitude, and held within 32 bits.
  double x = std::isnan(value) ? 0.0 : std::fabs(value);
  uint32_t denominator = 1;
  if (x > 0) {
    while (x < 268435456.0 && denominator < 268435456u) {
      x *= 8;
      denominator *= 8;
    }
  }
  // A scaled value stays below 2^31, so the limit matters for large inputs that were never scaled:
  // 5e9 or infinity becomes UINT32_MAX / 1.
  const uint32_t numerator = x + 0.5 >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(x + 0.5);
  const uint32_t pair[2] = {numerator, denominator};
  return insert(tag, QV_TIFF_RATIONAL, 1, pair);
}

bool QVTiffDirectory::hasGeoTiffTags() const {
  for (uint16_t tag : {QV_TIFFTAG_MODEL_PIXEL_SCALE, QV_TIFFTAG_INTERGRAPH_MATRIX, QV_TIFFTAG_MODEL_TIEPOINT,
                       QV_TIFFTAG_MODEL_TRANSFORMATION, QV_TIFFTAG_GEO_KEY_DIRECTORY, QV_TIFFTAG_GEO_DOUBLE_PARAMS,
                       QV_TIFFTAG_GEO_ASCII_PARAMS}) {
    if (find(tag) != nullptr) return true;
  }
  return false;
}

// Entries are inserted as they are parsed, so a failure part way leaves the earlier ones in the
// directory. Nothing is cleared first: entries already held stay unless the stream brings the same
// tag.
QVStatusCode QVTiffDirectory::read(QVIOStreamInf &stream) {
  // A value can be no longer than the stream, and the values of a well-formed file do not overlap, so
  // their total is bounded by the stream's length too.
  const int64_t streamSize = QVIOStreamUtils::getSize(stream);
  if (streamSize < 0) return QV_STATUS_TIFF_READ_FAILED;
  uint8_t header[8];
  QVStatusCode status = readAll(stream, header, sizeof header);
  if (status != QV_STATUS_SUCCESS) return status;
  // "II" marks little-endian and "MM" big-endian. Other marks answer QV_STATUS_FAILURE, while a
  // stream that ends too early answers QV_STATUS_TIFF_READ_FAILED.
  if (header[0] != header[1] || (header[0] != 'I' && header[0] != 'M')) return QV_STATUS_FAILURE;
  const bool big = header[0] == 'M';
  // Classic TIFF only: BigTIFF has 43 here and a different layout.
  if (getUint16(header + 2, big) != 42) return QV_STATUS_FAILURE;
  status = stream.seek(getUint32(header + 4, big), QV_SEEK_FROM_START);
  if (status != QV_STATUS_SUCCESS) return status;
  uint8_t countField[2];
  status = readAll(stream, countField, sizeof countField);
  if (status != QV_STATUS_SUCCESS) return status;
  const uint16_t count = getUint16(countField, big);
  uint64_t outOfLine = 0;
  try {
    for (uint16_t i = 0; i < count; ++i) {
      uint8_t field[kEntrySize];
      status = readAll(stream, field, sizeof field);
      if (status != QV_STATUS_SUCCESS) return status;
      QVTiffEntry entry;
      entry.tag = getUint16(field, big);
      entry.type = getUint16(field + 2, big);
      entry.count = getUint32(field + 4, big);
      const uint32_t typeSize = tiffTypeSize(entry.type);
      // Readers skip fields of types they do not know.
      if (typeSize == 0) continue;
      const uint64_t bytes = static_cast<uint64_t>(entry.count) * typeSize;
      // Up to 4 bytes sit in the entry itself, from its first byte on: two SHORTs are inline,
      // three (6 bytes) are found through an offset.
      if (bytes <= 4) {
        entry.values.assign(field + 8, field + 8 + bytes);
      } else {
        const uint32_t offset = getUint32(field + 8, big);
        outOfLine += bytes;
        // Checked before the resize, so that a damaged count cannot ask for gigabytes. The sum is
        // 64-bit and does not wrap.
        if (offset + bytes > static_cast<uint64_t>(streamSize) || outOfLine > static_cast<uint64_t>(streamSize)) {
          return QV_STATUS_TIFF_READ_FAILED;
        }
        // The table is read sequentially, so the position of the next entry is kept across the
        // jump to the values.
        const int64_t next = stream.tell();
        if (next < 0) return QV_STATUS_TIFF_READ_FAILED;
        entry.valueOffset = offset;
        entry.values.resize(bytes);
        if ((status = stream.seek(offset, QV_SEEK_FROM_START)) != QV_STATUS_SUCCESS ||
            (status = readAll(stream, entry.values.data(), bytes)) != QV_STATUS_SUCCESS ||
            (status = stream.seek(next, QV_SEEK_FROM_START)) != QV_STATUS_SUCCESS) {
          return status;
        }
      }
      if (big) swapValues(entry);
      status = insertCaught(std::move(entry));
      if (status != QV_STATUS_SUCCESS) return status;
    }
  } catch (const std::bad_alloc &) {
    return QV_STATUS_OUT_OF_MEMORY;
  }
  return QV_STATUS_SUCCESS;
}

// The stream must be empty and at its start, since offsets are absolute. With a single DOUBLE
// entry the header takes bytes 0 to 7, the value 8 to 15 and the directory 16 to 33, and 16 is
// patched into the header.
QVStatusCode QVTiffDirectory::write(QVIOStreamInf &stream, bool bigEndian) {
  QVStatusCode status = writeHeader(stream, bigEndian);
  if (status == QV_STATUS_SUCCESS) status = writeLongValues(stream, bigEndian);
  uint32_t directory = 0;
  if (status == QV_STATUS_SUCCESS) status = tellOffset(stream, directory);
  if (status == QV_STATUS_SUCCESS) status = writeEntries(stream, bigEndian);
  if (status == QV_STATUS_SUCCESS) status = patchDirectoryOffset(stream, directory, bigEndian);
  return status;
}

QVStatusCode QVTiffDirectory::writeHeader(QVIOStreamInf &stream, bool bigEndian) {
  // Bytes 4 to 7 stay zero until patchDirectoryOffset fills them.
  uint8_t header[8] = {};
  header[0] = header[1] = bigEndian ? 'M' : 'I';
  putUint16(header + 2, 42, bigEndian);
  return writeAll(stream, header, sizeof header);
}

QVStatusCode QVTiffDirectory::writeLongValues(QVIOStreamInf &stream, bool bigEndian) {
  for (QVTiffEntry &entry : entries_) {
    if (entry.values.size() <= 4) continue;
    QVStatusCode status = tellOffset(stream, entry.valueOffset);
    if (status != QV_STATUS_SUCCESS) return status;
    if (bigEndian) {
      // A copy is swapped, so that the entry itself stays in machine order.
      QVTiffEntry swapped = entry;
      swapValues(swapped);
      status = writeAll(stream, swapped.values.data(), swapped.values.size());
    } else {
      status = writeAll(stream, entry.values.data(), entry.values.size());
    }
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVTiffDirectory::writeEntries(QVIOStreamInf &stream, bool bigEndian) const {
  // The zero fill pads inline values shorter than 4 bytes and supplies the closing next-directory
  // offset. Three entries make 2 + 36 + 4 = 42 bytes.
  std::vector<uint8_t> table(2 + kEntrySize * entries_.size() + 4, 0);
  putUint16(table.data(), static_cast<uint16_t>(entries_.size()), bigEndian);
  uint8_t *field = table.data() + 2;
  for (const QVTiffEntry &entry : entries_) {
    // Without an element size the values cannot be put in big-endian order.
    if (bigEndian && tiffTypeSize(entry.type) == 0) return QV_STATUS_FAILURE;
    putUint16(field, entry.tag, bigEndian);
    putUint16(field + 2, entry.type, bigEndian);
    putUint32(field + 4, entry.count, bigEndian);
    if (entry.values.size() > 4) {
      putUint32(field + 8, entry.valueOffset, bigEndian);
    } else if (!entry.values.empty()) {
      QVTiffEntry inline_ = entry;
      if (bigEndian) swapValues(inline_);
      memcpy(field + 8, inline_.values.data(), inline_.values.size());
    }
    field += kEntrySize;
  }
  return writeAll(stream, table.data(), table.size());
}

QVStatusCode QVTiffDirectory::patchDirectoryOffset(QVIOStreamInf &stream, uint32_t offset, bool bigEndian) {
  uint8_t field[4];
  putUint32(field, offset, bigEndian);
  QVStatusCode status = stream.seek(4, QV_SEEK_FROM_START);
  if (status == QV_STATUS_SUCCESS) status = writeAll(stream, field, sizeof field);
  if (status == QV_STATUS_SUCCESS) status = stream.seek(0, QV_SEEK_FROM_END);
  return status;
}

}  // namespace Quovane
