#include "QVIMetadataItem.h"

#include <cstring>
#include <limits>
#include <new>

#include "QVUtilException.h"

namespace Quovane {

namespace {

const uint32_t kScalarDims[] = {1};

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
    if (dims[i] != 0 && count > limit / dims[i]) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
    count *= dims[i];
  }
  return count;
}

uint32_t saturate32(uint64_t v) {
  return v > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                  : static_cast<uint32_t>(v);
}

}  // namespace

QVIMetadataItem::QVIMetadataItem(const char *name, QVIMetadataType type, const void *value)
    : QVIMetadataItem(name, type, value, 1, kScalarDims) {}

QVIMetadataItem::QVIMetadataItem(const char *name, QVIMetadataType type, const void *values, uint32_t count)
    : QVIMetadataItem(name, type, values, 1, &count) {}

QVIMetadataItem::QVIMetadataItem(const char *name, QVIMetadataType type, const void *values, uint32_t numDims,
                                 const uint32_t *dims)
    : m_name(nullptr), m_type(type), m_numDims(numDims), m_dims(nullptr), m_numElements(0), m_data(nullptr) {
  init(name, values, dims);
}

QVIMetadataItem::QVIMetadataItem(QVIMetadataTag tag, QVIMetadataType type, const void *value)
    : QVIMetadataItem(metadataNameFromTag(tag), type, value) {}

QVIMetadataItem::QVIMetadataItem(QVIMetadataTag tag, QVIMetadataType type, const void *values, uint32_t count)
    : QVIMetadataItem(metadataNameFromTag(tag), type, values, count) {}

QVIMetadataItem::QVIMetadataItem(QVIMetadataTag tag, QVIMetadataType type, const void *values,
                                 uint32_t numDims, const uint32_t *dims)
    : QVIMetadataItem(metadataNameFromTag(tag), type, values, numDims, dims) {}

QVIMetadataItem::QVIMetadataItem(const QVIMetadataItem &other)
    : m_name(nullptr),
      m_type(other.m_type),
      m_numDims(other.m_numDims),
      m_dims(nullptr),
      m_numElements(0),
      m_data(nullptr) {
  init(other.m_name, other.m_data, other.m_dims);
}

QVIMetadataItem::~QVIMetadataItem() { freeAll(); }

void QVIMetadataItem::init(const char *name, const void *values, const uint32_t *dims) {
  try {
    m_name = copyText(name);
    if (m_numDims != 0 && !dims) throw QVUtilException(QV_STATUS_NULL_ARGUMENT);
    m_numElements = countElements(m_numDims, dims, metadataTypeNumBytes(m_type));
    m_dims = allocate<uint32_t>(m_numDims);
    if (m_numDims != 0) std::memcpy(m_dims, dims, m_numDims * sizeof(uint32_t));
    copyValues(values);
  } catch (...) {
    freeAll();
    throw;
  }
}

void QVIMetadataItem::copyValues(const void *values) {
  const size_t size = getDataSize();
  if (size == 0) return;
  if (!values) throw QVUtilException(QV_STATUS_NULL_ARGUMENT);
  if (m_type != QVI_METADATA_ASCII) {
    unsigned char *data = allocate<unsigned char>(size);
    std::memcpy(data, values, size);
    m_data = data;
    return;
  }
  char **texts = allocate<char *>(m_numElements);
  m_data = texts;
  const char *const *source = static_cast<const char *const *>(values);
  for (size_t i = 0; i < m_numElements; ++i) texts[i] = copyText(source[i]);
}

void QVIMetadataItem::freeAll() {
  if (m_type == QVI_METADATA_ASCII && m_data) {
    char **texts = static_cast<char **>(m_data);
    for (size_t i = 0; i < m_numElements; ++i) delete[] texts[i];
    delete[] texts;
  } else {
    delete[] static_cast<unsigned char *>(m_data);
  }
  m_data = nullptr;
  delete[] m_dims;
  m_dims = nullptr;
  delete[] m_name;
  m_name = nullptr;
}

const void *QVIMetadataItem::getVectorData(uint32_t &length) const {
  if (!isVector()) return nullptr;
  length = m_dims[0];
  return m_data;
}

const void *QVIMetadataItem::getArrayData(uint32_t &numDims, const uint32_t *&dims) const {
  numDims = m_numDims;
  dims = m_dims;
  return m_data;
}

uint32_t QVIMetadataItem::getSerializedSize() const {
  uint64_t size = 4ull * m_numDims + std::strlen(m_name) + 9;
  if (m_type == QVI_METADATA_ASCII && m_data) {
    const char *const *texts = static_cast<const char *const *>(m_data);
    for (size_t i = 0; i < m_numElements; ++i) size += std::strlen(texts[i]) + 1;
  } else {
    size += getDataSize();
  }
  return saturate32(size);
}

}  // namespace Quovane
