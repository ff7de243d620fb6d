// The header bytes of the last few packets that a scan kept without a proxy of their own, and what it
// kept of each: the header bytes say all that is kept of such a packet, so that a packet that begins
// with the same bytes (but those that nothing is kept of) is the same packet again, kept alike without
// being read anew. A few suffice for files that repeat a pattern of a few such packets, however often.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mg3/database/DBObjectProxy.h"
#include "mg3/database/DBObjectType.h"

namespace Quovane {

class DBRecentHeaders {
 public:
  struct Kept {
    size_t header;       // the header's bytes
    int64_t length;      // its payload's length
    DBObjectProxy *run;  // the proxy whose run counts it; null when it is only counted
    size_t words;        // the 8-byte words the header bytes begin
    uint8_t bytes[32];   // the header bytes
    // 0xFF for each header byte that a repeat must hold alike, 0 for those the scan keeps nothing of
    // (DBObjectType::clearUnkeptBytes) and past the header.
    uint8_t mask[32];
  };

  // The packet whose header bytes begin the `available` bytes, or null. A scan of packets that differ
  // asks it for every packet, and most differ within the first word, which is compared first.
  const Kept *match(const uint8_t *bytes, size_t available) const {
    uint64_t first = 0;
    if (available >= 8) std::memcpy(&first, bytes, 8);
    for (size_t i = 0; i < count_; ++i) {
      const Kept &k = kept_[i];
      if (available >= 8 && ((first ^ firsts_[i]) & firstMasks_[i]) != 0) continue;
      if (k.header <= available && begins(bytes, available, k)) return &k;
    }
    return nullptr;
  }
  // Whether the `held` bytes, at least the kept header's many, begin with its bytes where they must be
  // alike; word by word where the words are held.
  static bool begins(const uint8_t *bytes, size_t held, const Kept &kept) {
    if (held < kept.words * 8) {
      for (size_t i = 0; i < kept.header; ++i)
        if ((bytes[i] ^ kept.bytes[i]) & kept.mask[i]) return false;
      return true;
    }
    uint64_t differs = 0;
    for (size_t w = 0; w < kept.words; ++w) {
      uint64_t a, b, m;
      std::memcpy(&a, bytes + 8 * w, 8);
      std::memcpy(&b, kept.bytes + 8 * w, 8);
      std::memcpy(&m, kept.mask + 8 * w, 8);
      differs |= (a ^ b) & m;
    }
    return differs == 0;
  }
  // Remembers a packet kept without a proxy of its own, of the type its header bytes read as, in place of
  // the one remembered longest.
  void remember(const DBObjectType &type, const uint8_t *bytes, size_t header, int64_t length, DBObjectProxy *run) {
    if (header == 0 || header > sizeof kept_[0].bytes) return;
    Kept &k = kept_[next_];
    k.header = header;
    k.length = length;
    k.run = run;
    std::memset(k.bytes, 0, sizeof k.bytes);
    std::memcpy(k.bytes, bytes, header);
    std::memset(k.mask, 0, sizeof k.mask);
    std::memset(k.mask, 0xFF, header);
    type.clearUnkeptBytes(bytes, header, k.mask);
    k.words = (header + 7) / 8;
    std::memcpy(&firsts_[next_], k.bytes, 8);
    std::memcpy(&firstMasks_[next_], k.mask, 8);
    next_ = (next_ + 1) % kKept;
    if (count_ < kKept) ++count_;
  }

 private:
  static constexpr size_t kKept = 4;

  Kept kept_[kKept] = {};
  // The first word of each kept header, and of its mask.
  uint64_t firsts_[kKept] = {}, firstMasks_[kKept] = {};
  size_t count_ = 0, next_ = 0;
};

}  // namespace Quovane
