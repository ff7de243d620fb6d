/*
 * Turns a stream of records into database items, one record per pass of a single loop. Each pass
 * reads a name, a type code, a value count, the dimensions and the values, in that order, then
 * builds an item and stores it in place of any older one. What a record allocates is held by small
 * owner structs local to the pass, so every early return releases it. The loop ends at an empty
 * name or after the IMAGE::EOM record.
 */
#include "QVIMetadataClassicalReader.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "QVBigEndianReader.h"
#include "QVUtilException.h"

namespace Quovane {

namespace {

// Sizes the fixed array of dimensions in read(), which refuses a larger number before filling it.
constexpr int32_t kMaxDims = 10;

struct ClassicalType {
  QVIMetadataType type;
  uint32_t valueSize;  // 0 for texts
};

// A code without an entry makes read() give up: without the value size it cannot tell where the
// next record starts.
bool classicalType(uint32_t code, ClassicalType &out) {
  switch (code) {
    case 1:
      out = {QVI_METADATA_UINT8, 1};
      return true;
    case 2:
      out = {QVI_METADATA_UINT16, 2};
      return true;
    case 3:
      out = {QVI_METADATA_UINT32, 4};
      return true;
    case 5:
      out = {QVI_METADATA_ASCII, 0};
      return true;
    case 6:
      out = {QVI_METADATA_FLOAT32, 4};
      return true;
    case 7:
      out = {QVI_METADATA_FLOAT64, 8};
      return true;
    case 8:
      out = {QVI_METADATA_SINT8, 1};
      return true;
    case 9:
      out = {QVI_METADATA_SINT16, 2};
      return true;
    case 10:
      out = {QVI_METADATA_SINT32, 4};
      return true;
    default:
      return false;
  }
}

// The values of one record, freed with it.
struct RecordValues {
  void *values = nullptr;
  uint32_t count = 0;
  bool texts = false;
  // Texts go back through their own function, which needs the count; other values are a single
  // block for free().
  ~RecordValues() {
    if (texts)
      freeNulTerminatedStrings(static_cast<char **>(values), count);
    else
      std::free(values);
  }
};

struct RecordName {
  char *text = nullptr;
  ~RecordName() { std::free(text); }
};

// True when count is the product of the dimensions (1 for none), the shape an item needs.
bool countMatchesDims(uint32_t count, const uint32_t *dims, int32_t numDims) {
  // Checking after each factor keeps the product within 32 bits, so the next multiplication cannot
  // overflow 64. Dimensions 3 and 4 need a count of 12.
  uint64_t product = 1;
  for (int32_t i = 0; i < numDims; ++i) {
    product *= dims[i];
    if (product > std::numeric_limits<uint32_t>::max()) return false;
  }
  return product == count;
}

}  // namespace

QVIMetadataClassicalReader::QVIMetadataClassicalReader(QVIMetadataDatabase &db, QVIOStreamInf &stream)
    : QVIMetadataReader(db), stream_(&stream) {}

QVIMetadataClassicalReader::~QVIMetadataClassicalReader() = default;

QVStatusCode QVIMetadataClassicalReader::read() {
  QVIOStreamInf &stream = *stream_;
  int16_t version = 0;
  uint16_t second = 0;
  // The second number is read only to move the stream past it; its value plays no part.
  if (!readBigEndianSint16(stream, version) || !readBigEndianUint16(stream, second) || version > 1)
    return QV_STATUS_METADATA_READ_FAILED;
  // These four bytes precede each record and are consumed without being looked at.
  uint32_t lead = 0;
  if (!readBigEndianUint32(stream, lead)) return QV_STATUS_METADATA_READ_FAILED;
  for (;;) {
    RecordName name;
    bool outOfMemory;
    name.text = readNulTerminatedString(stream, &outOfMemory);
    if (!name.text) return outOfMemory ? QV_STATUS_OUT_OF_MEMORY : QV_STATUS_METADATA_READ_FAILED;
    // An empty name ends the block successfully, even without an IMAGE::EOM record.
    if (name.text[0] == '\0') return QV_STATUS_SUCCESS;

    uint32_t code = 0;
    uint32_t count = 0;
    int32_t numDims = 0;
    if (!readBigEndianUint32(stream, code) || !readBigEndianUint32(stream, count) ||
        !readBigEndianSint32(stream, numDims) || numDims < 0 || numDims > kMaxDims)
      return QV_STATUS_METADATA_READ_FAILED;
    uint32_t dims[kMaxDims] = {};
    for (int32_t i = 0; i < numDims; ++i)
      if (!readBigEndianUint32(stream, dims[i])) return QV_STATUS_METADATA_READ_FAILED;
    ClassicalType type{};
    if (!classicalType(code, type)) return QV_STATUS_METADATA_READ_FAILED;

    RecordValues values;
    values.count = count;
    values.texts = type.valueSize == 0;
    // Values are read even for records that will not be stored, because the stream must move past
    // them to reach the next one.
    values.values = values.texts ? static_cast<void *>(readNulTerminatedStrings(stream, count, &outOfMemory))
                                 : readBigEndianArray(stream, count, type.valueSize, &outOfMemory);
    if (!values.values) return outOfMemory ? QV_STATUS_OUT_OF_MEMORY : QV_STATUS_METADATA_READ_FAILED;

    // The two markers frame the block and are not stored as items.
    const bool marker = std::strcmp(name.text, "IMAGE::SOM") == 0 || std::strcmp(name.text, "IMAGE::EOM") == 0;
    if (!marker && countMatchesDims(count, dims, numDims)) {
      QVStatusCode status = QV_STATUS_SUCCESS;
      try {
        // Built before the old item is removed, so a record that cannot become an item leaves the
        // old one in place.
        const QVIMetadataItem item(name.text, type.type, values.values, static_cast<uint32_t>(numDims), dims);
        // addItem refuses a name already present, so the old item has to go first. Its absence is
        // no error, hence the ignored status.
        db_->removeItem(name.text);
        status = db_->addItem(item);
      } catch (const QVUtilException &e) {
        // Memory that ran out is told as such; an item the record cannot make is a malformed block.
        return e.getStatus() == QV_STATUS_OUT_OF_MEMORY ? QV_STATUS_OUT_OF_MEMORY : QV_STATUS_METADATA_READ_FAILED;
      }
      if (status != QV_STATUS_SUCCESS) return status;
    }
    // Tested before the next four bytes are read, so the stream stops right behind the marker's
    // values.
    if (std::strcmp(name.text, "IMAGE::EOM") == 0) return QV_STATUS_SUCCESS;
    if (!readBigEndianUint32(stream, lead)) return QV_STATUS_METADATA_READ_FAILED;
  }
}

}  // namespace Quovane
