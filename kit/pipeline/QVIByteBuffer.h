// One growable block of bytes on the C heap; it only reallocates when asked for more than it holds.
#pragma once

#include <cstdint>

namespace Quovane {

class QVIByteBuffer {
 public:
  QVIByteBuffer() = default;
  explicit QVIByteBuffer(uint32_t size) { resize(size); }
  ~QVIByteBuffer();
  QVIByteBuffer(const QVIByteBuffer &) = delete;
  QVIByteBuffer &operator=(const QVIByteBuffer &) = delete;

  // Sets the size, reallocating to exactly size bytes when the capacity is smaller (a failure frees the
  // block and leaves the buffer empty). True when a block exists afterwards.
  bool resize(uint32_t size);
  void *getData() const { return data_; }
  uint32_t getSize() const { return size_; }
  uint32_t getCapacity() const { return capacity_; }
  // True when the last resize reallocated.
  bool grew() const { return grew_; }
  void fillBytes(uint8_t value);

 private:
  uint32_t capacity_ = 0;
  uint32_t size_ = 0;
  void *data_ = nullptr;
  bool grew_ = false;
};

}  // namespace Quovane
