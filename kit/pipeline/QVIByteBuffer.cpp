/*
 * Grows the block with realloc, so bytes already held survive, while shrinking only lowers size_
 * and keeps the capacity.
 */
#include "QVIByteBuffer.h"

#include <cstdlib>
#include <cstring>

namespace Quovane {

QVIByteBuffer::~QVIByteBuffer() { free(data_); }

bool QVIByteBuffer::resize(uint32_t size) {
  size_ = size;
  if (capacity_ >= size) {
    grew_ = false;
    return data_ != nullptr;
  }
  void *grown = realloc(data_, size);
  grew_ = true;
  if (!grown) {
    // A failed realloc leaves the old block allocated, so it is freed here.
    free(data_);
    data_ = nullptr;
    capacity_ = size_ = 0;
    return false;
  }
  data_ = grown;
  capacity_ = size;
  return true;
}

void QVIByteBuffer::fillBytes(uint8_t value) {
  if (data_) memset(data_, value, size_);
}

}  // namespace Quovane
