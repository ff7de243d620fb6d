#include "mg3/container/MG3IdSet.h"

#include <new>

namespace Quovane {

namespace {
const size_t kFirstCapacity = 16;
}

size_t MG3IdSet::slotOf(uint32_t value) const {
  // Fibonacci hashing spreads ids that count up, as written files number their images.
  const size_t mask = capacity_ - 1;
  size_t slot = size_t((uint64_t(value) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (slots_[slot] != 0 && slots_[slot] != value) slot = (slot + 1) & mask;
  return slot;
}

bool MG3IdSet::contains(int32_t id) const {
  if (id == -1) return hasMinusOne_;
  return capacity_ != 0 && slots_[slotOf(slotValue(id))] != 0;
}

bool MG3IdSet::insert(int32_t id) {
  if (id == -1) {
    hasMinusOne_ = true;
    return true;
  }
  // At most half full, so that a probe for an id not in the set ends soon.
  if (2 * (count_ + 1) > capacity_ && !grow()) return false;
  const uint32_t value = slotValue(id);
  const size_t slot = slotOf(value);
  if (slots_[slot] == 0) {
    slots_[slot] = value;
    ++count_;
  }
  return true;
}

bool MG3IdSet::grow() {
  const size_t capacity = capacity_ ? 2 * capacity_ : kFirstCapacity;
  std::unique_ptr<uint32_t[]> slots(new (std::nothrow) uint32_t[capacity]());
  if (!slots) return false;
  std::unique_ptr<uint32_t[]> old = std::move(slots_);
  const size_t oldCapacity = capacity_;
  slots_ = std::move(slots);
  capacity_ = capacity;
  for (size_t i = 0; i < oldCapacity; ++i)
    if (old[i] != 0) slots_[slotOf(old[i])] = old[i];
  return true;
}

}  // namespace Quovane
