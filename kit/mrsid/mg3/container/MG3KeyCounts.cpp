#include "mg3/container/MG3KeyCounts.h"

#include <new>

namespace Quovane {

namespace {
const size_t kFirstCapacity = 16;
}

size_t MG3KeyCounts::slotOf(uint64_t key) const {
  // Fibonacci hashing of both halves spreads keys whose ids count up.
  const size_t mask = capacity_ - 1;
  const uint64_t mixed = (key ^ (key >> 32)) * 0x9E3779B97F4A7C15ull;
  size_t slot = size_t(mixed >> 32) & mask;
  while (slots_[slot] != 0 && (slots_[slot] & kKeyMask) != key) slot = (slot + 1) & mask;
  return slot;
}

bool MG3KeyCounts::countBelow(uint64_t key, uint8_t limit, bool &counted) {
  counted = false;
  key &= kKeyMask;
  // At most half full, so that a probe for a key not counted yet ends soon.
  if (2 * (count_ + 1) > capacity_ && !grow()) return false;
  uint64_t &slot = slots_[slotOf(key)];
  const uint8_t now = uint8_t(slot >> kCountShift);
  if (now >= limit) return true;
  if (now == 0) ++count_;
  slot = uint64_t(now + 1) << kCountShift | key;
  counted = true;
  return true;
}

bool MG3KeyCounts::grow() {
  const size_t capacity = capacity_ ? 2 * capacity_ : kFirstCapacity;
  std::unique_ptr<uint64_t[]> slots(new (std::nothrow) uint64_t[capacity]());
  if (!slots) return false;
  std::unique_ptr<uint64_t[]> old = std::move(slots_);
  const size_t oldCapacity = capacity_;
  slots_ = std::move(slots);
  capacity_ = capacity;
  for (size_t i = 0; i < oldCapacity; ++i)
    if (old[i] != 0) slots_[slotOf(old[i] & kKeyMask)] = old[i];
  return true;
}

}  // namespace Quovane
