// The header bytes of the last few packets that a scan kept without a proxy of their own, and what it
// kept of each: the header bytes say all that is kept of such a packet, so that a packet that begins
// with the same bytes is the same packet again, kept alike without being read anew. A few suffice for
// files that repeat a pattern of a few such packets, however often.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mg3/container/DBObjectProxy.h"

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

  // The packet whose header bytes begin the `available` bytes, or null.
  const Kept *match(const uint8_t *bytes, size_t available) const {
    for (size_t i = 0; i < count_; ++i)
      if (kept_[i].header <= available && begins(bytes, available, kept_[i])) return &kept_[i];
    return nullptr;
  }
  // Whether the `held` bytes, at least the kept header's many, begin with its bytes. Word by word where
  // the words are held: a scan of packets that differ asks it several times for every packet.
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
  void remember(const uint8_t *bytes, size_t header, int64_t length, DBObjectProxy *run);

 private:
  static constexpr size_t kKept = 4;
  Kept kept_[kKept] = {};
  size_t count_ = 0, next_ = 0;
};

}  // namespace Quovane
