// A set of image ids (the C identifiers of packets) at eight to sixteen bytes an id, for scans that must
// remember as many ids as a file names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Quovane {

class MG3IdSet {
 public:
  bool contains(int32_t id) const;
  // False when out of memory; the set is then as it was.
  bool insert(int32_t id);
  size_t size() const { return count_ + (hasMinusOne_ ? 1 : 0); }
  bool empty() const { return size() == 0; }

 private:
  // A slot holds id + 1, so that 0 marks it empty; the id -1, which would be 0, is a flag of its own.
  static uint32_t slotValue(int32_t id) { return uint32_t(id) + 1; }
  size_t slotOf(uint32_t value) const;
  bool grow();

  std::unique_ptr<uint32_t[]> slots_;
  size_t capacity_ = 0;  // a power of two, or 0
  size_t count_ = 0;
  bool hasMinusOne_ = false;
};

}  // namespace Quovane
