/*
 * Copying and reading both fill a fresh array and replace the held one only once that has
 * succeeded, so a failure leaves the old bytes and their size together. For a size of zero both
 * store a null array.
 */
#include "mg3/container/MG3Bytes.h"

#include <cstring>
#include <new>

namespace Quovane {

bool MG3Bytes::copyFrom(const MG3Bytes &other) {
  std::unique_ptr<uint8_t[]> copy;
  if (other.size_ != 0) {
    copy.reset(new (std::nothrow) uint8_t[other.size_]);
    if (!copy) return false;
    std::memcpy(copy.get(), other.data_.get(), other.size_);
  }
  data_ = std::move(copy);
  size_ = other.size_;
  return true;
}

QVStatusCode MG3Bytes::read(QVIOStreamInf &stream, uint32_t size) {
  std::unique_ptr<uint8_t[]> bytes;
  if (size != 0) {
    bytes.reset(new (std::nothrow) uint8_t[size]);
    if (!bytes) return QV_STATUS_MG3_OUT_OF_MEMORY;
    if (stream.read(bytes.get(), size) != size) return QV_STATUS_MG3_READ_FAILED;
  }
  data_ = std::move(bytes);
  size_ = size;
  return QV_STATUS_SUCCESS;
}

bool MG3Bytes::equals(const MG3Bytes &other) const {
  // Two empty holders are equal without a call to memcmp, which must not be given their null
  // pointers.
  return size_ == other.size_ && (size_ == 0 || std::memcmp(data_.get(), other.data_.get(), size_) == 0);
}

void MG3Bytes::reset(uint8_t *data, uint32_t size) {
  data_.reset(data);
  size_ = size;
}

}  // namespace Quovane
