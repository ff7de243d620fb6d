// The host-owned destination of one delivered row; a row iterator only writes into data().
#pragma once

#include <vector>

#include "velimcore/VelimApi.h"

namespace Velim {

class VELIM_API RowBuffer {
 public:
  // A zero-filled buffer of `bytes` bytes.
  explicit RowBuffer(int bytes);
  virtual ~RowBuffer();

  unsigned char *data() { return bytes_.data(); }
  const unsigned char *data() const { return bytes_.data(); }
  int numBytes() const { return static_cast<int>(bytes_.size()); }
  // Sets every byte, so that tests can see which bytes a reader left alone.
  void fill(unsigned char value);

 private:
  std::vector<unsigned char> bytes_;
};

}  // namespace Velim
