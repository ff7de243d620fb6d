// How often each key (below 2^56) has been counted, up to 255, at eight to sixteen bytes a key and no
// allocation per key: for scans that count packets by the identifiers that a query tells apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Quovane {

class MG3KeyCounts {
 public:
  // Counts the key once more when it has been counted fewer than `limit` times; `counted` says whether
  // it was. False when out of memory; the counts are then as they were.
  bool countBelow(uint64_t key, uint8_t limit, bool &counted);

 private:
  // A slot holds the count in its top byte and the key below it; 0 marks an empty slot.
  static constexpr unsigned kCountShift = 56;
  static constexpr uint64_t kKeyMask = (uint64_t(1) << kCountShift) - 1;
  size_t slotOf(uint64_t key) const;
  bool grow();

  std::unique_ptr<uint64_t[]> slots_;
  size_t capacity_ = 0;  // a power of two, or 0
  size_t count_ = 0;
};

}  // namespace Quovane
