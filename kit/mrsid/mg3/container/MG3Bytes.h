// The owned bytes of a packet payload held in memory, copied and compared whole.
#pragma once

#include <cstdint>
#include <memory>

#include "QVIOStreamInf.h"
#include "QVStatus.h"

namespace Quovane {

class MG3Bytes {
 public:
  MG3Bytes() : size_(0) {}

  // False when out of memory; this stays as it was.
  bool copyFrom(const MG3Bytes &other);
  // Reads exactly size bytes: QV_STATUS_MG3_OUT_OF_MEMORY when they cannot be allocated,
  // QV_STATUS_MG3_READ_FAILED on a short read. The caller has bounded size by what the stream holds.
  QVStatusCode read(QVIOStreamInf &stream, uint32_t size);
  bool equals(const MG3Bytes &other) const;
  // Takes over an array allocated with new[].
  void reset(uint8_t *data, uint32_t size);

  const uint8_t *data() const { return data_.get(); }
  uint32_t size() const { return size_; }

 private:
  uint32_t size_;
  std::unique_ptr<uint8_t[]> data_;
};

}  // namespace Quovane
