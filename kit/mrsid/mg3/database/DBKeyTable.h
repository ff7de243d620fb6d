// A hash table from unsigned keys of 32 or 64 bits to small values, for scans and indexes that must hold
// as many keys as a file names: two flat arrays, open addressing, at most half full, so a key costs two to
// four times its own bytes and its value's (a value type without members stores nothing: a set). No
// allocation per key; a table that cannot grow says so and stays as it was. Every key may be held: the
// largest, which marks an empty slot, has a place of its own. The keys come from files, so the hash
// multiplier is one that no file can know (dbKeyTableMultiplier).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

namespace Quovane {

// The value of a table that is a set of keys.
struct DBNoValue {};

// The odd multiplier of every table's hash, drawn once a process. With one known in advance a file could
// name ids that all fall into one stretch of slots, where each id put in probes past all the others:
// 50,000 such ids in a 1 MiB file would take 7 s to open, against 0.03 s for ids that count up.
uint64_t dbKeyTableMultiplier();

template <typename Key, typename Value>
class DBKeyTable {
  static_assert(std::is_unsigned<Key>::value, "keys are unsigned integers");

 public:
  // The key's value, or null when the key is not held.
  Value *find(Key key) {
    if (key == kNoKey) return hasLargest_ ? &largest_ : nullptr;
    if (capacity_ == 0) return nullptr;
    const size_t slot = slotOf(key);
    return keys_[slot] == key ? valueAt(slot) : nullptr;
  }
  const Value *find(Key key) const { return const_cast<DBKeyTable *>(this)->find(key); }
  bool contains(Key key) const { return find(key) != nullptr; }

  // The key's value, made from `initial` when the key was not held (`added` says which); null when the
  // table cannot grow, which leaves it as it was.
  Value *insert(Key key, const Value &initial = Value(), bool *added = nullptr) {
    if (added) *added = false;
    if (Value *held = find(key)) return held;
    if (added) *added = true;
    if (key == kNoKey) {
      hasLargest_ = true;
      largest_ = initial;
      return &largest_;
    }
    if (2 * (count_ + 1) > capacity_ && !grow()) {
      if (added) *added = false;
      return nullptr;
    }
    const size_t slot = slotOf(key);
    keys_[slot] = key;
    if constexpr (!kSet) values_[slot] = initial;
    ++count_;
    return valueAt(slot);
  }

  size_t size() const { return count_ + (hasLargest_ ? 1 : 0); }
  bool empty() const { return size() == 0; }

 private:
  static constexpr Key kNoKey = std::numeric_limits<Key>::max();
  static constexpr bool kSet = std::is_empty<Value>::value;
  static constexpr size_t kFirstCapacity = 16;

  // The key's slot, or the empty one where it would go: multiply-shift hashing of both halves, which
  // spreads keys whose low half counts up, as written files number their images, and any others alike.
  size_t slotOf(Key key) const {
    const uint64_t wide = key;
    const size_t mask = capacity_ - 1;
    size_t slot = size_t(((wide ^ (wide >> 32)) * multiplier_) >> 32) & mask;
    while (keys_[slot] != kNoKey && keys_[slot] != key) slot = (slot + 1) & mask;
    return slot;
  }
  Value *valueAt(size_t slot) { return kSet ? &largest_ : &values_[slot]; }
  bool grow() {
    const size_t capacity = capacity_ ? 2 * capacity_ : kFirstCapacity;
    std::unique_ptr<Key[]> keys(new (std::nothrow) Key[capacity]);
    std::unique_ptr<Value[]> values(kSet ? nullptr : new (std::nothrow) Value[capacity]);
    if (!keys || (!kSet && !values)) return false;
    for (size_t i = 0; i < capacity; ++i) keys[i] = kNoKey;
    std::unique_ptr<Key[]> oldKeys = std::move(keys_);
    std::unique_ptr<Value[]> oldValues = std::move(values_);
    const size_t oldCapacity = capacity_;
    keys_ = std::move(keys);
    values_ = std::move(values);
    capacity_ = capacity;
    for (size_t i = 0; i < oldCapacity; ++i) {
      if (oldKeys[i] == kNoKey) continue;
      const size_t slot = slotOf(oldKeys[i]);
      keys_[slot] = oldKeys[i];
      if constexpr (!kSet) values_[slot] = oldValues[i];
    }
    return true;
  }

  uint64_t multiplier_ = dbKeyTableMultiplier();
  std::unique_ptr<Key[]> keys_;
  std::unique_ptr<Value[]> values_;
  size_t capacity_ = 0;  // a power of two, or 0
  size_t count_ = 0;     // in the slots
  // The largest key's value (a set's stand-in value for every key).
  bool hasLargest_ = false;
  Value largest_ = Value();
};

// A set of keys.
template <typename Key>
using DBKeySet = DBKeyTable<Key, DBNoValue>;

}  // namespace Quovane
