#include "mg3/container/DBRecentHeaders.h"

#include <cstring>

namespace Quovane {

namespace {

// The masks of a word's first n bytes, 0 to 8, in the machine's byte order.
struct LastMasks {
  uint64_t of[9];
  LastMasks() {
    for (size_t n = 0; n <= 8; ++n) {
      uint8_t bytes[8] = {};
      std::memset(bytes, 0xFF, n);
      std::memcpy(&of[n], bytes, 8);
    }
  }
};

const LastMasks &lastMasks() {
  static const LastMasks masks;
  return masks;
}

}  // namespace

void DBRecentHeaders::remember(const uint8_t *bytes, size_t header, int64_t length, DBObjectProxy *run) {
  if (header == 0 || header > sizeof kept_[0].bytes) return;
  Kept &k = kept_[next_];
  k.header = header;
  k.length = length;
  k.run = run;
  std::memcpy(k.bytes, bytes, header);
  k.words = (header + 7) / 8;
  k.lastMask = lastMasks().of[header - (k.words - 1) * 8];
  next_ = (next_ + 1) % kKept;
  if (count_ < kKept) ++count_;
}

}  // namespace Quovane
