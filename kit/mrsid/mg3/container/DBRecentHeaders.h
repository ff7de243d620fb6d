// The header bytes of the last few packets that a scan kept without a proxy of their own, and what it
// kept of each: the header bytes say all that is kept of such a packet, so that a packet that begins
// with the same bytes is the same packet again, kept alike without being read anew. A few suffice for
// files that repeat a pattern of a few such packets, however often.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mg3/container/DBObjectProxy.h"

namespace Quovane {

class DBRecentHeaders {
 public:
  struct Kept {
    size_t header;       // the header's bytes
    int64_t length;      // its payload's length
    DBObjectProxy *run;  // the proxy whose run counts it; null when it is only counted
    uint8_t bytes[32];   // the header bytes
  };

  // The packet whose header bytes begin the `available` bytes, or null.
  const Kept *match(const uint8_t *bytes, size_t available) const;
  // Remembers a packet kept without a proxy of its own, in place of the one remembered longest.
  void remember(const uint8_t *bytes, size_t header, int64_t length, DBObjectProxy *run);

 private:
  static constexpr size_t kKept = 4;
  Kept kept_[kKept];
  size_t count_ = 0, next_ = 0;
};

}  // namespace Quovane
