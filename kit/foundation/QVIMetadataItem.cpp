/*
 * Builds, copies and frees the storage behind one metadata value. The tag and shape constructors
 * funnel into the one taking a dimension list, which, like the copy constructor, nulls the
 * pointers and hands over to init. init copies the name, then the dimensions, then the values,
 * because the value copy needs the element count. freeAll serves both the destructor and a failed
 * init, so it has to cope with a half-built item.
 */
#include "QVIMetadataItem.h"

#include <cstring>
#include <limits>
#include <new>

#include "QVUtilException.h"

namespace Quovane {

namespace {

const uint32_t kScalarDims[] = {1};

// The trailing parentheses zero the block, which copyValues relies on for its text pointers. A
// count of 0 still yields a non-null block that needs delete[].
template <typename T>
T *allocate(size_t count) {
  T *block = new (std::nothrow) T[count]();
  if (!block) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  return block;
}

char *copyText(const char *text) {
  if (!text) throw QVUtilException(QV_STATUS_NULL_ARGUMENT);
  const size_t length = std::strlen(text);
  char *copy = allocate<char>(length + 1);
  std::memcpy(copy, text, length + 1);
  return copy;
}

// The product of the dimensions, refused when the values it counts could not be addressed.
size_t countElements(uint32_t numDims, const uint32_t *dims, size_t elementSize) {
  const size_t limit = std::numeric_limits<size_t>::max() / (elementSize ? elementSize : 1);
  size_t count = 1;
  for (uint32_t i = 0; i < numDims; ++i) {
    // Dividing the limit keeps the check itself from overflowing, and the zero test guards that
    // division. With 8-byte elements and a 64-bit size_t the limit is 2^61 - 1, so 65536 x 65536 x
    // 2^29 is refused at the third dimension.
    if (dims[i] != 0 && count > limit / dims[i]) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
    count *= dims[i];
  }
  return count;
}

uint32_t saturate32(uint64_t v) {
  return v > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(v);
}

}  // namespace

QVIMetadataItem::QVIMetadataItem(const char *name, QVIMetadataType type, const void *value)
    : QVIMetadataItem(name, type, value, 1, kScalarDims) {}

// The address of the parameter is enough, as init copies the dimensions before the constructor
// returns.
QVIMetadataItem::QVIMetadataItem(const char *name, QVIMetadataType type, const void *values, uint32_t count)
    : QVIMetadataItem(name, type, values, 1, &count) {}

QVIMetadataItem::QVIMetadataItem(const char *name, QVIMetadataType type, const void *values, uint32_t numDims,
                                 const uint32_t *dims)
    : name_(nullptr), type_(type), numDims_(numDims), dims_(nullptr), numElements_(0), data_(nullptr) {
  init(name, values, dims);
}

QVIMetadataItem::QVIMetadataItem(QVIMetadataTag tag, QVIMetadataType type, const void *value)
    : QVIMetadataItem(metadataNameFromTag(tag), type, value) {}

QVIMetadataItem::QVIMetadataItem(QVIMetadataTag tag, QVIMetadataType type, const void *values, uint32_t count)
    : QVIMetadataItem(metadataNameFromTag(tag), type, values, count) {}

QVIMetadataItem::QVIMetadataItem(QVIMetadataTag tag, QVIMetadataType type, const void *values, uint32_t numDims,
                                 const uint32_t *dims)
    : QVIMetadataItem(metadataNameFromTag(tag), type, values, numDims, dims) {}

QVIMetadataItem::QVIMetadataItem(const QVIMetadataItem &other)
    : name_(nullptr), type_(other.type_), numDims_(other.numDims_), dims_(nullptr), numElements_(0), data_(nullptr) {
  init(other.name_, other.data_, other.dims_);
}

QVIMetadataItem::~QVIMetadataItem() { freeAll(); }

void QVIMetadataItem::init(const char *name, const void *values, const uint32_t *dims) {
  try {
    name_ = copyText(name);
    if (numDims_ != 0 && !dims) throw QVUtilException(QV_STATUS_NULL_ARGUMENT);
    numElements_ = countElements(numDims_, dims, metadataTypeNumBytes(type_));
    dims_ = allocate<uint32_t>(numDims_);
    if (numDims_ != 0) std::memcpy(dims_, dims, numDims_ * sizeof(uint32_t));
    copyValues(values);
  } catch (...) {
    // The destructor does not run when this constructor throws, so the parts copied so far are
    // released here.
    freeAll();
    throw;
  }
}

void QVIMetadataItem::copyValues(const void *values) {
  const size_t size = getDataSize();
  if (size == 0) return;
  if (!values) throw QVUtilException(QV_STATUS_NULL_ARGUMENT);
  if (type_ != QVI_METADATA_ASCII) {
    unsigned char *data = allocate<unsigned char>(size);
    std::memcpy(data, values, size);
    data_ = data;
    return;
  }
  char **texts = allocate<char *>(numElements_);
  // Stored before any text is copied: if copyText throws halfway, freeAll can reach the texts
  // already made, and the remaining pointers are null, which delete[] accepts.
  data_ = texts;
  const char *const *source = static_cast<const char *const *>(values);
  for (size_t i = 0; i < numElements_; ++i) texts[i] = copyText(source[i]);
}

void QVIMetadataItem::freeAll() {
  if (type_ == QVI_METADATA_ASCII && data_) {
    char **texts = static_cast<char **>(data_);
    for (size_t i = 0; i < numElements_; ++i) delete[] texts[i];
    delete[] texts;
  } else {
    delete[] static_cast<unsigned char *>(data_);
  }
  data_ = nullptr;
  delete[] dims_;
  dims_ = nullptr;
  delete[] name_;
  name_ = nullptr;
}

const void *QVIMetadataItem::getVectorData(uint32_t &length) const {
  if (!isVector()) return nullptr;
  length = dims_[0];
  return data_;
}

const void *QVIMetadataItem::getArrayData(uint32_t &numDims, const uint32_t *&dims) const {
  numDims = numDims_;
  dims = dims_;
  return data_;
}

uint32_t QVIMetadataItem::getSerializedSize() const {
  // Summed in 64 bits so that saturate32 can cap the result instead of letting it wrap. One ASCII
  // text "xyz" under the name "ab" with one dimension gives 4 + 2 + 9 + 4 = 19, the last 4 being
  // the text with its terminator.
  uint64_t size = 4ull * numDims_ + std::strlen(name_) + 9;
  if (type_ == QVI_METADATA_ASCII && data_) {
    const char *const *texts = static_cast<const char *const *>(data_);
    for (size_t i = 0; i < numElements_; ++i) size += std::strlen(texts[i]) + 1;
  } else {
    size += getDataSize();
  }
  return saturate32(size);
}

}  // namespace Quovane
