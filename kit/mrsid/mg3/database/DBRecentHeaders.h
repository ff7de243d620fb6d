// The header bytes of the last few packets that a scan kept without a proxy of their own, and what it
// kept of each: the header bytes say all that is kept of such a packet, so that a packet that begins
// with the same bytes is the same packet again, kept alike without being read anew. A few suffice for
// files that repeat a pattern of a few such packets, however often.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mg3/database/DBObjectProxy.h"

namespace Quovane {

class DBRecentHeaders {
 public:
  struct Kept {
    size_t header;       // the header's bytes
    int64_t length;      // its payload's length
    DBObjectProxy *run;  // the proxy whose run counts it; null when it is only counted
    size_t words;        // the 8-byte words the header bytes begin
    uint64_t lastMask;   // the header's bytes of the last of them
    uint8_t bytes[32];   // the header bytes
  };

  // The packet whose header bytes begin the `available` bytes, or null. A scan of packets that differ
  // asks it for every packet, and they differ within the first word, which is compared first.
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
  // Whether the `held` bytes, at least the kept header's many, begin with its bytes; word by word where
  // the words are held.
  static bool begins(const uint8_t *bytes, size_t held, const Kept &kept) {
    if (held < kept.words * 8) return std::memcmp(bytes, kept.bytes, kept.header) == 0;
    uint64_t differs = 0;
    for (size_t w = 0; w < kept.words; ++w) {
      uint64_t a, b;
      std::memcpy(&a, bytes + 8 * w, 8);
      std::memcpy(&b, kept.bytes + 8 * w, 8);
      differs |= (a ^ b) & (w + 1 == kept.words ? kept.lastMask : ~uint64_t(0));
    }
    return differs == 0;
  }
  // Remembers a packet kept without a proxy of its own, in place of the one remembered longest.
  void remember(const uint8_t *bytes, size_t header, int64_t length, DBObjectProxy *run) {
    if (header == 0 || header > sizeof kept_[0].bytes) return;
    Kept &k = kept_[next_];
    k.header = header;
    k.length = length;
    k.run = run;
    std::memcpy(k.bytes, bytes, header);
    k.words = (header + 7) / 8;
    k.lastMask = maskOf(header - (k.words - 1) * 8);
    firstMasks_[next_] = maskOf(header < 8 ? header : 8);
    std::memcpy(&firsts_[next_], k.bytes, 8);
    next_ = (next_ + 1) % kKept;
    if (count_ < kKept) ++count_;
  }

 private:
  static constexpr size_t kKept = 4;
  // The mask of a word's first n bytes (0 to 8) in the machine's byte order.
  static constexpr uint64_t maskOf(size_t n) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return n >= 8 ? ~uint64_t(0) : ~(~uint64_t(0) >> (8 * n));
#else
    return n >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
#endif
  }

  Kept kept_[kKept] = {};
  // The first word of each kept header, and the mask of its bytes in it.
  uint64_t firsts_[kKept] = {}, firstMasks_[kKept] = {};
  size_t count_ = 0, next_ = 0;
};

}  // namespace Quovane
